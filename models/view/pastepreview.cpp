/*
 * Gathers the notes a user reads under a pasted table and decides whether its models may be added.
 * It goes from missing columns to unreadable lines, adds a note for each finding, and counts the
 * rows that are new or, when they are to be added again, all of them. That count must be final
 * before the limit on the table's size is tested, and the verdict at the end rests on both.
 */
#include "pastepreview.h"

#include "candidate.h"
#include "columns.h"

#include <algorithm>

namespace {

std::string joined(const std::vector<std::string>& texts, const char* separator)
{
    std::string out;
    for (const std::string& text : texts)
        out += (out.empty() ? "" : separator) + text;
    return out;
}

} // namespace

PastePreview pastePreview(const TableReading& reading, const std::vector<bool>& held,
                          const PasteChoices& choices)
{
    PastePreview preview;
    std::vector<std::string>& notes = preview.notes;
    if (!reading.missing.empty()) {
        // True only when entropy is the sole quantity missing. If N is missing as well, the advice
        // on N is given instead; if only K is, the note carries no advice.
        const bool onlyEntropy = reading.missing == std::vector<std::string>{
                                                        meaningName(ModelColumn::entropy)};
        const bool noN = std::find(reading.missing.begin(), reading.missing.end(), "N") !=
                         reading.missing.end();
        // Posterior probabilities give the entropy that many packages never print.
        notes.push_back("No column gives " + joined(reading.missing, ", ") +
                        (noN ? " (give N for every row above)"
                         : !onlyEntropy ? ""
                         : choices.posteriorsOffered
                             ? ": the models are added without it; Open posteriors\u2026 gives "
                               "each its entropy from its posterior probabilities, or type it in "
                               "the table"
                             : ": the models are added without it; type it in the table") +
                        ".");
    }
    if (reading.transposed)
        notes.push_back("Read turned: the first column names the quantities, and each further "
                        "column is a model.");
    if (reading.kFromLabels)
        notes.push_back("No column gives K: it is read from the labels (\u201cThree-class "
                        "model\u201d is K = 3), which then name the series; each row's "
                        "Conversions say so.");
    // A comma read two ways is settled by the user before anything is added.
    const bool unsettled = reading.decimalMarkAmbiguous && !choices.decimalMarkChosen;
    // The note needs a text that tells the readings apart, but an unsettled mark blocks adding
    // with or without one.
    if (unsettled && !reading.decimalMarkReadings.empty()) {
        std::string readings = reading.decimalMarkReadings;
        // Only a plain letter from a to z is raised; a digit, a quotation mark or a capital stays
        // as it is.
        if (readings[0] >= 'a' && readings[0] <= 'z')
            readings[0] = char(readings[0] - 'a' + 'A');
        notes.push_back(readings + ": choose the decimal mark above.");
    }
    if (!reading.bicScaleEvidence.empty())
        notes.push_back("BIC read on mclust's scale: " + reading.bicScaleEvidence +
                        " (untick the box to insist on the usual scale).");
    std::vector<std::string> heldNumbers;
    for (std::size_t row = 0; row < reading.rows.size(); ++row) {
        // Where held is shorter than the rows, the rest count as new.
        if (row < held.size() && held[row]) {
            preview.heldRows.push_back(row + 1);
            heldNumbers.push_back(std::to_string(row + 1));
        } else {
            ++preview.adding;
        }
    }
    // heldRows stays filled, so the rows already in the table can still be pointed out when all
    // are added.
    if (choices.addAgain)
        preview.adding = reading.rows.size();
    if (!heldNumbers.empty()) {
        // With rows 2 and 5 held out of five, the note begins "2 models are" and names "rows 2,
        // 5", and adding is 3 unless they are added again.
        const bool one = heldNumbers.size() == 1;
        notes.push_back((one ? std::string("1 model is")
                             : std::to_string(heldNumbers.size()) + " models are") +
                        " already in the table with the same label, N, K and numbers (" +
                        (one ? "row " : "rows ") + joined(heldNumbers, ", ") + " below); " +
                        (choices.addAgain ? "they are added again." : "they are left out."));
    }
    // This limits what is shown, not what is added: adding still counts the rows beyond it.
    if (reading.rows.size() > previewRows)
        notes.push_back("The first " + std::to_string(previewRows) + " of the " +
                        std::to_string(reading.rows.size()) + " models are shown.");
    for (std::size_t i = 0; i < reading.problems.size() && i < listedProblems; ++i)
        notes.push_back("Line " + std::to_string(reading.problems[i].line) + " " +
                        reading.problems[i].reason + ".");
    if (reading.problems.size() > listedProblems)
        notes.push_back("\u2026 and " + std::to_string(reading.problems.size() - listedProblems) +
                        " more lines that cannot be read.");
    // The table holds what a session can save and read back, and no more.
    const std::string full = tooManyModels(choices.tableSize, preview.adding);
    // An empty text means the models fit. Otherwise the whole paste is refused, not just the part
    // beyond the limit.
    if (!full.empty())
        notes.push_back(full + ", so none of these can be added.");
    // Nothing to add, an open question about the decimal mark or a full table each suffices to
    // refuse.
    preview.acceptable = preview.adding > 0 && !unsettled && full.empty();
    return preview;
}
