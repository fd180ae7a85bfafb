#pragma once

#include "candidate.h"
#include "comparison.h"

#include <optional>
#include <string>

// The columns of a comparison as the grid, the exports and tarnex-cli show
// them: the quantities the user gives, then what the comparison computes. One
// home for their names and for how their figures are printed, so that a figure
// in a paper and one from a script never disagree.
enum class ModelColumn {
    label,
    n,
    k,
    bic,
    entropy,
    ll,
    parameters,
    sabic,
    aic,
    smallestClass,
    lmrP,
    blrtP,
    notes,
    tarnex,
    deltaTarnex,
    rank,
    roundingBand,
    deltaBic,
    bicWeight,
    bayesFactor,
};
constexpr int modelColumnCount = int(ModelColumn::bayesFactor) + 1;
constexpr ModelColumn firstComputedColumn = ModelColumn::tarnex;

struct ModelColumnInfo
{
    const char* name;                        // the header, as the user reads it
    const char* key;                         // the name in JSON: "N", "delta_tarnex", ...
    const char* description;                 // one sentence for a tooltip
    std::string Candidate::*field = nullptr; // the typed columns
};

const ModelColumnInfo& columnInfo(ModelColumn column);
bool isComputed(ModelColumn column);
// A criterion: smaller is better, and the best value is shown bold.
bool isCriterion(ModelColumn column);

// A computed cell's value at full precision, if the comparison has one.
std::optional<double> computedValue(const ModelResult& result, ModelColumn column);
// A computed value as it is printed: one decimal ("32575.7", "±2.4"), a weight
// with three decimals, a Bayes factor with three significant digits; a rank as
// a whole number.
std::string printedValue(ModelColumn column, double value);
// The cell as printed: typed text as typed, a computed value by printedValue,
// empty where there is none.
std::string cellText(const Candidate& candidate, const ModelResult& result, ModelColumn column);
