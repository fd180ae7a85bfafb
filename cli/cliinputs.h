#pragma once

#include "candidate.h"
#include "comparison.h"
#include "fittable.h"
#include "report.h"
#include "tableinputs.h"

#include <QString>

#include <string>
#include <vector>

// The inputs named on tarnex-cli's command line, read as the Models window
// reads them: an Mplus output becomes one model, anything else is read as a fit
// table with the options given. Nothing is guessed: where the window's preview
// would ask, the reading stops and names the option that settles it.
using CliInputs = InputsRead;

// path "-" is standard input; a folder stands for its .out files. With
// posteriors given, a table needs no entropy column: they may give it.
CliInputs readCliInputs(const QStringList& paths, const TableOptions& options,
                        bool posteriorsGiven = false);

// Gives each model the posterior probabilities of its file: the model of the
// same N (the file's cases) and K, or the one named by "FILE=MODEL" (its place
// in the output, from 1) when it has them. A file that several models match
// stops with the option that settles it, among the ambiguities.
void attachPosteriorFiles(const QStringList& files, CliInputs& inputs);
