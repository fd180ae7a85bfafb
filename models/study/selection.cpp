/*
 * Reduces the models of each data set to a decision and counts the decisions of a study.
 * decideDataSet runs the comparison and keeps the K each criterion chose, with the p-values of the
 * tests undecided. eachDataSetOnce finds data sets given twice by identityOf and compares them by
 * decisionText. selectionTable and reasonsOf then feed the decisions to a TallyBook, which does
 * the counting. studyPlaceOf works before all this, assigning a table's row to its condition and
 * data set.
 */
#include "selection.h"

#include "tally.h"

#include "columns.h"
#include "number.h"
#include "textlines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <unordered_map>

// These names are also what exclusionsFromText accepts, so changing one changes the input
// understood. A new reason needs a case here and a place in allExclusions.
const char* exclusionName(Exclusion exclusion)
{
    switch (exclusion) {
    case Exclusion::incomplete:
        return "incomplete";
    case Exclusion::notReplicated:
        return "not-replicated";
    case Exclusion::notTerminated:
        return "not-terminated";
    case Exclusion::conflicting:
        return "conflicting";
    case Exclusion::cutShort:
        return "cut-short";
    }
    return "";
}

std::string pastStudyLimit(std::string_view what, std::int64_t value)
{
    // The limit is spelled out in the text and has to change together with largestStudyK.
    return std::string(what) + " = " + std::to_string(value) +
           " is past the limit of 1,000 classes";
}

// The order of the condition's fields and of the files counts: the same ones in another order make
// another key. What was decided is left out, so that two differing decisions on one data set still
// meet.
std::string identityOf(const DataSetDecision& dataSet)
{
    // Separators no text read holds.
    std::string key;
    for (const auto& [field, value] : dataSet.condition)
        key += field + '\x1f' + value + '\x1e';
    key += '\x1d' + dataSet.rep + '\x1d' + dataSet.dataSet + '\x1d';
    for (const std::string& file : dataSet.files)
        key += file + '\x1e';
    return key;
}

// True K 3, models of 1 to 3 classes, no flags and BIC choosing 3 give "3|1,2,3,|0000|3:BIC=3".
// Choices and tests come from maps, so they stand in key order however they were added.
std::string decisionText(const DataSetDecision& dataSet)
{
    // Texts by their length first: no p-value's text can pass for another field.
    const auto text = [](const std::string& t) { return std::to_string(t.size()) + ':' + t; };
    std::string out = std::to_string(dataSet.trueK.value_or(0)) + '|';
    for (const std::int64_t k : dataSet.ks)
        out += std::to_string(k) + ',';
    out += '|';
    // The string in the middle makes the plus signs join characters; two plain chars would be
    // added as numbers.
    out += char('0' + dataSet.notReplicated) + std::string(1, char('0' + dataSet.notTerminated)) +
           char('0' + dataSet.conflicting) + char('0' + dataSet.cutShort);
    // A criterion that chose no K is written "-", which differs from one that is not in the map at
    // all.
    for (const auto& [key, k] : dataSet.chosen)
        out += '|' + text(key) + '=' + (k ? std::to_string(*k) : "-");
    for (const auto& [key, steps] : dataSet.tests) {
        out += '|' + text(key) + ':';
        for (const TestStep& step : steps)
            out += std::to_string(step.k) + '=' + text(step.p) + ';';
    }
    return out;
}

bool decidedAlike(const DataSetDecision& a, const DataSetDecision& b)
{
    return decisionText(a) == decisionText(b);
}

std::optional<std::vector<Exclusion>> exclusionsFromText(std::string_view list)
{
    std::vector<Exclusion> found;
    // "none" counts only when it stands alone; within a list it is an unknown name and the whole
    // list is refused. An empty text also gives no reasons, as the loop never runs.
    if (trim(list) == "none")
        return found;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view name = trim(list.substr(0, comma));
        // Without the test for npos, adding 1 would wrap to 0 and the loop would take the same
        // list for ever. A comma at the end is accepted, one at the start leaves an empty name and
        // is refused.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const auto known = std::find_if(allExclusions.begin(), allExclusions.end(),
                                        [&](Exclusion e) { return name == exclusionName(e); });
        if (known == allExclusions.end())
            return std::nullopt;
        if (std::find(found.begin(), found.end(), *known) == found.end())
            found.push_back(*known);
    }
    return found;
}


