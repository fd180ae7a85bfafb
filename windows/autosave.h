#pragma once

class ModelsTable;

// Brings back the models saved last time and saves the table from then on,
// once its changes pause. A damaged autosave is kept aside under another name,
// never overwritten, and the table's restoreProblem says so.
void restoreSession(ModelsTable* table);

// The process's one table of candidate models, made on first use with the
// models saved last time, and saved from then on.
ModelsTable* modelsTable();
