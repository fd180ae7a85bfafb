/*
 * Writes a methods paragraph and its reference list from a finished comparison. Models are first
 * sorted into groups of one data set and N; each group then gets its sentences on the models, the
 * preferred K, ties and edges, followed by the models left out and the classification quality. The
 * references come last because they are found by searching the prose already written. Throughout,
 * a row number indexes candidates and comparison.rows alike, so the two must run in parallel.
 */
#include "methodstext.h"

#include "number.h"
#include "references.h"
#include "report.h"
#include "textlines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Sorts its own copy, so the caller's order stays. 1, 2, 3, 4 gives "1 to 4"; 1, 2, 4 gives "1, 2
// and 4".
std::string kList(std::vector<std::int64_t> ks)
{
    std::sort(ks.begin(), ks.end());
    ks.erase(std::unique(ks.begin(), ks.end()), ks.end());
    // Two values are never written as a range: 2 and 3 stay "2 and 3". The size test also ensures
    // that front() and back() exist where they are used.
    bool consecutive = ks.size() > 2;
    for (std::size_t i = 1; i < ks.size(); ++i)
        consecutive = consecutive && ks[i] == ks[i - 1] + 1;
    if (consecutive)
        return std::to_string(ks.front()) + " to " + std::to_string(ks.back());
    std::string text;
    for (std::size_t i = 0; i < ks.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ks.size() ? " and " : ", ") + std::to_string(ks[i]);
    return text;
}


// "four", as a paper writes counts up to twelve; larger ones as numerals.
std::string countWord(std::size_t count)
{
    // A word's index is its count, so "no" has to stay first.
    constexpr const char* words[] = {"no",    "one",   "two",  "three", "four",   "five",  "six",
                                     "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count < std::size(words) ? words[count] : std::to_string(count);
}

// A lower bound as printed: rounded down, so that "at least" stays true
// (0.9978 is at least 0.99, never at least 1.00).
std::string atLeast(double value, int decimals)
{
    std::string printed = formatFixed(value, decimals);
    // The printed text is read back to see which way it was rounded: 0.9978 prints as 1.00, which
    // is larger, so one unit of the last decimal comes off. 0.9941 prints as 0.99 and stays. Text
    // that does not parse is kept as printed.
    if (const auto back = parseNumber(printed); back && *back > value)
        printed = formatFixed(*back - unitOfDecimals(decimals), decimals);
    return printed;
}

// How well the preferred models classify, where they have posterior
// probabilities; the other models' figures belong in the table.
std::string classificationSentences(const std::vector<Candidate>& candidates,
                                    const Comparison& comparison)
{
    std::string text;
    bool below = false;
    // One Tarnex preference per sample; with more than one, each clause has to name its group.
    const auto samples = std::count_if(
        comparison.preferences.begin(), comparison.preferences.end(),
        [](const Preference& p) { return p.criterion == Criterion::tarnex; });
    for (const Preference& preference : comparison.preferences) {
        const std::size_t row = preference.row;
        const ModelResult& result = comparison.rows[row];
        const auto& quality = candidates[row].classification;
        // This test guards the dereferences below. Only minOcc may still be missing, and its
        // phrase is then left out.
        if (preference.criterion != Criterion::tarnex || !quality || !quality->relativeEntropy ||
            !result.minAvePP || !result.smallestModal)
            continue;
        const std::string label(trim(candidates[row].label));
        // The first clause opens the sentence and later ones are joined by a semicolon. None ends
        // in a full stop, since the closing text supplies it. An infinite minOcc is put in words,
        // as it has no figure to print.
        text += std::string(text.empty() ? " From the posterior probabilities, the" : "; the") +
                " preferred model" +
                (samples > 1 ? " for " + groupPhrase(comparison, preference.dataSet, preference.n)
                             : std::string()) +
                " (K = " + std::to_string(preference.k) + (label.empty() ? "" : ", " + label) +
                ") had a relative entropy of " + formatFixed(*quality->relativeEntropy, 3) +
                ", an average posterior probability of at least " + atLeast(*result.minAvePP, 2) +
                " in each class" +
                (result.minOcc ? (std::isfinite(*result.minOcc)
                                      ? ", odds of correct classification of at least " +
                                            atLeast(*result.minOcc, 1)
                                      : std::string(", every case assigned with certainty"))
                               : std::string()) +
                " and a smallest class of " +
                formatFixed(100 * *result.smallestModal / quality->cases, 1) +
                "% of the cases by most likely membership";
        // One model under a threshold changes the closing sentence for them all. The unrounded
        // value decides: 0.6996 counts as below 0.70, and atLeast prints it as 0.69, so figure and
        // verdict agree. An infinite minOcc is never below 5.
        below = below || *result.minAvePP < 0.7 || (result.minOcc && *result.minOcc < 5);
    }
    if (text.empty())
        return text;
    return text + (below ? ". This lies below the usual thresholds of 0.70 for the average "
                           "posterior probability and 5 for the odds of correct classification "
                           "(Nagin, 2005)."
                         : ". The usual thresholds are 0.70 for the average posterior "
                           "probability and 5 for the odds of correct classification (Nagin, "
                           "2005).");
}

} // namespace

