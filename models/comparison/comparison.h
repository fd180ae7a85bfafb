#pragma once

#include "candidate.h"
#include "columns.h"
#include "modelresult.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A criterion is a column whose smaller values are better (columns.h).
using Criterion = ModelColumn;

// The K that a criterion prefers among the models of one N.
struct Preference
{
    std::int64_t n;
    Criterion criterion;
    std::int64_t k;
    std::size_t row;
    std::string model; // "K = 4", or "K = 4 (equal var)" when the models have several labels
};

enum class WarningKind {
    severalSampleSizes, // models of different N are compared only within their N
    preferredAtEdge,    // the preferred K is the smallest or largest fitted
    logLikelihoodFalls, // within a label, LL does not rise with K
    parametersNotWhole, // (BIC + 2 LL) / ln N is not a whole number
    entropyMissing,     // K > 1 without an entropy
    tieWithinRounding,
    leftOut,      // rows whose cells have problems take no part
    duplicate,    // the same label, N and K in several rows
    emptyClass,   // the smallest class holds no one
    negativeBics, // every BIC of an N is negative, as mclust prints them
    noPreference, // a criterion has values for fewer than two K of an N
};

struct Warning
{
    WarningKind kind;
    std::vector<std::size_t> rows; // the rows it concerns
    std::string text;              // one sentence for the user
};

struct Comparison
{
    std::vector<ModelResult> rows; // in the order of the candidates
    std::vector<Preference> preferences;
    std::vector<Warning> warnings;
};

// Compares the candidates: rows with the same N form one comparison. The
// criteria on request (criteriaOnRequest()) are computed only where asked.
Comparison compare(const std::vector<Candidate>& candidates,
                   const std::vector<Criterion>& asked = {});

// Whether a model has something in a column: a typed text that is not blank,
// or a computed value.
bool hasValue(const Candidate& candidate, const ModelResult& result, ModelColumn column);

static_assert(modelColumnCount <= 64, "a row's columns are kept as the bits of one word");

// A comparison kept up to date as a table changes. When only some rows' texts
// changed, only the models of their N (before and after) are compared again,
// so that an edit among a hundred thousand models costs what their N costs;
// the result is always the one compare() gives for the whole table.
class LiveComparison
{
public:
    const Comparison& result() const { return result_; }
    Comparison takeResult() { return std::move(result_); }

    void compareAll(const std::vector<Candidate>& candidates, const std::vector<Criterion>& asked);
    // After the texts of these rows changed, and no row was added, removed or moved.
    void rowsChanged(const std::vector<Candidate>& candidates, const std::vector<std::size_t>& rows);

    // Whether some model has something in the column (hasValue), known without
    // looking through the rows.
    bool anyHas(ModelColumn column) const { return withValue_[std::size_t(column)] > 0; }

private:
    class Run; // one pass over some rows

    // What one N gives: its preferences and warnings, in the order given.
    struct Group
    {
        std::vector<Preference> preferences;
        std::vector<Warning> warnings;
    };

    // The result's preferences and warnings from their parts, in the order a
    // comparison of the whole table gives them.
    void assemble();
    void countValues(std::size_t row, const Candidate& candidate);

    Comparison result_;
    std::vector<Criterion> asked_;
    bool severalLabels_ = false;
    std::optional<Warning> leftOut_;
    std::map<std::size_t, Warning> duplicates_;               // by the model's first row
    std::map<std::size_t, std::vector<Warning>> rowWarnings_; // by row
    std::map<std::int64_t, Group> groups_;                    // by N, where models take part
    // By N, every readable row with an N and K (repeats too), in the table's order.
    std::map<std::int64_t, std::vector<std::size_t>> members_;
    // The columns each row has something in, by bit, and how many rows have each.
    std::vector<std::uint64_t> present_;
    std::array<std::size_t, modelColumnCount> withValue_{};
    // A criterion's value by row, for the rows of the N compared last.
    std::map<Criterion, std::vector<std::optional<double>>> values_;
};

// Which of the new candidates the table already holds: the same label, N and K,
// and the same numbers. One pass over each list, however long.
std::vector<bool> alreadyHeld(const std::vector<Candidate>& table,
                              const std::vector<Candidate>& candidates);

// Whether the row holds the smallest value of the criterion among the models
// of its N: the value shown bold.
bool isBest(const Comparison& comparison, std::size_t row, Criterion criterion);

// The name of a criterion as the user reads it ("Tarnex", "BIC", ...).
const char* criterionName(Criterion criterion);
// Every criterion a model is preferred by: Tarnex first, then the others in
// the order of the columns.
std::vector<Criterion> criteria();
