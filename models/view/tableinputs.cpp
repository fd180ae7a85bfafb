/*
 * Turns one table that has been read into models for the comparison, or into messages saying what
 * stands in the way. takeTable meets the obstacles in a fixed order and stops at a contradicted
 * BIC scale, an open question or a missing quantity, adding models only once these are past.
 * Results are appended to the caller's InputsRead, so several tables can share one and nothing
 * here may assume it starts empty. cellProblems comes later, once the models have been compared.
 */
#include "tableinputs.h"

#include <algorithm>

namespace {

// The table's columns as the Models window's preview would show them: stops
// where the user would have to choose, and takes what the numbers prove, saying so.
void checkColumns(const std::string& name, const TableReading& reading,
                  const SettingNames& names, InputsRead& inputs)
{
    for (const Unsettled& question : reading.unsettled()) {
        switch (question.kind) {
        case Unsettled::columnMeaning: {
            const ColumnReading& column = reading.columns[question.column];
            // A proven meaning only warns and the table goes on. An unproven one becomes an
            // ambiguity, which makes takeTable stop.
            if (question.proven) {
                inputs.warnings.push_back(name + ": column \u201c" + column.header + "\u201d " +
                                          column.why);
                break;
            }
            inputs.ambiguities.push_back(name + ": column \u201c" + column.header + "\u201d " +
                                         column.why + "; settle it with " +
                                         names.column(column.header, column.meaning) + " or " +
                                         names.column(column.header, column.alternative));
            break;
        }
        case Unsettled::decimalMark:
            inputs.ambiguities.push_back(name + ": " + reading.decimalMarkReadings +
                                         "; say which with " + names.decimalMark);
            break;
        case Unsettled::bicScale:
            inputs.warnings.push_back(name + ": " + reading.bicScaleEvidence);
            break;
        }
    }
}

} // namespace

void takeTable(const std::string& name, TableReading reading, bool posteriorsGiven,
               const SettingNames& names, InputsRead& inputs)
{
    // Tested first, before any warning or question is added, so a table refused here leaves a
    // single line behind.
    if (!reading.bicScaleConflict.empty()) {
        inputs.problems.push_back(name + ": " + reading.bicScaleConflict + "; the table is not read (leave out " +
                                  names.bicScale + ", and its numbers settle the scale)");
        return;
    }
    // A table without entropy is still compared by BIC and the criteria that
    // need none; posterior probabilities may give it.
    if (std::erase(reading.missing, std::string(meaningName(ModelColumn::entropy))) > 0 &&
        !posteriorsGiven)
        inputs.warnings.push_back(name + ": no column gives entropy, so its models have no "
                                         "Tarnex; the BIC and the criteria that need no entropy "
                                         "are compared (" + names.entropyFromPosteriors + ")");
    // Counted beforehand because earlier tables may have left ambiguities of their own. With 2
    // before and 3 after, this table stops, while the models of the earlier ones stay.
    const std::size_t ambiguities = inputs.ambiguities.size();
    checkColumns(name, reading, names, inputs);
    if (inputs.ambiguities.size() > ambiguities)
        return;
    // Entropy was erased from the list above, so whatever is still missing here is required.
    if (!reading.missing.empty()) {
        std::string missing;
        for (const std::string& quantity : reading.missing)
            missing += (missing.empty() ? "" : ", ") + quantity;
        // N can also be given as a setting, so its absence changes the advice to name both ways.
        const bool needsN = std::find(reading.missing.begin(), reading.missing.end(), "N") !=
                            reading.missing.end();
        inputs.problems.push_back(name + ": no column gives " + missing +
                                  (needsN ? " (" + names.sampleSize + ", or name columns with " +
                                                names.columns + ")"
                                          : " (name columns with " + names.columnForm + ")"));
        return;
    }
    // A refused row is reported with its line but does not stop the table: the rows that were read
    // still go in below.
    for (const RowProblem& problem : reading.problems)
        inputs.problems.push_back(name + ":" + std::to_string(problem.line) + ": " +
                                  problem.reason);
    for (const ColumnReading& column : reading.columns) {
        if (column.meaning == Meaning::ignored)
            inputs.leftOut.push_back({name, column.header, column.why});
    }
    inputs.models.insert(inputs.models.end(), std::make_move_iterator(reading.rows.begin()),
                         std::make_move_iterator(reading.rows.end()));
}

// One index serves both lists, so the comparison must have been made from these models in this
// order. The number told counts from 1 over all inputs: the first model of a second table, after 4
// from the first, is "model 5".
std::vector<std::string> cellProblems(const std::vector<Candidate>& models,
                                      const Comparison& comparison)
{
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < models.size(); ++row) {
        for (const CellProblem& problem : comparison.rows[row].problems)
            lines.push_back(models[row].source + ": model " + std::to_string(row + 1) +
                            " is left out: " + problem.reason);
    }
    return lines;
}
