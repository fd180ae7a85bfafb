/*
 * Turns a finished comparison into sentences about what a report of the models lacks or has to
 * mention. Rows that take part are first grouped by data set and N, and each group is then judged
 * apart from the others. One pass over a group's rows collects row numbers under each kind of
 * remark, and the lists that are not empty become lines afterwards. Row numbers index the
 * candidates and the comparison's rows alike, so both must be in the same order.
 */
#include "reportcheck.h"

#include "textlines.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

// "K = 2, K = 3 and K = 5", with the label where there is one; a long list
// names its first ten and counts the rest, so that a line stays readable
// however many models a table holds.
std::string modelsNamed(const std::vector<Candidate>& candidates, const Comparison& comparison,
                        const std::vector<std::size_t>& rows)
{
    // The gap between 12 and 10 keeps the tail worthwhile: 12 rows are all named, while 13 give
    // ten names "and 3 more", so it never says "and 1 more".
    constexpr std::size_t allNamedUpTo = 12, named = 10;
    const std::size_t shown = rows.size() <= allNamedUpTo ? rows.size() : named;
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string_view label = trim(candidates[rows[i]].label);
        // Compared with the full size, not with the number shown: a shortened list has only commas
        // here and leaves its "and" to the count of the rest.
        text += i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ";
        text += "K = ";
        // K is read unchecked, so callers may pass only rows that have one.
        text += std::to_string(*comparison.rows[rows[i]].numbers.k);
        if (!label.empty()) {
            text += " (";
            text += label;
            text += ')';
        }
    }
    if (shown < rows.size())
        text += " and " + std::to_string(rows.size() - shown) + " more";
    return text;
}

// The smallest class as a share of N and as cases: given as a share (below 1)
// or a count, or from the posteriors' modal classes.
std::optional<std::pair<double, double>> smallestClass(const ModelResult& result)
{
    const double n = double(*result.numbers.n);
    // Modal counts win over a given figure when both exist. The pair is the share first, then the
    // cases.
    if (result.smallestModal)
        return std::pair(*result.smallestModal / n, *result.smallestModal);
    const std::optional<double> given = result.numbers[ModelColumn::smallestClass];
    if (!given)
        return std::nullopt;
    // With N = 1000, 0.04 becomes 40 cases and 40 becomes a share of 0.04. Exactly 1 counts as one
    // case, not as the whole sample.
    return *given < 1 ? std::pair(*given, *given * n) : std::pair(*given / n, *given);
}

} // namespace

std::vector<std::string> reportCheck(const std::vector<Candidate>& candidates,
                                     const Comparison& comparison)
{
    // The models compared, by group (data set, N): rows that take part, not
    // repeats; the data sets seen in the candidates, not copied.
    std::map<std::pair<std::string_view, std::int64_t>, std::vector<std::size_t>> byGroup;
    for (std::size_t row = 0; row < candidates.size(); ++row) {
        const ModelResult& result = comparison.rows[row];
        // This test is what lets the code below read N and K of a grouped row without checking
        // again.
        if (result.problems.empty() && !result.repeats && result.numbers.n && result.numbers.k)
            byGroup[{trim(candidates[row].dataSet), *result.numbers.n}].push_back(row);
    }
    // Tarnex's preference in each group, found once rather than looked for in each.
    std::map<ModelGroup, std::vector<const Preference*>> preferredIn;
    // The pointers refer to the comparison's own list, which outlives this call.
    for (const Preference& preference : comparison.preferences) {
        if (preference.criterion == ModelColumn::tarnex)
            preferredIn[{preference.dataSet, preference.n}].push_back(&preference);
    }
    std::vector<std::string> lines;
    for (const auto& [key, rows] : byGroup) {
        const ModelGroup group{std::string(key.first), key.second};
        const std::string of =
            byGroup.size() > 1 ? " (" + groupPhrase(comparison, group.dataSet, group.n) + ")" : "";
        std::set<std::int64_t> ks;
        std::vector<std::size_t> noEntropy, noSizes, notReplicated, warned, small;
        for (const std::size_t row : rows) {
            const Candidate& model = candidates[row];
            const ModelResult& result = comparison.rows[row];
            ks.insert(*result.numbers.k);
            // A single class has no uncertainty of classification and no smaller class to report,
            // so K = 1 is exempt here and in the size checks below.
            if (*result.numbers.k > 1 && !result.numbers[ModelColumn::entropy])
                noEntropy.push_back(row);
            const auto smallest = smallestClass(result);
            if (*result.numbers.k > 1 && !smallest)
                noSizes.push_back(row);
            // Either limit is enough: 6 % of 500 is only 30 cases, and 80 cases of 2000 are only 4
            // %.
            if (smallest && *result.numbers.k > 1 &&
                (smallest->first < 0.05 || smallest->second < 50))
                small.push_back(row);
            if (model.source.find("not replicated") != std::string::npos)
                notReplicated.push_back(row);
            // One matching phrase suffices, so a model with several warnings is still listed once.
            if (std::any_of(std::begin(estimationWarnings), std::end(estimationWarnings),
                            [&](const char* said) {
                                return model.source.find(said) != std::string::npos;
                            }))
                warned.push_back(row);
        }
        if (!ks.count(1))
            lines.push_back("No one-class model" + of +
                            ": fit K = 1 too, the baseline every enumeration starts from.");
        // A group with no preference under the same data set and N gets an empty list here, and so
        // no lines about a preferred model.
        for (const Preference* found : preferredIn[group]) {
            const Preference& preference = *found;
            // With K = 1 to 4 fitted and 4 preferred, the line suggests 5. A group with a single K
            // is passed over, since its largest is also its smallest.
            if (ks.size() > 1 && preference.k == *ks.rbegin())
                lines.push_back("The preferred model, " +
                                modelsNamed(candidates, comparison, {preference.row}) + of +
                                ", has the largest K fitted: fit K = " +
                                std::to_string(preference.k + 1) + " as well.");
            const Candidate& preferred = candidates[preference.row];
            // Either p-value silences the line. Both tests set K classes against K - 1, so a
            // one-class model has none to give.
            if (preference.k > 1 && trim(preferred.lmrP).empty() && trim(preferred.blrtP).empty())
                lines.push_back("No LMR or BLRT for the preferred model, " +
                                modelsNamed(candidates, comparison, {preference.row}) + of +
                                ": add the tests' p-values.");
        }
        if (!noEntropy.empty())
            lines.push_back("No entropy for " + modelsNamed(candidates, comparison, noEntropy) +
                            of + ": add it, or the posterior probabilities.");
        if (!noSizes.empty())
            lines.push_back("No class sizes for " + modelsNamed(candidates, comparison, noSizes) +
                            of + ": add the smallest class, or the posterior probabilities.");
        if (!notReplicated.empty())
            lines.push_back("The best log-likelihood was not replicated for " +
                            modelsNamed(candidates, comparison, notReplicated) + of +
                            ": estimate again with more random starts.");
        if (!warned.empty())
            lines.push_back("Mplus warned of the estimation of " +
                            modelsNamed(candidates, comparison, warned) + of +
                            " (singularity, a saddle point, standard errors not to be trusted): "
                            "see the notes, and estimate again before reporting.");
        if (!small.empty())
            lines.push_back("A class below 5 % or 50 cases in " +
                            modelsNamed(candidates, comparison, small) + of +
                            ": say whether it is substantive or spurious.");
    }
    return lines;
}
