#include "backgroundwait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>

namespace {

constexpr int momentMs = 400;

} // namespace

bool waitInBackground(QWidget* parent, const QString& label, const QFuture<void>& work)
{
    if (work.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(work);

    // The first moment: painting and timers go on, clicks and keys wait.
    QTimer moment;
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(momentMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (work.isFinished())
        return true;

    QProgressDialog progress(label, QStringLiteral("Cancel"), 0, 0, parent);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Cancel, Escape and closing the dialog all end the wait.
    bool cancelled = false;
    const auto cancel = [&] {
        cancelled = true;
        loop.quit();
    };
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(&progress, &QDialog::rejected, &loop, cancel);
    progress.show();
    loop.exec();
    return !cancelled && work.isFinished();
}
