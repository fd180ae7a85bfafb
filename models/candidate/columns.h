#pragma once

#include "candidate.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct ModelResult;

// The columns of a comparison as the grid, the exports, the readers and
// tarnex-cli know them: the quantities the user gives, then what the
// comparison computes. The one home of each quantity: its names, its synonyms
// in the headers of fit tables, where a candidate holds it and how its figures
// print, so that a figure in a paper and one from a script never disagree.
// Adding a quantity is adding an entry here (and its member in Candidate or
// ModelResult).
enum class ModelColumn {
    label,
    dataSet,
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
    posteriorEntropy,
    minAvePP,
    minOcc,
    smallestModal,
    // The criteria computed only when asked for, from LL, p, N and the entropy.
    caic,
    aic3,
    aicc,
    hq,
    kic,
    clc,
    awe,
    aweWithoutEn,
    nec,
    // Not a column: the number of them. Each value above has its entry in the
    // registry (columns.cpp), which holds exactly this many.
    count
};
constexpr int modelColumnCount = int(ModelColumn::count);
constexpr int typedColumnCount = int(ModelColumn::tarnex); // those before it are typed

// How a column's cells are read or printed.
enum class ColumnKind {
    text,       // free text, taken as typed
    count,      // a whole number: N, K
    number,     // a plain number
    pValue,     // a number; "< .001" and the like taken as the bound
    oneDecimal, // computed, printed with one decimal
    band,       // computed, "±2.4"
    weight,     // computed, three decimals
    factor,     // computed, three significant digits or scientific
    scientific, // computed, always scientific: a column whose values span many powers of ten
    rank,       // computed, a whole number
};

struct ModelColumnInfo
{
    ModelColumn column;
    const char* name;        // the header, as the user reads it
    const char* key;         // the name in JSON: "N", "delta_tarnex", ...
    const char* readingName; // the name a column is given in the paste preview and --column
    const char* description; // one sentence for a tooltip
    ColumnKind kind;
    std::vector<std::string> synonyms;       // headers of fit tables that mean it, in lower case
    std::string Candidate::*field = nullptr; // where a candidate holds it, for the typed columns
    std::optional<double> (*value)(const ModelResult&) = nullptr; // for the computed ones
    bool criterion = false; // smaller is better, and the best value is shown bold
    bool optional = false;  // computed, and shown only where some model has it
    bool onRequest = false; // a criterion computed only when the user asks for it
    const char* citation = nullptr; // where it comes from, as a text cites it
    const char* needs = nullptr;    // what a model must give for a value ("LL and p")
    // A criterion on request as the help gives it, after "NAME = " (its
    // citation is added where the formula does not name the work itself).
    const char* helpFormula = nullptr;
};

// Every column, in the order of ModelColumn; the typed ones, the first part of it.
std::span<const ModelColumnInfo> modelColumns();
std::span<const ModelColumnInfo> typedColumns();
const ModelColumnInfo& columnInfo(ModelColumn column);
bool isComputed(ModelColumn column);
bool isCriterion(ModelColumn column);
// The criteria computed only on request, in the order of the columns.
std::vector<ModelColumn> criteriaOnRequest();
// The help's lines for the criteria on request: "     CAIC = -2 LL + p (log N + 1)
// (Bozdogan, 1987)", one each, in the order of the columns.
std::vector<std::string> criteriaHelpLines();
// Their names as a sentence lists them: "CAIC, AIC3, …, AWE (no EN) and NEC".
std::string criteriaOnRequestNames();
// A criterion on request by its key or name, in any case ("caic", "AWE_no_EN").
std::optional<ModelColumn> criterionOnRequest(std::string_view name);

// A computed cell's value at full precision, if the comparison has one.
std::optional<double> computedValue(const ModelResult& result, ModelColumn column);
// A computed value as it is printed: one decimal ("32575.7", "±2.4"), a weight
// with three decimals, a Bayes factor with three significant digits; a rank as
// a whole number.
std::string printedValue(ModelColumn column, double value);
// The cell as printed: typed text as typed, a computed value by printedValue,
// empty where there is none.
std::string cellText(const Candidate& candidate, const ModelResult& result, ModelColumn column);
