#pragma once

#include "candidate.h"

#include <QByteArray>
#include <QString>

#include <vector>

// Session files on the desktop: the format is the core's (sessionformat.h);
// here they are opened, checked for size and written whole or not at all.

struct SessionContents
{
    std::vector<Candidate> candidates;
    QString problem; // empty when the file was read whole
};

// Never throws and never changes the file: a file that is damaged, of a newer
// version, too large or no session at all gives a problem naming the file.
SessionContents readSession(const QString& path);
// The same for the file's bytes; the problem begins with the name given.
SessionContents readSessionData(const QByteArray& data, const QString& name);
// The session file's bytes for these models.
QByteArray sessionData(const std::vector<Candidate>& candidates);
// Writes atomically: the file is either the old one or the whole new one.
// Returns an empty string, or what went wrong.
QString writeSession(const QString& path, const std::vector<Candidate>& candidates);
// The same for a session's bytes as sessionData made them (off the GUI thread).
QString writeSessionData(const QString& path, const QByteArray& data);

// Where the models are kept between runs, in the user's application-data folder.
QString autosavePath();
