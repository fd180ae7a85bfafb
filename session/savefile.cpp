#include "savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

constexpr QLatin1StringView partialMark{".tarnex-partial-"};

// The bytes on the device before the file takes the old one's place: a crash
// then leaves the old file or the new one, never an empty one.
bool synced(QFile& file)
{
#if defined(_WIN32)
    return file.flush();
#else
    return file.flush() && ::fsync(file.handle()) == 0;
#endif
}

} // namespace

QString saveFileAtomically(const QString& path, const QByteArray& bytes)
{
    const bool existed = QFileInfo::exists(path);
    const QString intact = existed ? QStringLiteral("; the file there is unchanged") : QString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the file under a name only Tarnex uses, so that what a kill
    // leaves behind can be told from a user's own "session.json.backup".
    QTemporaryFile file(path + partialMark + QStringLiteral("XXXXXX"));
    if (!file.open())
        return QStringLiteral("it cannot be written (%1)%2").arg(file.errorString(), intact);
    if (existed)
        file.setPermissions(QFile::permissions(path));
    errno = 0;
    // Qt's own text for a failed write is sometimes only "Unknown error": the
    // system's reason ("No space left on device") is kept as well.
    const auto failure = [&](const QString& what) {
        const QString reason =
            errno ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        return QStringLiteral("%1 failed (%2)%3").arg(what, reason, intact);
    };
    if (file.write(bytes) != bytes.size() || !synced(file))
        return failure(QStringLiteral("writing"));
    file.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(file.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error) {
        return QStringLiteral("finishing the file failed (%1)%2")
            .arg(QString::fromLocal8Bit(error.message().c_str()), intact);
    }
    file.setAutoRemove(false); // it is the file now
    return {};
}

QString partialSavePattern(const QString& fileName)
{
    return fileName + partialMark + QLatin1Char('*');
}

int removePartialSaves(const QString& path)
{
    const QFileInfo info(path);
    int removed = 0;
    const QDir folder = info.absoluteDir();
    for (const QString& name :
         folder.entryList({partialSavePattern(info.fileName())}, QDir::Files | QDir::Hidden)) {
        if (QFile::remove(folder.filePath(name)))
            ++removed;
    }
    return removed;
}

void reportWritesPastFileSizeLimit()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
