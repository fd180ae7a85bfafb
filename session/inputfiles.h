#pragma once

#include "inputlimits.h"
#include "mplusoutput.h"
#include "posteriors.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The files and streams models are read from. Safe to call off the GUI thread.

// Input read whole, or why it was not: it cannot be opened, or it is larger
// than largestInput.
struct InputFile
{
    QByteArray bytes;
    std::string problem; // empty when the bytes are the whole input
};
InputFile readInputFile(const QString& path);
// An opened file or stream (standard input) to its end.
InputFile readWhole(QIODevice& device);

// Why a file that is there is not read: a folder, or a FIFO, device or socket,
// which would block the reading until someone writes to it. Empty for a
// regular file, and for none at all (opening it says why).
std::string notARegularFile(const QString& path);

// Mplus output files as they are dropped or opened, each read whole and parsed.
struct OutputFile
{
    QString path;
    MplusReading reading; // reading.problem also says why a file could not be read
};

OutputFile readOutputFile(const QString& path);


// A file of posterior probabilities, read a piece at a time: its size does not
// matter. The problem is the file's own (it cannot be opened, is no regular file).
struct PosteriorFile
{
    PosteriorReading reading;
    std::string problem;
};
// path "-" is standard input. cancelled, asked between pieces, ends the
// reading early (with no reading).
// known gives the columns beforehand, as an Mplus output describes its save file.
PosteriorFile readPosteriorFile(const QString& path,
                                const std::function<bool()>& cancelled = {},
                                const std::optional<KnownColumns>& known = {});
// The save file of posteriors an output describes, read when it stands beside
// the output (only its name is taken: a folder in the output is not followed):
// the model takes its classification, with no question asked. What went wrong
// is among the reading's warnings.
void readSaveFileOf(const QString& outputPath, MplusReading& reading,
                    const std::function<bool()>& cancelled = {});
// Files whose ending says they hold a table (.csv, .tsv, .txt, .dat): dropped
// on the Models window, they are read as posterior probabilities.
bool isTableFile(const QString& path);

// The .out files among these paths, folders opened one level deep, in order.
QStringList outputFilesAmong(const QStringList& paths);
