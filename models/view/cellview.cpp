#include "cellview.h"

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
