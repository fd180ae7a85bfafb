#include "inputfiles.h"

#include "number.h"
#include "posteriormatch.h"
#include "textlines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>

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
        result.problem = tooLargeToRead(file.size());
        return result;
    }
    return readWhole(file);
}

InputFile readWhole(QIODevice& device)
{
    InputFile result;
    // What the input holds, not the bound: a file's size is known, a stream is
    // read in pieces. One that grows is cut off past the bound, not read on.
    if (!device.isSequential()) {
        result.bytes = device.read(std::min<qint64>(device.size(), largestInput) + 1);
        if (result.bytes.size() > std::min<qint64>(device.size(), largestInput))
            result.bytes += device.read(largestInput + 1 - result.bytes.size());
    } else {
        constexpr qint64 piece = 1 << 16;
        while (result.bytes.size() <= largestInput) {
            const QByteArray more = device.read(piece); // a file's read waits for data
            if (more.isEmpty())
                break; // the end, or an error
            result.bytes += more;
        }
    }
    if (result.bytes.size() > largestInput) {
        result.bytes.clear();
        result.problem = tooLargeToRead();
    }
    return result;
}


// Why a file that is there is not read: a folder, or a FIFO, device or socket,
// which would block the reading until someone writes to it. Empty for a
// regular file, and for none at all (opening it says why).
std::string notARegularFile(const QString& path)
{
    const QFileInfo info(path);
    std::error_code error;
    if (!info.exists() ||
        std::filesystem::is_regular_file(QFile::encodeName(path).toStdString(), error))
        return {};
    return notARegularFileReason(info.isDir());
}

namespace {

OutputFile readOutputFileOrThrow(const QString& path)
{
    OutputFile result{path, {}};
    const QFileInfo info(path);
    // A name that is no valid text in the system's encoding cannot be opened by it.
    if (!info.exists() && path.contains(QChar::ReplacementCharacter)) {
        result.reading.problem = "cannot be opened: its name is not valid UTF-8 text; rename it";
        return result;
    }
    if (const std::string problem = notARegularFile(path); !problem.empty()) {
        result.reading.problem = problem;
        return result;
    }
    const InputFile file = readInputFile(path);
    if (!file.problem.empty()) {
        result.reading.problem = file.problem;
        return result;
    }
    result.reading =
        readMplusOutput(std::string_view(file.bytes.constData(), std::size_t(file.bytes.size())),
                        QFileInfo(path).fileName().toStdString(),
                        QFileInfo(path).absolutePath().toStdString());
    readSaveFileOf(path, result.reading);
    return result;
}

} // namespace

OutputFile readOutputFile(const QString& path)
{
    try {
        return readOutputFileOrThrow(path);
    } catch (const std::exception& failure) {
        OutputFile result{path, {}};
        result.reading.problem = readingFailure(failure);
        return result;
    }
}

void readSaveFileOf(const QString& outputPath, MplusReading& reading,
                    const std::function<bool()>& cancelled)
{
    const QString name = QString::fromStdString(saveFileName(reading));
    const QString path = QFileInfo(outputPath).dir().filePath(name);
    const bool beside = !name.isEmpty() && QFileInfo::exists(path);
    if (saveFileWanting(reading, beside ? "" : "is not beside the output"))
        return;
    const PosteriorFile file = readPosteriorFile(path, cancelled, reading.saveFile->columns);
    if (!file.problem.empty()) {
        saveFileWanting(reading, file.problem);
        return;
    }
    useSaveFile(reading, name.toStdString(), file.reading);
}

bool isTableFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("tsv") ||
           suffix == QLatin1String("txt") || suffix == QLatin1String("dat");
}

namespace {

PosteriorFile readPosteriorFileOrThrow(const QString& path, const std::function<bool()>& cancelled,
                                       const std::optional<KnownColumns>& known)
{
    PosteriorFile result;
    // Standard input is a pipe as often as not: read as it comes, never refused as one.
    const bool standardInput = path == QLatin1String("-");
    if (!standardInput)
        result.problem = notARegularFile(path);
    if (!result.problem.empty())
        return result;
    QFile file(path);
    const bool opened =
        standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        result.problem = "cannot be read (" + file.errorString().toStdString() + ")";
        return result;
    }
    PosteriorPieces pieces(known ? PosteriorReader(*known) : PosteriorReader());
    for (;;) {
        if (cancelled && cancelled()) {
            result.problem = "was not read to its end: cancelled";
            return result;
        }
        const QByteArray bytes = file.read(PosteriorPieces::pieceSize);
        if (bytes.isEmpty())
            break;
        if (!pieces.add(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
            result.problem = pieces.problem();
            return result;
        }
    }
    result.reading = pieces.finish();
    return result;
}

} // namespace

PosteriorFile readPosteriorFile(const QString& path, const std::function<bool()>& cancelled,
                                const std::optional<KnownColumns>& known)
{
    try {
        return readPosteriorFileOrThrow(path, cancelled, known);
    } catch (const std::exception& failure) {
        PosteriorFile result;
        result.problem = readingFailure(failure);
        return result;
    }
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

