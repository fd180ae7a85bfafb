#pragma once

#include "candidate.h"
#include "comparison.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A simulation study's selection table, as the class-enumeration literature
// tabulates it: for each condition and criterion, the share of data sets
// (replications) in which the criterion chose each K, and with the K that
// generated the data the share correct, under and over. Each data set is
// decided by the same comparison as any table of models.

// Why a data set may be left out of the shares.
enum class Exclusion {
    incomplete,    // a K of its condition's range is missing
    notReplicated, // a model's best log-likelihood was not replicated
    notTerminated, // a model's estimation did not terminate normally
    conflicting,   // two of its models answer the same question (the same K and label)
    cutShort,      // an output ends before Mplus finished writing it
};
inline constexpr std::array<Exclusion, 5> allExclusions{
    Exclusion::incomplete, Exclusion::notReplicated, Exclusion::notTerminated,
    Exclusion::conflicting, Exclusion::cutShort};
// "incomplete", "not-replicated", "not-terminated", "conflicting", "cut-short".
const char* exclusionName(Exclusion exclusion);
// "incomplete,not-replicated", "none": the reasons a list names, or none for a
// name that is no reason.
std::optional<std::vector<Exclusion>> exclusionsFromText(std::string_view list);

// The fields of a condition and their values, in the order given ("n" = "500").
using Condition = std::vector<std::pair<std::string, std::string>>;

// The most classes a study's model, its true K or a shard's line may name:
// far beyond any enumeration, and small enough that nothing sized by K can
// take the machine's memory.
inline constexpr std::int64_t largestStudyK = 1000;
// "K = 20000000 is past the limit of 1,000 classes": why a count is refused.
std::string pastStudyLimit(std::string_view what, std::int64_t value);

// One data set, decided: what a shard's line holds of it, and all the merge needs.
struct DataSetDecision
{
    Condition condition;
    std::string dataSet; // what tells it from the other data sets of its condition
    std::string rep;     // the {rep} field of its path, where --path names one
    // The real paths of the files its models came from, sorted: with the
    // condition, rep and data set, what the data set is, however it was reached.
    std::vector<std::string> files;
    std::optional<std::int64_t> trueK;
    std::vector<std::int64_t> ks; // the K it holds models of, in order
    bool notReplicated = false, notTerminated = false, conflicting = false, cutShort = false;
    std::vector<std::string> flaggedFiles; // the files that made it conflicting or cut short
    std::size_t line = 0; // where a shard's line gave it; not written
    // By criterion key ("tarnex", "BIC", ...): the K chosen, none where it chose none.
    std::map<std::string, std::optional<std::int64_t>> chosen;
    // The tests' p-values by K, for the merge to decide at its alpha ("LMR", "BLRT").
    std::map<std::string, std::vector<TestStep>> tests;
};

// What a data set is, for finding it twice: its condition, rep, data set and files.
std::string identityOf(const DataSetDecision& dataSet);
// What a data set's line decides (its true K, K, flags, choices and tests'
// p-values) as one text: two lines of one data set decide it alike when theirs
// are equal.
std::string decisionText(const DataSetDecision& dataSet);
bool decidedAlike(const DataSetDecision& a, const DataSetDecision& b);

// A data set met again: where (its place among those given), where first, and
// whether the two decided it alike (then it is counted once) or not (then it
// is left out whole: which one holds is not ours to guess).
struct DataSetRepeat
{
    std::size_t at = 0, first = 0;
    bool alike = true;
    std::string dataSet;               // its name
    std::size_t line = 0, firstLine = 0; // the shard lines that gave the two
};
// Every data set once, in the order given; the repeats, in that order too.
std::vector<DataSetDecision> eachDataSetOnce(std::vector<DataSetDecision> dataSets,
                                             std::vector<DataSetRepeat>& repeats);

// Decides one data set from its models: each criterion of the comparison
// (Tarnex, BIC, SABIC and AIC where given, and the criteria asked for); the
// tests' p-values are kept to be decided with the table's alpha.
DataSetDecision decideDataSet(Condition condition, std::string dataSet,
                              std::optional<std::int64_t> trueK,
                              const std::vector<Candidate>& models,
                              const std::vector<Criterion>& asked);

// Where a model of a study's long table belongs, the table read with its
// condition columns kept and then true_k (TableOptions::keptColumns).
struct StudyPlace
{
    Condition condition; // the study's own fields, then the condition columns' cells
    std::string dataSet; // the model's, else the table's fallback: one data set per condition
    std::optional<std::int64_t> trueK; // the true_k cell's where the table has one
    std::string problem; // a true_k that is no number of classes, a K past the limit
    bool refused = false; // the model takes no part: its K is past the limit
};
StudyPlace studyPlaceOf(const Candidate& model, const std::vector<std::string>& kept,
                        const std::vector<std::string>& conditionColumns, Condition condition,
                        const std::string& fallbackDataSet, std::optional<std::int64_t> trueK,
                        bool trueKColumn);

struct SelectionOptions
{
    std::optional<std::int64_t> trueK; // for every data set, over its own
    double alpha = defaultAlpha;
    std::vector<Exclusion> excluded{allExclusions.begin(), allExclusions.end()};
};

// The shares of one criterion in one condition, as counts.
struct CriterionCounts
{
    std::string key;                         // "tarnex", "BIC", ..., "LMR", "BLRT"
    std::map<std::int64_t, std::size_t> chosen; // by K
    std::size_t counted = 0;                 // data sets that took part and chose a K
    std::size_t correct = 0, under = 0, over = 0; // of those with a true K
    std::size_t withTrueK = 0;
};

struct ConditionCounts
{
    Condition condition;
    std::size_t dataSets = 0; // every data set found
    std::map<Exclusion, std::size_t> excluded; // every reason, whether it is excluded or not
    std::optional<std::int64_t> trueK;         // where every data set has the same
    std::int64_t largestK = 0;                 // of the K fitted
    std::vector<CriterionCounts> criteria;     // in the order of the comparison's criteria
};

struct SelectionTable
{
    SelectionOptions options;
    std::optional<std::int64_t> trueK; // where every data set has the same
    std::vector<ConditionCounts> conditions; // sorted naturally: "n500" before "n1000"
};

SelectionTable selectionTable(const std::vector<DataSetDecision>& dataSets,
                              const SelectionOptions& options);

// Why each data set may be left out, in the order given: incomplete when a K
// from its condition's smallest to its largest is missing, and its flags.
std::vector<std::vector<Exclusion>> reasonsOf(const std::vector<DataSetDecision>& dataSets);

// Wilson's 95 % interval for a share of successes among n (z = 1.959964).
std::array<double, 2> wilsonInterval(std::size_t successes, std::size_t n);

// Whether a condition sorts before another: numbers within the values as numbers.
bool naturallyBefore(const Condition& a, const Condition& b);
