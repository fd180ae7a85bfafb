#pragma once

#include "candidate.h"
#include "comparison.h"

#include <string>
#include <vector>

// What the published reporting checklists for latent class analysis ask that
// the table does not yet hold, a line each, naming the models concerned and
// what to add: no one-class model, a preferred K at the edge of the range, a
// model without entropy or class sizes, a best log-likelihood not replicated,
// a smallest class below 5 % or 50 cases, no LMR or BLRT for the preferred model.
std::vector<std::string> reportCheck(const std::vector<Candidate>& candidates,
                                     const Comparison& comparison);