std::vector<DataSetDecision> eachDataSetOnce(std::vector<DataSetDecision> dataSets,
                                             std::vector<DataSetRepeat>& repeats)
{
    // Holds the place of the first data set with each identity, even after that one is dropped, so
    // later repeats are all compared with the first.
    std::unordered_map<std::string, std::size_t> firstOf;
    std::vector<bool> kept(dataSets.size(), true);
    for (std::size_t i = 0; i < dataSets.size(); ++i) {
        const auto [at, added] = firstOf.try_emplace(identityOf(dataSets[i]), i);
        if (added)
            continue;
        kept[i] = false;
        const bool alike = decidedAlike(dataSets[i], dataSets[at->second]);
        // Once dropped, the first is not restored. Of three copies where the second agrees and the
        // third differs, none is left.
        if (!alike)
            kept[at->second] = false;
        // Name and lines are copied here, before the second loop moves the data sets away. Entries
        // are added to what the caller's list already holds.
        repeats.push_back({i, at->second, alike, dataSets[i].dataSet, dataSets[i].line,
                           dataSets[at->second].line});
    }
    std::vector<DataSetDecision> once;
    for (std::size_t i = 0; i < dataSets.size(); ++i) {
        if (kept[i])
            once.push_back(std::move(dataSets[i]));
    }
    return once;
}

// Fills the choices, tests, K values and conflicts. The rep, the files and the other three flags
// keep their defaults and are for the caller to set.
DataSetDecision decideDataSet(Condition condition, std::string dataSet,
                              std::optional<std::int64_t> trueK,
                              const std::vector<Candidate>& models,
                              const std::vector<Criterion>& asked)
{
    DataSetDecision decision;
    decision.condition = std::move(condition);
    decision.dataSet = std::move(dataSet);
    decision.trueK = trueK;
    // Rows and models share their index, which the loops below depend on.
    const Comparison comparison = compare(models, asked);
    std::set<std::int64_t> ks;
    std::set<std::string> labels;
    // Two models of one K and label answer the same question: which to take is not ours to guess.
    std::map<std::pair<std::string, std::int64_t>, std::size_t> firstOf;
    std::set<std::string> flagged;
    for (std::size_t row = 0; row < models.size(); ++row) {
        // Only rows with a group take part, and the K is then dereferenced without a test, so a
        // group must imply a K.
        if (const auto group = groupOf(models[row], comparison.rows[row])) {
            const std::int64_t k = *comparison.rows[row].numbers.k;
            ks.insert(k);
            labels.insert(std::string(trim(models[row].label)));
            // Two models labelled "A" with 3 classes conflict, and both sources are flagged. "A"
            // and "B" with 3 classes do not, but being two labels they keep the data set out of
            // the tests.
            const auto [at, added] = firstOf.try_emplace({std::string(trim(models[row].label)), k}, row);
            if (!added) {
                decision.conflicting = true;
                flagged.insert(models[at->second].source);
                flagged.insert(models[row].source);
            }
        }
    }
    decision.flaggedFiles.assign(flagged.begin(), flagged.end());
    decision.ks.assign(ks.begin(), ks.end());
    for (const Criterion criterion : criteria()) {
        if (columnInfo(criterion).onRequest &&
            std::find(asked.begin(), asked.end(), criterion) == asked.end())
            continue;
        // A criterion no model has a value of takes no part; one that chose no K does.
        const bool any = std::any_of(comparison.rows.begin(), comparison.rows.end(),
                                     [&](const ModelResult& row) {
                                         return row.problems.empty() &&
                                                (isComputed(criterion)
                                                     ? computedValue(row, criterion).has_value()
                                                     : row.numbers[criterion].has_value());
                                     });
        if (!any)
            continue;
        // The brackets create the entry even if no preference follows, which is how a criterion
        // that chose no K is told from one without values. Where several preferences share the
        // criterion, the first one holding a K is taken.
        std::optional<std::int64_t>& chosen = decision.chosen[preferenceKey(criterion)];
        for (const Preference& preference : comparison.preferences) {
            if (preference.criterion == criterion && !chosen)
                chosen = preference.k;
        }
    }
    // The tests decide within one series: a data set of several takes no part in them.
    if (labels.size() == 1) {
        for (const Criterion test : likelihoodRatioTests) {
            std::vector<TestStep> steps;
            bool any = false;
            for (std::size_t row = 0; row < models.size(); ++row) {
                if (!groupOf(models[row], comparison.rows[row]) || comparison.rows[row].repeats)
                    continue;
                const std::string& p = models[row].*columnInfo(test).field;
                // A model without a p-value still gives a step with an empty text, as long as
                // another model has one. With no p-value at all the test gets no entry.
                any = any || !trim(p).empty();
                steps.push_back({*comparison.rows[row].numbers.k, std::string(trim(p))});
            }
            if (!any)
                continue;
            // The models may come in any order, but the steps are stored by rising K.
            std::sort(steps.begin(), steps.end(),
                      [](const TestStep& a, const TestStep& b) { return a.k < b.k; });
            decision.tests[preferenceKey(test)] = std::move(steps);
        }
    }
    return decision;
}

