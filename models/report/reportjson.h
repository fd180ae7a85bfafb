#pragma once

#include "report.h"

// The comparison as JSON, for scripts: every column of every model (numbers
// as numbers, null where there is none), the preferred K by N and criterion,
// the warnings and the input columns left out. report() writes it.
std::string jsonReport(const std::vector<Candidate>& candidates, const Comparison& comparison,
                       const std::vector<LeftOutColumn>& leftOut);
