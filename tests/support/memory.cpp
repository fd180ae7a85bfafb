/*
 * Takes the process's memory figures from the text of /proc/self/status.
 */
#include "memory.h"

#include <QFile>
#include <QRegularExpression>

namespace {
qint64 statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption);
    // A field that is not in the text leaves the capture empty, which converts to 0.
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}
} // namespace

qint64 residentKb()
{
    return statusField("VmRSS");
}

qint64 peakResidentKb()
{
    return statusField("VmHWM");
}
