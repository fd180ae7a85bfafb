#pragma once

#include "fittable.h"

#include <cstddef>
#include <string>
#include <vector>

// What the paste preview says under a table it read, and whether its models
// may be added: the window's dialog and the page's show the same notes.

// The rows the preview shows, and the lines of problems it lists.
inline constexpr std::size_t previewRows = 500;
inline constexpr std::size_t listedProblems = 50;

struct PasteChoices
{
    std::size_t tableSize = 0;     // the models the table holds already
    bool decimalMarkChosen = false; // the user chose a decimal mark
    bool addAgain = false;          // models the table holds are added again
    bool posteriorsOffered = false; // the surface can read posterior probabilities
};

struct PastePreview
{
    std::vector<std::string> notes;
    std::size_t adding = 0; // the models Add would add
    bool acceptable = false;
    std::vector<std::size_t> heldRows; // rows (from 1) the table holds already
};

// held: for each row read, whether the table holds it already (ModelSet::held).
PastePreview pastePreview(const TableReading& reading, const std::vector<bool>& held,
                          const PasteChoices& choices);
