#pragma once

#include <cpp11/R.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What crosses from R into C++ is checked here, whatever the R side checked
// before: a user may edit an object after it was made. A value that cannot
// be read stops with a sentence that names the argument and the value.

// A matrix of posterior probabilities: doubles, read where they lie (or a copy
// of integers), rows of cases and columns of classes.
struct PosteriorMatrix
{
    const double* values = nullptr;
    std::size_t rows = 0, classes = 0;
    std::vector<double> copy; // where R held integers
};
PosteriorMatrix posteriorMatrixOf(SEXP z, const std::string& name);

// Frequency weights, one number for each row of the matrix; null for NULL.
const double* weightsOf(SEXP weights, std::size_t rows, const std::string& name,
                        std::vector<double>& copy);

// A number of classes given as an argument (true_k): a whole number from 1 to 1,000.
std::optional<std::int64_t> classCountOf(SEXP value, const char* name);

// What R calls a value's type, for a sentence: "a list", "NULL", "text".
std::string typeWords(SEXP value);