std::string methodsText(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        std::string_view program)
{
    // The models of each group that the comparison could place.
    std::map<ModelGroup, std::vector<std::size_t>> byGroup;
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        const auto group = groupOf(candidates[row], comparison.rows[row]);
        // A model without a Tarnex value or one that repeats another is not counted, and a group
        // left with no models gets no sentences.
        if (group && comparison.rows[row].tarnex && !comparison.rows[row].repeats)
            byGroup[*group].push_back(row);
    }
    if (byGroup.empty())
        return "No model could be compared yet: each needs N, K, a BIC and, for K > 1, an "
               "entropy.\n";

    std::string text =
        "To choose the number of classes, we computed for each candidate model the "
        "entropy-penalised BIC, BIC + 2(1 \u2212 E)\u00b7N\u00b7ln K (Biernacki et al., 2000; "
        "McLachlan & Peel, 2000), where BIC is the model's Bayesian information criterion, E "
        "the relative entropy of its classification, N the sample size and K the number of "
        "classes; smaller values indicate the better model, and models were compared only with "
        "models fitted to the same data. The criterion, labelled Tarnex below, was computed "
        "with " +
        std::string(program) + ".";
    // Finds the warnings of one kind that touch a group; one row in the group is enough. The
    // pointers lead into comparison.warnings and hold only as long as that list does.
    const auto warningsOf = [&](WarningKind kind, const ModelGroup& group) {
        std::vector<const Warning*> found;
        for (const Warning& warning : comparison.warnings) {
            const bool ofGroup =
                std::any_of(warning.rows.begin(), warning.rows.end(), [&](std::size_t r) {
                    return groupOf(candidates[r], comparison.rows[r]) == group;
                });
            if (warning.kind == kind && ofGroup)
                found.push_back(&warning);
        }
        return found;
    };
    for (const auto& [group, rows] : byGroup) {
        const std::int64_t n = group.n;
        std::vector<std::int64_t> ks;
        std::set<std::string> labels;
        for (const std::size_t row : rows) {
            // Read without a test, which relies on a model with a Tarnex value having a K. Labels
            // are gathered trimmed and distinct, blank ones left out.
            ks.push_back(*comparison.rows[row].numbers.k);
            if (!trim(candidates[row].label).empty())
                labels.insert(std::string(trim(candidates[row].label)));
        }
        // The count is of models, while kList drops repeated values: K of 2, 2, 3 and 3 gives
        // "four models with K = 2 and 3 classes".
        text += " For " + groupPhrase(comparison, group.dataSet, n) + ", we compared " +
                countWord(rows.size()) +
                (rows.size() == 1 ? " model" : " models") + " with K = " + kList(ks) + " classes";
        // A single label tells nothing apart, so specifications are listed from two on, in the
        // set's sorted order.
        if (labels.size() > 1) {
            text += " in " + countWord(labels.size()) + " specifications (";
            std::size_t i = 0;
            for (const std::string& label : labels)
                text += (i++ ? "; " : "") + label;
            text += ")";
        }
        text += ".";
        std::string preferred;
        for (const Preference& p : comparison.preferences) {
            // Both parts of the group must match, since two data sets can share an N.
            if (p.n != n || p.dataSet != group.dataSet)
                continue;
            const std::string label(trim(candidates[p.row].label));
            const std::string which = label.empty() ? std::string() : label + "; ";
            // The Tarnex clause is put in front of what has been gathered; the other criteria are
            // appended and joined by semicolons.
            if (p.criterion == Criterion::tarnex)
                preferred = " Tarnex preferred K = " + std::to_string(p.k) + " (" + which +
                            "Tarnex = " + formatOneDecimal(*comparison.rows[p.row].tarnex) + ")" +
                            preferred;
            else
                preferred += std::string(preferred.empty() ? " The " : "; the ") +
                             criterionName(p.criterion) +
                             (p.criterion == Criterion::lmrP || p.criterion == Criterion::blrtP
                                  ? " test"
                                  : "") +
                             (columnInfo(p.criterion).citation
                                  ? " (" + std::string(columnInfo(p.criterion).citation) + ")"
                                  : std::string()) +
                             " preferred K = " + std::to_string(p.k) +
                             (label.empty() ? std::string() : " (" + label + ")");
        }
        if (!preferred.empty())
            text += preferred + ".";
        for (const Warning* warning : warningsOf(WarningKind::tieWithinRounding, group)) {
            // The sentence speaks of two models and names both, so only a warning about exactly
            // two rows can fill it. It reads both rounding bands without a test and so relies on
            // such a warning being given only for models that have one.
            if (warning->rows.size() != 2)
                continue;
            const ModelResult& first = comparison.rows[warning->rows[0]];
            const ModelResult& second = comparison.rows[warning->rows[1]];
            text += " Because the entropies and BICs were reported rounded, each Tarnex is known "
                    "only to within a band (\u00b1" +
                    formatOneDecimal(*first.roundingBand) +
                    " for K = " + std::string(trim(candidates[warning->rows[0]].k)) + ", \u00b1" +
                    formatOneDecimal(*second.roundingBand) +
                    " for K = " + std::string(trim(candidates[warning->rows[1]].k)) +
                    "); the two best models lie within these bands of each other, so the choice "
                    "between them depends on the rounding of the reported values.";
        }
        for (const Warning* warning : warningsOf(WarningKind::preferredAtEdge, group)) {
            const Preference* tarnex = nullptr;
            for (const Preference& p : comparison.preferences) {
                if (p.n == n && p.dataSet == group.dataSet && p.criterion == Criterion::tarnex)
                    tarnex = &p;
            }
            // Other criteria may prefer a K at the edge too. Only a warning whose first row is the
            // group's Tarnex choice is told here.
            if (!tarnex || warning->rows.empty() || warning->rows.front() != tarnex->row)
                continue;
            // The edge is read from the warning's wording: "smallest" means the lower end,
            // anything else the upper. Rewording that warning can therefore turn this sentence
            // round.
            const bool smallest = warning->text.find("smallest") != std::string::npos;
            text += " The preferred K is the " + std::string(smallest ? "smallest" : "largest") +
                    " fitted, so a model with " + (smallest ? "fewer" : "more") +
                    " classes might be preferred still; the range of K should be widened "
                    "before a decision (Nylund et al., 2007).";
        }
    }
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        // Each model left out gets a sentence of its own with the first of its problems. The
        // reason is set after "since", so it has to read as a clause without a full stop.
        if (!comparison.rows[row].problems.empty())
            text += " One reported model was not compared, since " +
                    comparison.rows[row].problems.front().reason + ".";
    }
    // Has to come before the references are gathered, because it may cite a work that nothing else
    // in the text cites.
    text += classificationSentences(candidates, comparison);
    text += " Criteria built on the classification favour well-separated classes rather than "
            "the number of mixture components (Baudry, 2015), and entropy describes how "
            "precisely persons are assigned to classes, not how many classes there are (Masyn, "
            "2013).\n\nReferences\n";
    for (const Reference& reference : references) {
        // A work is listed only if its citation occurs in the text letter for letter, so a
        // citation spelled differently in the prose loses its entry. The entries follow the order
        // of the references table.
        if (text.find(reference.citation) != std::string::npos)
            text += std::string(reference.entry) + "\n";
    }
    // The program's own entry is added without a search and closes the list.
    text += "The Tarnex authors (2026). " + std::string(program) + " [Computer software].\n";
    return text;
}
