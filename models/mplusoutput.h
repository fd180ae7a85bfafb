#pragma once

#include "candidate.h"

#include <string>
#include <string_view>
#include <vector>

// One Mplus output file read for the comparison: the model, or why it cannot
// be used. Never throws; reads nothing from a value it did not read whole.
struct MplusReading
{
    bool read = false;   // false: the file is unusable, and problem says why
    bool mplus = false;  // the text is an Mplus output, usable or not
    Candidate model;     // label (TITLE, else the file name), N, K, LL, p, AIC, BIC, SABIC,
                         // entropy, smallest class share, LMR and BLRT p
    std::string problem; // for an unusable file
    std::vector<std::string> warnings; // loaded, but: not terminated normally, not replicated
    bool replicated = false;
    bool terminatedNormally = false;
};

MplusReading readMplusOutput(std::string_view text, std::string_view fileName);
