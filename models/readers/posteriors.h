#pragma once

#include "classquality.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How well a model classifies, from its posterior class probabilities: one row
// per case (or per response pattern, with its frequency), one column per
// class, as R, pandas and Mplus write them. Read in one pass: the figures need
// only sums over the rows, so a file of any size takes memory for its K
// classes alone.

struct PosteriorProblem
{
    std::size_t line; // 1 for the first line
    std::string reason;
};

struct PosteriorReading
{
    std::optional<ClassQuality> quality; // none when no row could be read
    std::vector<PosteriorProblem> problems; // rows refused, and why
    std::vector<std::string> columns;    // how the columns were read: "class 1", "weight", ...
};

// A file whose columns are known beforehand, as an Mplus output describes its
// save file: no header, fields of fixed widths (or separated by spaces where
// there are no widths), the classes' posteriors in the fields named.
struct KnownColumns
{
    std::vector<std::size_t> widths;  // each field's width; empty for a free format
    std::size_t fields = 0;           // the number of fields in a record
    std::vector<std::size_t> classes; // the fields of class 1, 2, ...
    std::optional<std::size_t> weight; // a frequency field, where there is one
    std::vector<std::string> roles;   // what each field holds, for the user
};

// Reads the posterior matrix a line at a time: give it every line, then ask
// for the reading. A header is recognised by its names (V1, CPROB1, prob1, 0,
// ...); a first column of row names or numbers, a class column and a
// frequency column are recognised and not taken as classes.
class PosteriorReader
{
public:
    // How a cell was printed: its decimals and significant digits.
    struct Printed
    {
        int decimals = 0, significant = 0;
    };

    PosteriorReader() = default;
    explicit PosteriorReader(KnownColumns known);
    // A reader of rows given as numbers, K classes each.
    static PosteriorReader ofClasses(std::size_t classes);
    void addLine(std::string_view line);
    // A row of K posteriors as numbers at full precision, and its frequency weight.
    void addNumbers(const double* values, double weight = 1);
    PosteriorReading finish();

private:
    // A row read whole; printed says how its cells were printed, null for numbers.
    void accumulate(const double* values, const Printed* printed, double weight);
    bool decideColumns(const std::vector<std::string_view>& cells);
    void addRow(const std::vector<std::string_view>& cells);
    void refuse(std::string reason);

    std::size_t line_ = 0;
    std::vector<std::size_t> widths_; // fixed widths, when the columns are known
    char delimiter_ = 0;
    bool decided_ = false;
    std::vector<std::size_t> classColumns_;
    std::optional<std::size_t> weightColumn_;
    std::size_t width_ = 0; // cells in a row
    std::vector<std::string> roles_;
    std::vector<PosteriorProblem> problems_;
    // The sums over the rows.
    double weight_ = 0, weightRounding_ = 0, entropyNats_ = 0, entropyLow_ = 0, entropyHigh_ = 0, largest_ = 0;
    double exactSlack_ = 0; // how far EN may be off when the values are printed whole
    bool fullPrecision_ = false;
    std::vector<double> posteriorSums_, modalCounts_, modalPosteriorSums_;
    int decimals_ = 99;
    std::size_t rowsRead_ = 0;
    std::vector<std::string_view> cells_; // a line's cells, the vector kept from line to line
    std::vector<double> rowValues_;       // a row's posteriors, and how they were printed
    std::vector<Printed> rowPrinted_;
    double zeroBandOf_ = -1; // the band of a printed zero, for the half width it was computed for
    std::pair<double, double> zeroBand_;
};

// A file of posteriors handed over a piece at a time as it is read: its lines
// are split at their ends whatever the pieces, so a file of any size takes the
// memory of one piece and one line.
class PosteriorPieces
{
public:
    explicit PosteriorPieces(PosteriorReader reader) : reader_(std::move(reader)) {}
    // False once the reading cannot go on: problem() says why.
    bool add(std::string_view piece);
    PosteriorReading finish();
    const std::string& problem() const { return problem_; }

    // The size of a piece a reader of files is best to hand over.
    static constexpr std::size_t pieceSize = 1024 * 1024;

private:
    PosteriorReader reader_;
    std::string rest_;
    char lineEnd_ = 0;
    std::string problem_;
};

// The whole text at once, for tests and for files a page holds whole; known
// gives the columns beforehand, as an Mplus output describes its save file.
PosteriorReading readPosteriors(std::string_view text, const std::optional<KnownColumns>& known = {});

// A matrix of posteriors as numbers (n rows of K classes, column after column,
// as R holds them), with a frequency weight for each row where given: the
// figures of the same values printed at full precision, with no text between.
// A row refused is named by its number, from 1.
PosteriorReading posteriorsOfMatrix(const double* columnMajor, std::size_t rows,
                                    std::size_t classes, const double* weights = nullptr);
