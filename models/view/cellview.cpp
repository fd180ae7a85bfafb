/*
 * Turns candidates and their comparison results into what a grid shows: cell texts, tooltips, the
 * set of columns and the order of rows. The properties of a column come from columnInfo, and
 * gridColumns hands its own test to shownColumns, which settles the order. Sorting makes a key for
 * each cell, and sortsBefore and sortedRows use the same comparison of keys, so they agree.
 * comparison.rows must run parallel to the candidates.
 */
#include "cellview.h"

#include "number.h"
#include "report.h"
#include "textlines.h"

#include <algorithm>
#include <numeric>

std::string shownText(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    if (column == ModelColumn::rank && result.preferred)
        return "1 \u2605 preferred";
    return cellText(candidate, result, column);
}

std::string shownDataSet(const Comparison& comparison, const Candidate& candidate)
{
    // Looked up by what dataSetOf gives, not by the typed path; a data set the comparison does not
    // list shows as typed.
    const auto shown = comparison.dataSets.find(dataSetOf(candidate));
    return shown == comparison.dataSets.end() ? candidate.dataSet : shown->second;
}

std::string labelTip(const Candidate& candidate)
{
    std::string tip;
    if (!candidate.source.empty())
        tip = "From: " + candidate.source;
    for (const std::string& conversion : candidate.conversions)
        tip += (tip.empty() ? "" : "\n") + std::string("Converted: ") + conversion;
    return tip;
}

std::string columnTip(ModelColumn column)
{
    std::string tip = std::string(columnInfo(column).description) + ".";
    if (columnInfo(column).criterion)
        tip += " Smaller is better.";
    return tip;
}

bool alwaysInGrid(ModelColumn column)
{
    // The data set shows where there are several, or as the user chose.
    return (column <= ModelColumn::entropy && column != ModelColumn::dataSet) ||
           (isComputed(column) && !columnInfo(column).optional);
}

std::vector<ModelColumn> gridColumns(const std::vector<ModelColumn>& shown,
                                     const std::vector<ModelColumn>& asked,
                                     const ColumnChoices& chosen)
{
    const auto has = [](const std::vector<ModelColumn>& columns, ModelColumn column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    // The exports' rule and order, told what the grid has.
    return shownColumns([&](ModelColumn column) {
        // Decided first, so neither a stored choice nor alwaysInGrid can bring in a column that
        // was not asked for.
        if (columnInfo(column).onRequest)
            return has(asked, column);
        const auto choice = chosen.find(column);
        // A column always in the grid stays even if the user's choices hold false for it.
        return alwaysInGrid(column) ||
               (choice != chosen.end() ? choice->second : has(shown, column));
    });
}

namespace {

// What a cell sorts by: its number, where it has one, else its text (and
// that folded, made once for all the comparisons a sort makes).
struct SortKey
{
    std::optional<double> number;
    // A view into the candidate, which must stay in place while the key is in use.
    std::string_view text;
    std::string folded;
};

SortKey sortKeyOf(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    if (isComputed(column))
        return {computedValue(result, column), {}, {}};
    const std::string& text = candidate.*columnInfo(column).field;
    std::optional<double> number = result.numbers[column];
    if (!number)
        number = parseNumber(text);
    // Folding is skipped where there is a number, since keyBefore then never looks at the texts.
    return {number, text, number ? std::string() : folded(text)};
}

bool keyBefore(const SortKey& a, const SortKey& b)
{
    if (a.number && b.number)
        return *a.number < *b.number;
    if (a.number || b.number)
        return bool(a.number); // numbers before empty or unreadable cells
    // Texts that fold alike are told apart by their raw characters, so "Equal" comes before
    // "equal".
    return a.folded != b.folded ? a.folded < b.folded : a.text < b.text;
}

} // namespace

bool sortsBefore(const Candidate& a, const ModelResult& resultA, const Candidate& b,
                 const ModelResult& resultB, ModelColumn column)
{
    return keyBefore(sortKeyOf(a, resultA, column), sortKeyOf(b, resultB, column));
}

std::vector<std::size_t> sortedRows(const std::vector<Candidate>& candidates,
                                    const Comparison& comparison, ModelColumn column,
                                    bool ascending)
{
    std::vector<SortKey> keys;
    keys.reserve(candidates.size());
    for (std::size_t row = 0; row < candidates.size(); ++row)
        keys.push_back(sortKeyOf(candidates[row], comparison.rows[row], column));
    std::vector<std::size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the keys instead of negating the answer, because stable_sort needs
        // equal keys to compare false both ways. Values 30, none and 10 give rows 2, 0, 1
        // ascending and 1, 0, 2 descending, with the empty cell first.
        return ascending ? keyBefore(keys[a], keys[b]) : keyBefore(keys[b], keys[a]);
    });
    return order;
}
