/*
 * Turns dropped or opened paths into parsed outputs in two separate steps. outputFilesAmong()
 * flattens files and folders into one list of absolute paths, and readOutputFile() loads and
 * parses a single path, reporting failure in reading.problem.
 */
#include "outputfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Far beyond any Mplus output; a larger file is refused before it is read.
constexpr qint64 largestOutput = 64LL * 1024 * 1024;
} // namespace

OutputFile readOutputFile(const QString& path)
{
    OutputFile result{path, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.reading.problem = "cannot be read (" + file.errorString().toStdString() + ")";
        return result;
    }
    // The limit is inclusive: exactly 67,108,864 bytes is still read, and a 200 MiB file is
    // refused as "200 MB".
    if (file.size() > largestOutput) {
        result.reading.problem = "is too large to be an Mplus output (" +
                                 std::to_string(file.size() / (1024 * 1024)) + " MB)";
        return result;
    }
    const QByteArray bytes = file.readAll();
    result.reading = readMplusOutput(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                                     QFileInfo(path).fileName().toStdString());
    return result;
}

QStringList outputFilesAmong(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Only a folder's entries are filtered and sorted; a path given directly passes through,
        // whatever its extension.
        if (info.isDir()) {
            for (const QFileInfo& entry :
                 QDir(path).entryInfoList({QStringLiteral("*.out")}, QDir::Files, QDir::Name))
                files << entry.absoluteFilePath();
        } else {
            files << info.absoluteFilePath();
        }
    }
    return files;
}
