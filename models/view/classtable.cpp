/*
 * Words a model's classification quality as a table of marked cells, and phrases the messages and
 * questions about a file of posterior probabilities. classTable makes a row for each class from
 * figures the classification already holds, with a dash for a missing one; the flag beside a
 * cell's text says why the cell is marked.
 */
#include "classtable.h"

#include "number.h"
#include "posteriormatch.h"

#include <cmath>

namespace {

std::string number(const std::optional<double>& value, int decimals)
{
    if (!value)
        return "\u2014";
    return std::isfinite(*value) ? formatFixed(*value, decimals) : std::string("\u221e");
}

} // namespace

std::optional<ClassTable> classTable(const Candidate& model)
{
    if (!model.classification)
        return std::nullopt;
    const ClassQuality& q = *model.classification;
    ClassTable table;
    // The usual thresholds (Nagin, 2005): AvePP below 0.70, OCC below 5; and a
    // class with less than 5 % of the cases, or none.
    for (std::size_t c = 0; c < q.classes; ++c) {
        // The flags test unrounded values: a share of 0.0496 prints as 5.0 and is still marked.
        const double share = q.modalCounts[c] / q.cases;
        const char* few = share < 0.05 ? "fewer than 5 % of the cases" : "";
        // The cells must keep the order of classTableHeaders. A missing AvePP or OCC is marked as
        // if it were too low, while an infinite OCC shows ∞ and is not marked.
        table.rows.push_back({{{std::to_string(c + 1), ""},
                               {number(q.proportions[c], 3), ""},
                               {number(q.modalCounts[c], 0), few},
                               {number(100 * share, 1), few},
                               {number(q.avePP[c], 3),
                                !q.avePP[c] || *q.avePP[c] < 0.70 ? "below 0.70" : ""},
                               {number(q.occ[c], 1), !q.occ[c] || *q.occ[c] < 5 ? "below 5" : ""}}});
    }
    table.summary = qualitySummary(q) + ", " + model.classificationSource +
                    "; classification error " + formatFixed(q.classificationError, 3);
    return table;
}

std::vector<std::string> posteriorFileLines(const std::string& name, const PosteriorReading& reading)
{
    constexpr std::size_t listed = 20;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < reading.problems.size() && i < listed; ++i)
        lines.push_back(name + ", line " + std::to_string(reading.problems[i].line) + ": " +
                        reading.problems[i].reason + ".");
    // With 23 problems this adds a count of 3; with exactly 20 the list is whole and no count
    // follows.
    if (reading.problems.size() > listed)
        lines.push_back("\u2026 and " + std::to_string(reading.problems.size() - listed) +
                        " more rows refused.");
    return lines;
}

std::string posteriorsQuestion(std::size_t models, const ClassQuality& quality,
                               const std::string& name)
{
    return std::to_string(models) + " models have " + casesAndClasses(quality) + ", as " + name +
           " has. Whose posteriors are they?";
}

std::string modelChoiceText(std::size_t row, const Candidate& model)
{
    // An empty label takes its comma with it, so the text goes straight on to K.
    return "Row " + std::to_string(row + 1) + ": " + (model.label.empty() ? "" : model.label + ", ") +
           "K = " + model.k + ", BIC " + model.bic;
}
