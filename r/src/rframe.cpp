/*
 * Writes an R data.frame as tab-separated text, a header line and then a line for each row, or
 * says why it cannot. The columns are checked while the header is built and the cells read only
 * afterwards, because cellText indexes columns and factor levels without checks of its own.
 * Nothing is quoted, so a tab or line end in a name or cell ends the work. On a problem `text` is
 * empty, and `problem` is a phrase that callers put after the frame's name.
 */
#include "rframe.h"

#include "number.h"
#include "rchecks.h"
#include "rvalues.h"

#include <cmath>

namespace {

// A cell's text may hold neither the table's delimiter nor a line end.
bool fitsACell(const std::string& text)
{
    return text.find_first_of("\t\r\n") == std::string::npos;
}

std::string numberText(double value)
{
    // ISNA has to come first: R's NA is itself a NaN, and std::isnan would turn it into "NaN".
    if (ISNA(value))
        return "NA";
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Inf" : "-Inf";
    return formatShortest(value);
}

// The text of one cell of a column; empty where the column cannot give one.
std::string cellText(SEXP column, R_xlen_t row)
{
    switch (TYPEOF(column)) {
    case REALSXP:
        return numberText(REAL(column)[row]);
    case INTSXP: {
        const int value = INTEGER(column)[row];
        if (value == NA_INTEGER)
            return "NA";
        // Codes count the levels from 1, STRING_ELT from 0. The column must have passed
        // factorProblem, or the index could lie outside the levels.
        if (Rf_isFactor(column))
            return utf8(STRING_ELT(Rf_getAttrib(column, R_LevelsSymbol), value - 1));
        return std::to_string(value);
    }
    case LGLSXP: {
        const int value = LOGICAL(column)[row];
        // NA_LOGICAL is a nonzero int, so it is tested before the value is taken as true or false.
        return value == NA_LOGICAL ? "NA" : value ? "TRUE" : "FALSE";
    }
    case STRSXP:
        return utf8(STRING_ELT(column, row)); // NA: an empty cell, no value
    default:
        return {};
    }
}

// Why a factor's codes cannot be read as its levels, or nothing: a factor
// edited by hand may lack its levels or hold codes beyond them.
std::string factorProblem(SEXP column)
{
    const SEXP levels = Rf_getAttrib(column, R_LevelsSymbol);
    if (TYPEOF(levels) != STRSXP)
        return "is a factor without levels";
    const R_xlen_t count = Rf_xlength(levels);
    const int* codes = INTEGER(column);
    for (R_xlen_t row = 0; row < Rf_xlength(column); ++row) {
        // With 3 levels, NA and the codes 1 to 3 pass; a 4 at index 1 is reported as row 2.
        if (codes[row] != NA_INTEGER && (codes[row] < 1 || codes[row] > count))
            return "is a factor whose code " + std::to_string(codes[row]) + " in row " +
                   std::to_string(row + 1) + " names none of its " + std::to_string(count) +
                   " levels";
    }
    return {};
}

bool isCellColumn(SEXP column)
{
    switch (TYPEOF(column)) {
    case REALSXP:
    case INTSXP:
    case LGLSXP:
    case STRSXP:
        // A matrix of a single column has as many values as the frame has rows and would pass the
        // caller's length test, so its dimensions rule it out here.
        return Rf_getAttrib(column, R_DimSymbol) == R_NilValue;
    default:
        return false;
    }
}

} // namespace

FrameText frameText(SEXP frame)
{
    FrameText out;
    if (TYPEOF(frame) != VECSXP) {
        out.problem = "is " + typeWords(frame) + ", not a data.frame";
        return out;
    }
    const SEXP names = Rf_getAttrib(frame, R_NamesSymbol);
    const R_xlen_t columns = Rf_xlength(frame);
    if (columns == 0) {
        out.problem = "has no columns";
        return out;
    }
    if (TYPEOF(names) != STRSXP || Rf_xlength(names) != columns) {
        out.problem = "has columns without names: a fit table's columns are named";
        return out;
    }
    // The first column sets the number of rows. A column of another length is refused below, since
    // a shorter one would be read past its end.
    const R_xlen_t rows = Rf_xlength(VECTOR_ELT(frame, 0));
    std::string header;
    for (R_xlen_t c = 0; c < columns; ++c) {
        const std::string name = utf8(STRING_ELT(names, c));
        const SEXP column = VECTOR_ELT(frame, c);
        if (!fitsACell(name)) {
            out.problem = "has a column name with a tab or line end in it";
            return out;
        }
        if (!isCellColumn(column) || Rf_xlength(column) != rows) {
            out.problem = "has a column \u201c" + name +
                          "\u201d that is not one of numbers or texts (a list or a matrix)";
            return out;
        }
        if (Rf_isFactor(column)) {
            if (const std::string problem = factorProblem(column); !problem.empty()) {
                out.problem = "has a column \u201c" + name + "\u201d that " + problem;
                return out;
            }
        }
        header += (c ? "\t" : "") + name;
    }
    out.text = header + "\n";
    // An estimate that takes rows to be as long as the header; longer ones still fit, as the
    // string grows.
    out.text.reserve(std::size_t(rows + 1) * header.size());
    for (R_xlen_t row = 0; row < rows; ++row) {
        for (R_xlen_t c = 0; c < columns; ++c) {
            const std::string cell = cellText(VECTOR_ELT(frame, c), row);
            if (!fitsACell(cell)) {
                // Drops the rows written so far, so that a caller cannot take half a table for a
                // whole one.
                out.text.clear();
                out.problem = "has a tab or line end in row " + std::to_string(row + 1) +
                              " of column \u201c" + utf8(STRING_ELT(names, c)) +
                              "\u201d, which no cell of a table can hold";
                return out;
            }
            if (c)
                out.text += '\t';
            out.text += cell;
        }
        out.text += '\n';
    }
    return out;
}
