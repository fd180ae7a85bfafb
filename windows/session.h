#pragma once

#include "candidate.h"

#include <QString>

#include <vector>

class ModelsTable;

// Session files: the candidate models as JSON, with a format version, every
// number exactly as typed, the labels, notes and where each row came from.
struct SessionContents
{
    std::vector<Candidate> candidates;
    QString problem; // empty when the file was read whole
};

// Never throws and never changes the file: a file that is damaged, of a newer
// version, too large or no session at all gives a problem naming the file.
SessionContents readSession(const QString& path);
// Writes atomically: the file is either the old one or the whole new one.
// Returns an empty string, or what went wrong.
QString writeSession(const QString& path, const std::vector<Candidate>& candidates);

// Where the models are kept between runs, in the user's application-data folder.
QString autosavePath();
// Brings back the models saved last time and saves the table after every
// change from then on. A damaged autosave is kept aside under another name,
// never overwritten, and the table's restoreProblem says so.
void restoreSession(ModelsTable* table);
