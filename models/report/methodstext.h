#pragma once

#include "candidate.h"
#include "comparison.h"

#include <string>
#include <string_view>
#include <vector>

// One paragraph for a paper's methods section: the criterion's formula, the
// program and its version ("Tarnex 1.1"), N, the models compared, the K each
// criterion prefers, every caveat that bears on the decision (rounding, a K at
// the edge of the range, models left out), and the works it cites.
std::string methodsText(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        std::string_view program);
