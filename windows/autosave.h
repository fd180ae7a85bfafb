#pragma once

class ModelsTable;

#include "sessionfile.h"

#include <QString>

// Brings back the models saved last time and saves the table from then on,
// once its changes pause. A damaged autosave is kept aside under another name,
// never overwritten, and the table's restoreProblem says so (and says so too
// when it cannot be set aside, and then nothing is saved over it). Only one
// process saves to the data folder; another one says why it saves nothing.
void restoreSession(ModelsTable* table, const QString& path = autosavePath());

// Writes what is waiting to be saved and waits for a write in flight, as
// quitting does: the autosave is then the table as it stands.
void finishSaving(ModelsTable* table);

// A free name beside the file for keeping a damaged copy aside.
QString keptName(const QString& path);

// The process's one table of candidate models, made on first use with the
// models saved last time, and saved from then on.
ModelsTable* modelsTable();
