#pragma once

#include "candidate.h"

#include <optional>
#include <string>
#include <vector>

// Which model a file of posterior probabilities belongs to. A file is only
// ever given to a model of its own K and N (its cases, or the sum of its
// frequencies within their rounding): a file of another model would give a
// wrong entropy that is then ranked.
struct PosteriorTarget
{
    std::vector<std::size_t> rows; // the models it fits: one to take it, several to ask which
    std::string problem;           // why none takes it; empty when some fits
    // Said where a valid file is given to no model: a one-class file, as a loop
    // over K = 1 to 5 writes it, has no classification to judge.
    std::string note;
};

bool posteriorsFit(const Candidate& model, const ClassQuality& quality);

// chosen: the model the user named (its place among the models, from 0).
PosteriorTarget modelsForPosteriors(const std::vector<Candidate>& models,
                                    const ClassQuality& quality,
                                    std::optional<std::size_t> chosen = std::nullopt);

// "N = 150 and K = 3": how a file of posteriors is named when it is matched.
std::string casesAndClasses(const ClassQuality& quality);
