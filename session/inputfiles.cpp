#include "inputfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Far beyond any Mplus output or fit table; a larger file is refused before it is read.
constexpr qint64 largestInput = 64LL * 1024 * 1024;
} // namespace

InputFile readInputFile(const QString& path)
{
    InputFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = "cannot be read (" + file.errorString().toStdString() + ")";
        return result;
    }
    if (file.size() > largestInput) {
        result.problem = "is too large to read (" + std::to_string(file.size() / (1024 * 1024)) +
                         " MB; Tarnex reads files up to 64 MB)";
        return result;
    }
    result.bytes = file.read(largestInput + 1); // a file that grows is cut off, not read on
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
