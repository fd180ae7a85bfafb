#pragma once

#include "posteriors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The save file of posterior class probabilities that an Mplus output
// describes under SAVEDATA INFORMATION: its name, and where each class's
// posterior stands in its records.
struct SaveFileLayout
{
    std::string file;    // as the output names it
    KnownColumns columns; // CPROB1 ... CPROBK among the variables, by the record's format
};

struct SaveDataReading
{
    std::optional<SaveFileLayout> layout; // none when no file of posteriors is described
    std::string problem;                  // why a described file cannot be read
};

// Reads the lines of the SAVEDATA INFORMATION section (its heading left out):
// "Order and format of variables", "Save file", "Save file format" ("6F10.3 I6",
// or "Free"). The file must hold CPROB1 to CPROBK for the model's K.
SaveDataReading readSaveDataInformation(const std::vector<std::string_view>& lines,
                                        std::size_t classes);
