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

// The significance level of the likelihood-ratio tests' decisions unless one is given.
inline constexpr double defaultAlpha = 0.05;

// The models of one comparison: those of one data set ("" the unnamed one) and one N.
struct ModelGroup
{
    std::string dataSet;
    std::int64_t n = 0;
    // Written out: older standard libraries (libc++ 14) have no <=> for strings.
    bool operator==(const ModelGroup& other) const
    {
        return n == other.n && dataSet == other.dataSet;
    }
    bool operator<(const ModelGroup& other) const
    {
        return dataSet != other.dataSet ? dataSet < other.dataSet : n < other.n;
    }
};

// The K that a criterion prefers among the models of one data set and N.
struct Preference
{
    std::string dataSet;
    std::int64_t n;
    Criterion criterion;
    std::int64_t k;
    std::size_t row;
    std::string model; // "K = 4", or "K = 4 (equal var)" when the models have several labels
};

enum class WarningKind {
    severalSampleSizes, // models of different data sets or N are compared only within their own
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
    // The data sets of the models compared ("" the unnamed one), each with the
    // shortest ending of its name that tells it from the others.
    std::map<std::string, std::string> dataSets;
};

// The data set of a model as the comparison takes it: its name without the
// spaces around it.
std::string dataSetOf(const Candidate& candidate);
// The shortest ending of each name (its last folders and file, split at "/" or
// "\") that no other name ends with: "rep1/data.dat" beside "rep2/data.dat".
std::map<std::string, std::string> shortDataSetNames(const std::vector<std::string>& names);
// A group as the summary names it at the start of a line: "N = 1377", or where
// the table holds several data sets "Data set girls.dat (N = 500)".
std::string groupName(const Comparison& comparison, const std::string& dataSet, std::int64_t n);
// The same within a sentence: "N = 1377", "data set girls.dat, N = 500".
std::string groupPhrase(const Comparison& comparison, const std::string& dataSet, std::int64_t n);
// The group a row is compared in: a readable row with N and K; a repeat's too.
std::optional<ModelGroup> groupOf(const Candidate& candidate, const ModelResult& result);

// Compares the candidates: the rows of one data set and one N form one
// comparison; models of other data are never compared with them. The
// criteria on request (criteriaOnRequest()) are computed only where asked.
// Where LMR or BLRT p-values are given, each test decides within a series (a
// label) of each group: row K's p tests K - 1 against K classes, and the K
// before the first test with p >= alpha is kept, or the largest K fitted when
// every test rejects; a K missing in the walk leaves the test without a decision.
Comparison compare(const std::vector<Candidate>& candidates,
                   const std::vector<Criterion>& asked = {}, double alpha = defaultAlpha);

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

    void compareAll(const std::vector<Candidate>& candidates, const std::vector<Criterion>& asked,
                    double alpha = defaultAlpha);
    // After the texts of these rows changed, and no row was added, removed or moved.
    void rowsChanged(const std::vector<Candidate>& candidates, const std::vector<std::size_t>& rows);

    // Whether some model has something in the column (hasValue), known without
    // looking through the rows; for the data set, whether there is more than one.
    bool anyHas(ModelColumn column) const
    {
        return column == ModelColumn::dataSet ? result_.dataSets.size() > 1
                                              : withValue_[std::size_t(column)] > 0;
    }

private:
    class Run; // one pass over some rows

    // What one group gives: its preferences and warnings, in the order given;
    // the warnings marked named begin with the group's name, which depends on
    // the other data sets of the table and is put in front as they are assembled.
    struct Group
    {
        static constexpr char unnamed = 0, alwaysNamed = 1, namedAmongSeveral = 2;
        std::vector<Preference> preferences;
        std::vector<Warning> warnings;
        std::vector<char> named; // for each warning, how it is named
    };

    // The result's preferences and warnings from their parts, in the order a
    // comparison of the whole table gives them.
    void assemble();
    void countValues(std::size_t row, const Candidate& candidate);

    Comparison result_;
    std::vector<Criterion> asked_;
    double alpha_ = defaultAlpha;
    bool severalLabels_ = false;
    std::optional<Warning> leftOut_;
    std::map<std::size_t, Warning> duplicates_;               // by the model's first row
    std::map<std::size_t, std::vector<Warning>> rowWarnings_; // by row
    std::map<ModelGroup, Group> groups_; // where models take part
    // By group, every readable row with an N and K (repeats too), in the table's order;
    // and the group of each row as it was last read.
    std::map<ModelGroup, std::vector<std::size_t>> members_;
    std::vector<std::optional<ModelGroup>> groupOf_;
    // The columns each row has something in, by bit, and how many rows have each.
    std::vector<std::uint64_t> present_;
    std::array<std::size_t, modelColumnCount> withValue_{};
    // A criterion's value by row, for the rows of the groups compared last.
    std::map<Criterion, std::vector<std::optional<double>>> values_;
};

// Which of the new candidates the table already holds: the same label, N and K,
// and the same numbers. One pass over each list, however long.
std::vector<bool> alreadyHeld(const std::vector<Candidate>& table,
                              const std::vector<Candidate>& candidates);

// Whether the row holds the smallest value of the criterion among the models
// of its group: the value shown bold.
bool isBest(const Comparison& comparison, std::size_t row, Criterion criterion);

// The name of a criterion as the user reads it ("Tarnex", "BIC", ...; "LMR"
// and "BLRT" for the decisions of the likelihood-ratio tests).
const char* criterionName(Criterion criterion);
// Its key in JSON's preferences: the column's key, "LMR" and "BLRT" for the tests.
const char* preferenceKey(Criterion criterion);
// The likelihood-ratio tests whose p-values decide a K: LMR and BLRT.
inline constexpr std::array<Criterion, 2> likelihoodRatioTests{ModelColumn::lmrP,
                                                               ModelColumn::blrtP};
// Whether a test's p-value as printed is below alpha: "0.0011", or a bound
// ("< .001") only when the bound is; none for a text that is no p-value.
std::optional<bool> belowAlpha(std::string_view p, double alpha);
// One fitted K of a series and its test's p-value as printed (empty: none),
// which tests K - 1 against K classes.
struct TestStep
{
    std::int64_t k;
    std::string p;
};
// The K a test chooses in a series, its steps in order of K: the K before the
// first test that does not reject, or the largest K when every test rejects;
// none where a K is missing in the walk or a test is not given, or where the
// series has no p-value at all.
std::optional<std::int64_t> testDecision(const std::vector<TestStep>& steps, double alpha);
// Every criterion a model is preferred by: Tarnex first, then the others in
// the order of the columns.
std::vector<Criterion> criteria();
