#include "savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>

QString saveFileAtomically(const QString& path, const QByteArray& bytes)
{
    const bool existed = QFileInfo::exists(path);
    const QString intact = existed ? QStringLiteral("; the file there is unchanged") : QString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("it cannot be written (%1)%2").arg(file.errorString(), intact);
    errno = 0;
    // Qt's own text for a failed write is sometimes only "Unknown error": the
    // system's reason ("No space left on device") is kept as well.
    const auto failure = [&](const QString& what) {
        const QString reason =
            errno ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return QStringLiteral("%1 failed (%2)%3").arg(what, reason, intact);
    };
    if (file.write(bytes) != bytes.size() || !file.flush())
        return failure(QStringLiteral("writing"));
    if (!file.commit())
        return failure(QStringLiteral("finishing the file"));
    return {};
}

void reportWritesPastFileSizeLimit()
{
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}
