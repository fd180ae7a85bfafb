#pragma once

#include <QByteArray>
#include <QString>

// Writes a file the user keeps (a session, an export, a plot) atomically: the
// file is either the old one, untouched, or the whole new one. Every write is
// checked before the new file takes the old one's place, so a full disk or a
// failing device never leaves a short or empty file. Returns an empty string,
// or what went wrong, saying that the old file is intact when there was one.
// Until it is whole the new file is "NAME.tarnex-partial-XXXXXX" beside it.
QString saveFileAtomically(const QString& path, const QByteArray& bytes);

// "session.json.tarnex-partial-*": what a save that was killed leaves of the file.
QString partialSavePattern(const QString& fileName);
// Removes what killed saves left of the file at path, and nothing else (a
// user's "session.json.backup" stays); how many were removed. Called by the
// one process that saves that file.
int removePartialSaves(const QString& path);

// A write beyond a file-size limit (ulimit -f) fails with EFBIG and is reported
// like any failed write, instead of the system ending the process with
// SIGXFSZ and losing the newest models without a word. Called once at start.
void reportWritesPastFileSizeLimit();
