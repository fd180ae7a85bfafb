#pragma once

#include "report.h"

// The comparison as JSON, for scripts: every column of every model (numbers
// as numbers, null where there is none), the preferred K by N and criterion,
// the warnings and the input columns left out. report() writes it.
std::string jsonReport(const std::vector<Candidate>& candidates, const Comparison& comparison,
                       const std::vector<LeftOutColumn>& leftOut);

// How well a model classifies, from its posterior probabilities (read from
// `source`): the object that is each model's "classification", per class as arrays.
std::string jsonClassification(const ClassQuality& quality, const std::string& source);
