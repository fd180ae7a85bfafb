#include "cellview.h"

#include <algorithm>

std::string shownText(const Candidate& candidate, const ModelResult& result, ModelColumn column)
{
    if (column == ModelColumn::rank && result.preferred)
        return "1 \u2605 preferred";
    return cellText(candidate, result, column);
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
    return column <= ModelColumn::entropy || (isComputed(column) && !columnInfo(column).optional);
}

std::vector<ModelColumn> gridColumns(const std::vector<ModelColumn>& shown,
                                     const std::vector<ModelColumn>& asked,
                                     const ColumnChoices& chosen)
{
    const auto has = [](const std::vector<ModelColumn>& columns, ModelColumn column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    // In the exports' order: the typed columns, the computed ones, the notes last.
    std::vector<ModelColumn> order;
    for (int c = 0; c < modelColumnCount; ++c) {
        if (ModelColumn(c) != ModelColumn::notes)
            order.push_back(ModelColumn(c));
    }
    order.push_back(ModelColumn::notes);
    std::vector<ModelColumn> grid;
    for (const ModelColumn column : order) {
        const auto choice = chosen.find(column);
        if (columnInfo(column).onRequest ? has(asked, column)
            : alwaysInGrid(column)       ? true
            : choice != chosen.end()     ? choice->second
                                         : has(shown, column))
            grid.push_back(column);
    }
    return grid;
}
