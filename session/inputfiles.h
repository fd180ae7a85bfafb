#pragma once

#include "mplusoutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Mplus output files as they are dropped or opened: folders opened to their
// .out files, each file read whole (up to a size no output reaches) and parsed.
// Safe to call off the GUI thread.
// A file read whole, or why it was not: it cannot be opened, or it is larger
// than any input Tarnex reads (64 MB).
struct InputFile
{
    QByteArray bytes;
    std::string problem; // empty when the bytes are the whole file
};
InputFile readInputFile(const QString& path);

struct OutputFile
{
    QString path;
    MplusReading reading; // reading.problem also says why a file could not be read
};

OutputFile readOutputFile(const QString& path);
// The .out files among these paths, folders opened one level deep, in order.
QStringList outputFilesAmong(const QStringList& paths);
