/*
 * Turns R values into plain C++ ones, or ends the call with a sentence before memory of the wrong
 * type is read. The row count taken from the posteriors' dimensions is what the weights' length is
 * held against, so the matrix has to be read first. Doubles are handed on as pointers into R's own
 * memory, so the R object must outlive their use; integers are copied into doubles.
 */
#include "rchecks.h"

#include "number.h"
#include "selection.h"

#include <cpp11/protect.hpp>

#include <cmath>

std::string typeWords(SEXP value)
{
    switch (TYPEOF(value)) {
    case NILSXP: return "NULL";
    case LGLSXP: return "logical values";
    case INTSXP: return Rf_isFactor(value) ? "a factor" : "integers";
    case REALSXP: return "numbers";
    case STRSXP: return "texts";
    case VECSXP: return Rf_inherits(value, "data.frame") ? "a data.frame" : "a list";
    default: return std::string("an object of type ") + Rf_type2char(TYPEOF(value));
    }
}

PosteriorMatrix posteriorMatrixOf(SEXP z, const std::string& name)
{
    const char* what = name.c_str();
    if (TYPEOF(z) != REALSXP && TYPEOF(z) != INTSXP)
        cpp11::stop("%s must be a numeric matrix of posterior probabilities (a row per case, a "
                    "column per class), not %s",
                    what, typeWords(z).c_str());
    const SEXP dims = Rf_getAttrib(z, R_DimSymbol);
    if (TYPEOF(dims) != INTSXP || Rf_xlength(dims) != 2)
        cpp11::stop("%s must be a matrix of posterior probabilities (a row per case, a column "
                    "per class), not %s without two dimensions",
                    what, typeWords(z).c_str());
    PosteriorMatrix matrix;
    matrix.rows = std::size_t(INTEGER(dims)[0]);
    matrix.classes = std::size_t(INTEGER(dims)[1]);
    if (matrix.rows == 0 || matrix.classes == 0)
        cpp11::stop("%s has %zu rows and %zu columns: no posterior probabilities to read", what,
                    matrix.rows, matrix.classes);
    if (TYPEOF(z) == REALSXP) {
        matrix.values = REAL(z);
        return matrix;
    }
    const int* integers = INTEGER(z);
    matrix.copy.resize(matrix.rows * matrix.classes);
    // NA_INTEGER is the smallest int, so a plain cast would give -2147483648 where a value is
    // missing.
    for (std::size_t i = 0; i < matrix.copy.size(); ++i)
        matrix.copy[i] = integers[i] == NA_INTEGER ? NA_REAL : double(integers[i]);
    // Points into the struct's own vector: a move takes the buffer along and keeps the pointer
    // good, but a copied struct would still point into the first one's buffer.
    matrix.values = matrix.copy.data();
    return matrix;
}

const double* weightsOf(SEXP weights, std::size_t rows, const std::string& name,
                        std::vector<double>& copy)
{
    if (weights == R_NilValue)
        return nullptr;
    const char* what = name.c_str();
    // A factor is stored as integers, its level codes, so the type test alone would let it
    // through.
    if ((TYPEOF(weights) != REALSXP && TYPEOF(weights) != INTSXP) || Rf_isFactor(weights))
        cpp11::stop("%s: the weights must be numbers, one for each of the %zu rows of the "
                    "posteriors, not %s",
                    what, rows, typeWords(weights).c_str());
    if (std::size_t(Rf_xlength(weights)) != rows)
        cpp11::stop("%s: the weights must be one number for each of the %zu rows of the "
                    "posteriors, not %lld",
                    what, rows, static_cast<long long>(Rf_xlength(weights)));
    if (TYPEOF(weights) == REALSXP)
        return REAL(weights);
    const int* integers = INTEGER(weights);
    // The caller owns `copy`, which must live and stay unresized as long as the returned pointer
    // is used.
    copy.resize(rows);
    for (std::size_t i = 0; i < rows; ++i)
        copy[i] = integers[i] == NA_INTEGER ? NA_REAL : double(integers[i]);
    return copy.data();
}

std::optional<std::int64_t> classCountOf(SEXP value, const char* name)
{
    if (value == R_NilValue)
        return std::nullopt;
    // Whatever is not a single number becomes NA_REAL, which isfinite refuses below; 2.5 gets past
    // the range and fails against its floor, 2.
    const double k = (TYPEOF(value) == REALSXP || TYPEOF(value) == INTSXP) && Rf_xlength(value) == 1
                         ? Rf_asReal(value)
                         : NA_REAL;
    if (!std::isfinite(k) || k < 1 || k > double(largestStudyK) || k != std::floor(k)) {
        const std::string shown = TYPEOF(value) == REALSXP && Rf_xlength(value) == 1
                                      ? formatShortest(REAL(value)[0])
                                      : typeWords(value);
        cpp11::stop("%s takes a number of classes from 1 to 1,000, not %s", name,
                    shown.empty() ? "NA" : shown.c_str());
    }
    return std::int64_t(k);
}
