#pragma once

#include "fittable.h"
#include "tableinputs.h"

#include <string>
#include <vector>

// Paths given to R, read as tarnex-cli reads its files: an Mplus output
// becomes one model (with the posteriors of its save file where it stands
// beside it), a session file (.json) its models, anything else a fit table
// with the options given; a folder stands for its .out files.
void readPaths(const std::vector<std::string>& paths, const TableOptions& options,
               bool posteriorsGiven, const SettingNames& names, InputsRead& inputs);
