#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// How well a model classifies, from its posterior class probabilities (read by
// readers/posteriors.h, or from an Mplus output's own class tables). Weighted
// by each row's frequency, where a file gives one.
struct ClassQuality
{
    double cases = 0;            // N: the sum of the weights
    double casesRounding = 0;    // how far N may be off: the weights' printed rounding
    std::size_t classes = 0;     // K
    double entropyNats = 0;      // EN = -sum z ln z, from the values as printed
    double entropyLow = 0;       // the relative entropy E lies in [entropyLow, entropyHigh]
    double entropyHigh = 0;      //   whatever the printed values were rounded from
    std::optional<double> relativeEntropy; // E = 1 - EN / (N ln K); none for K = 1
    std::optional<double> entropyR2;       // 1 - EN / (N H(pi)); none when H(pi) is 0
    double classificationError = 0;        // 1 - the mean of each case's largest posterior
    std::vector<double> proportions;       // pi_k, the mean posterior of each class
    std::vector<double> modalCounts;       // the cases whose largest posterior is class k
    std::vector<std::optional<double>> avePP; // mean posterior of k among its modal cases
    std::vector<std::optional<double>> occ;   // odds of correct classification
    int decimals = 0;                         // the fewest decimals a posterior was printed with
    bool fullPrecision = false; // printed as the shortest text of each double (15+ digits)
    // From an Mplus output's own class tables, not from posteriors case by case:
    // its entropy is the one printed.
    bool fromOutputTables = false;
};

// The figures that follow from the others (E, Entropy R², OCC), as the reader
// and a stored session fill them in.
void completeClassQuality(ClassQuality& quality);

// A classification as a file stores it (a session file, the page's storage),
// read by key whatever the file's kind: a number (none when absent or not a
// finite number), a list (none when not a list; in it, none for a null and NaN
// for anything else), a flag. The keys are those session files use: cases,
// classes, entropy_nats, entropy_low, entropy_high, classification_error,
// decimals, full_precision, from_output_tables, proportions, modal_counts, avepp.
struct StoredValues
{
    std::function<std::optional<double>(const char* key)> number;
    std::function<std::optional<std::vector<std::optional<double>>>(const char* key)> list;
    std::function<bool(const char* key)> flag;
};

// The stored classification, if it is whole: every figure a finite number, one
// per class where there is one per class; what follows from them worked out again.
std::optional<ClassQuality> storedClassQuality(const StoredValues& stored);

struct Candidate;

// Gives a model its posterior figures. The entropy the comparison uses is the
// one known more narrowly: the printed one, or the posteriors' (printed with
// the decimals that cover its interval); the model's conversions say which.
// Returns a warning when the two cannot both be right: no value lies within
// both, so the posteriors are probably of another model.
std::string attachClassQuality(Candidate& model, const ClassQuality& quality,
                               const std::string& source);

// The number of cases as a count reads: a whole number in full ("1000000"),
// else its shortest text (frequencies may be weights).
std::string casesText(double cases);

// The posterior figures as a summary line for a model's conversions: "E = 0.812
// from the posterior probabilities of 1377 cases (3 decimals: 0.806 to 0.818)".
std::string qualitySummary(const ClassQuality& quality);

// -z ln z, 0 at 0: a term of the entropy.
double plogp(double z);
