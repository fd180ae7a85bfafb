#pragma once

#include "classquality.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The conversion a BIC read on mclust's larger-is-better scale records.
inline constexpr const char* mclustNegation = "BIC negated from mclust's larger-is-better scale";

// What Mplus warns of an estimation, as a model read from its output carries it
// (in its source and notes): the check before reporting names such models.
inline constexpr const char* estimationWarnings[] = {
    "one or more parameters were fixed to avoid singularity of the information matrix",
    "the standard errors of the model parameter estimates may not be trustworthy for some "
    "parameters (a non-positive definite matrix)",
    "the model estimation has reached a saddle point or a point where the observed and the "
    "expected information matrices do not match",
    "a matrix is not positive definite"};

// The most models a table holds: what a paste or an Open may add, what a
// session may hold, and so what is always saved and read back.
inline constexpr std::size_t mostModels = 100'000;

// Why a table of `held` models cannot take `adding` more ("The table would hold
// 100001 models; Tarnex keeps at most 100000 models"), or nothing.
inline std::string tooManyModels(std::size_t held, std::size_t adding)
{
    if (held + adding <= mostModels)
        return {};
    return "The table would hold " + std::to_string(held + adding) +
           " models; Tarnex keeps at most " + std::to_string(mostModels) + " models";
}

// One candidate model as the user gave it. Every number is kept exactly as it
// was typed or read, so that nothing is reinterpreted and the rounding of what
// was printed can be judged; empty means "not given".
struct Candidate
{
    std::string label; // what sets the model apart (equal or free variances, ...), free text
    // The data it was fitted to (a data file's path, a sample's name); empty for
    // the one unnamed data set. Models of different data are never compared.
    std::string dataSet;
    std::string n, k, bic, entropy;
    std::string ll, parameters, sabic, aic;
    std::string smallestClass, lmrP, blrtP;
    std::string notes;
    std::string source; // where the row came from: "typed", "calculated", a file name
    std::vector<std::string> conversions; // each change made to a value as it was read
    // How well it classifies, from a file of its posterior probabilities.
    std::optional<ClassQuality> classification;
    std::string classificationSource; // the file's name
};