namespace {

// Texts compared with the runs of digits in them as numbers.
bool naturallyLess(std::string_view a, std::string_view b)
{
    std::size_t i = 0, j = 0;
    // The cast is needed because isdigit is undefined for negative char values.
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei]))
                ++ei;
            while (ej < b.size() && digit(b[ej]))
                ++ej;
            std::string_view x = a.substr(i, ei - i), y = b.substr(j, ej - j);
            // Leading zeros go, but one digit stays, so "000" becomes "0".
            const auto strip = [](std::string_view& s) {
                while (s.size() > 1 && s.front() == '0')
                    s.remove_prefix(1);
            };
            strip(x);
            strip(y);
            // Without leading zeros the longer run is the larger number, and equal lengths compare
            // as text. "n500" comes before "n1000" since 3 digits are fewer than 4, and no run is
            // too long, as none is converted.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (x != y)
                return x < y;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One text is used up here; the one with less left sorts first, so "n" precedes "n5". "n01"
    // and "n1" come out equal.
    return a.size() - i < b.size() - j;
}

} // namespace

bool naturallyBefore(const Condition& a, const Condition& b)
{
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i].first != b[i].first)
            return naturallyLess(a[i].first, b[i].first);
        if (naturallyLess(a[i].second, b[i].second))
            return true;
        // Asking both ways tells a larger value from an equal one; only equal values go on to the
        // next field.
        if (naturallyLess(b[i].second, a[i].second))
            return false;
    }
    return a.size() < b.size();
}

// Successes must not exceed n, or the root may be taken of a negative number. 8 of 10 give a
// centre of about 0.717 and a half width of 0.227, so roughly 0.490 to 0.943. With n of 0 nothing
// is known and the whole range is returned.
std::array<double, 2> wilsonInterval(std::size_t successes, std::size_t n)
{
    if (n == 0)
        return {0, 1};
    constexpr double z = 1.959964;
    const double p = double(successes) / double(n), size = double(n);
    const double denominator = 1 + z * z / size;
    const double centre = (p + z * z / (2 * size)) / denominator;
    const double half = z * std::sqrt(p * (1 - p) / size + z * z / (4 * size * size)) / denominator;
    // At a share of 0 or 1 the bound is exact, not 0.9999999999999999.
    return {successes == 0 ? 0.0 : std::max(0.0, centre - half),
            successes == n ? 1.0 : std::min(1.0, centre + half)};
}

std::vector<std::vector<Exclusion>> reasonsOf(const std::vector<DataSetDecision>& dataSets)
{
    // keysOf needs the whole list before the first data set is added.
    TallyBook book(keysOf(dataSets), defaultAlpha);
    for (const DataSetDecision& dataSet : dataSets)
        book.add(dataSet);
    return book.reasons();
}

SelectionTable selectionTable(const std::vector<DataSetDecision>& dataSets,
                              const SelectionOptions& options)
{
    // The same options give the book its alpha and shape the table, so the two agree.
    TallyBook book(keysOf(dataSets), options.alpha);
    for (const DataSetDecision& dataSet : dataSets)
        book.add(dataSet);
    return book.table(options);
}

StudyPlace studyPlaceOf(const Candidate& model, const std::vector<std::string>& kept,
                        const std::vector<std::string>& conditionColumns, Condition condition,
                        const std::string& fallbackDataSet, std::optional<std::int64_t> trueK,
                        bool trueKColumn)
{
    StudyPlace place{std::move(condition), {}, trueK, {}};
    // The kept cells hold the condition columns first and true_k last: with two columns, "500",
    // "0.8", "3" give two fields and a true K of 3.
    for (std::size_t c = 0; c < conditionColumns.size() && c < kept.size(); ++c)
        place.condition.emplace_back(conditionColumns[c], kept[c]);
    if (trueKColumn && !kept.empty()) {
        // The cell replaces the true K passed in, even when it is empty; an empty cell means none
        // and is no problem.
        place.trueK = readWholeCount(kept.back()).value;
        if (!place.trueK && !trim(kept.back()).empty())
            place.problem = "a true_k of \u201c" + kept.back() + "\u201d is not a number of classes";
        // A true K past the limit is dropped with a problem, but the model still takes part.
        if (place.trueK && *place.trueK > largestStudyK) {
            place.problem = pastStudyLimit("true_k", *place.trueK);
            place.trueK.reset();
        }
    }
    place.dataSet = model.dataSet.empty() ? fallbackDataSet : model.dataSet;
    // Here the model itself is refused, and this problem replaces one noted for true_k. A K that
    // cannot be read is not refused at this point.
    if (const auto k = readWholeCount(model.k).value; k && *k > largestStudyK) {
        place.problem = pastStudyLimit("K", *k);
        place.refused = true;
    }
    return place;
}
