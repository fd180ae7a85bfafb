/*
 * Joins Qt's file handling to the core's session text format. Both readers pass their bytes to
 * readSessionText with the path as the name, and contentsOf turns the result into Qt types.
 * Writing goes the other way: sessionData makes the bytes, and writeSessionData checks their size
 * and saves them.
 */
#include "sessionfile.h"

#include "savefile.h"
#include "sessionformat.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

SessionContents contentsOf(SessionRead read)
{
    return {std::move(read.candidates), QString::fromStdString(read.problem)};
}

std::string nameOf(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace

SessionContents readSession(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{},
                QStringLiteral("%1: cannot be read (%2).")
                    .arg(QDir::toNativeSeparators(path), file.errorString())};
    // The size is asked before readAll, so an oversized file is refused without being loaded into
    // memory.
    if (const std::string large = sessionTooLarge(std::size_t(file.size())); !large.empty())
        return {{}, QString::fromStdString(nameOf(path) + ": " + large)};
    const QByteArray bytes = file.readAll();
    return contentsOf(readSessionText({bytes.constData(), std::size_t(bytes.size())}, nameOf(path)));
}

SessionContents readSessionData(const QByteArray& data, const QString& path)
{
    return contentsOf(readSessionText({data.constData(), std::size_t(data.size())}, nameOf(path)));
}

QByteArray sessionData(const std::vector<Candidate>& candidates)
{
    return QByteArray::fromStdString(sessionText(candidates));
}

QString writeSession(const QString& path, const std::vector<Candidate>& candidates)
{
    return writeSessionData(path, sessionData(candidates));
}

QString writeSessionData(const QString& path, const QByteArray& data)
{
    // Refused before saveFileAtomically is reached, so an oversized session leaves the file on
    // disk as it was.
    if (const std::string large = sessionTooLargeToWrite(std::size_t(data.size())); !large.empty())
        return QString::fromStdString(large);
    return saveFileAtomically(path, data);
}

QString autosavePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/session.json");
}
