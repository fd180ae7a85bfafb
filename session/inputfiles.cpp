#include "inputfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

InputFile readInputFile(const QString& path)
{
    InputFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = "cannot be read (" + file.errorString().toStdString() + ")";
        return result;
    }
    // A file that says it is too large is refused before anything is read.
    if (file.size() > largestInput) {
        result.problem = "is too large to read (" + std::to_string(file.size() / (1024 * 1024)) +
                         " MB; Tarnex reads files up to 64 MB)";
        return result;
    }
    return readWhole(file);
}

InputFile readWhole(QIODevice& device)
{
    InputFile result;
    // A stream, or a file that grows, is cut off past the bound, not read on.
    result.bytes = device.read(largestInput + 1);
    if (result.bytes.size() > largestInput) {
        result.bytes.clear();
        result.problem = "is too large to read (Tarnex reads files up to 64 MB)";
    }
    return result;
}

OutputFile readOutputFile(const QString& path)
{
    OutputFile result{path, {}};
    const InputFile file = readInputFile(path);
    if (!file.problem.empty()) {
        result.reading.problem = file.problem;
        return result;
    }
    result.reading =
        readMplusOutput(std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())),
                        QFileInfo(path).fileName().toStdString());
    return result;
}

QStringList outputFilesAmong(const QStringList& paths)
{
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo info(path);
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
