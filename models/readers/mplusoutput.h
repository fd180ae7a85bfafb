#pragma once

#include "candidate.h"
#include "mplussavedata.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One Mplus output file read for the comparison: the model, or why it cannot
// be used. Never throws; reads nothing from a value it did not read whole.
struct MplusReading
{
    // Label (TITLE, else the file name), N, K, LL, p, AIC, BIC, SABIC, entropy,
    // smallest class share, LMR and BLRT p; none for an unusable file.
    std::optional<Candidate> model;
    std::string problem; // why the file is unusable; empty when there is a model
    bool mplus = false;  // the text is an Mplus output, usable or not
    std::vector<std::string> warnings; // loaded, but: not terminated normally, not replicated
    // The save file of posterior probabilities the output describes, if any;
    // saveFileProblem says why a described one cannot be read.
    std::optional<SaveFileLayout> saveFile;
    std::string saveFileProblem;
    bool replicated = false;
    bool terminatedNormally = false;
    bool notReplicated = false; // the output says the best log-likelihood was not replicated
    // It lacks the closing lines every finished output has (its times and
    // Mplus's address): cut short, or still being written.
    bool cutShort = false;
    // The data set the output's input names, and its K, also when it gave no model.
    std::string dataSet;
    std::string classes;

    bool read() const { return model.has_value(); }
};

// The model's classification, where the output prints its class tables (the
// counts by posterior probabilities and by most likely class, the average
// posterior probabilities) and its entropy, goes with the model. Its data set
// is the data file its input names: an absolute path as written, a relative
// one resolved against `folder`, the folder the output is in (as written when
// none is given). Only the parts of the output the comparison reads are
// parsed; the rest is passed over a line at a time.
MplusReading readMplusOutput(std::string_view text, std::string_view fileName,
                             std::string_view folder = {});

// The name of the save file an output describes, without its folders (Mplus
// writes it beside its input, and a path inside an output is not followed);
// empty when the output describes none it can read.
std::string saveFileName(const MplusReading& reading);
// Gives the output's model the posterior probabilities read from its save file
// (called `name` for the user), where they are of its N and K; what stands in
// the way is among the reading's warnings, and the output's class tables stay.
void useSaveFile(MplusReading& reading, const std::string& name, const PosteriorReading& file);
// Why the save file an output describes cannot be used at all (its
// description, or `unread`: why it was not found or read), as one of the
// reading's warnings; false when there is a save file to read.
bool saveFileWanting(MplusReading& reading, const std::string& unread);

// What the user is told about an output read, in the Models window, by
// tarnex-cli and by the page alike: why it gave no model ("a.out: did not
// terminate normally (...)"), or each warning of the model it gave ("b.out:
// loaded, but ...").
std::vector<std::string> outputFileLines(const std::string& name, const MplusReading& reading);
