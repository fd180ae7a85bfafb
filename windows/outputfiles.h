#pragma once

#include "mplusoutput.h"

#include <QString>
#include <QStringList>

// Mplus output files as they are dropped or opened: folders opened to their
// .out files, each file read whole (up to a size no output reaches) and parsed.
// Safe to call off the GUI thread.
struct OutputFile
{
    QString path;
    MplusReading reading; // reading.problem also says why a file could not be read
};

OutputFile readOutputFile(const QString& path);
// The .out files among these paths, folders opened one level deep, in order.
QStringList outputFilesAmong(const QStringList& paths);
