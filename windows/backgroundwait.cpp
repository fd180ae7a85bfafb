/*
 * Keeps the GUI alive while a future runs, in two passes of one local event loop. The first pass
 * lasts at most backgroundMomentMs and shows nothing; the second runs under a progress dialog
 * until the work ends or the user cancels.
 */
#include "backgroundwait.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>

#include <memory>

QProgressDialog* backgroundProgress(QWidget* parent, const QString& label, int steps)
{
    auto* progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, steps, parent);
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(backgroundMomentMs);
    // With reset and close both off, reaching the last step does not hide the dialog.
    progress->setAutoReset(false);
    progress->setAutoClose(false);
    return progress;
}

bool waitInBackground(QWidget* parent, const QString& label, const QFuture<void>& work)
{
    if (work.isFinished())
        return true;
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    // Set only after the connection, so a future that finishes right now still ends the loop.
    watcher.setFuture(work);

    // The first moment: painting and timers go on, clicks and keys wait.
    QTimer moment;
    // A repeating timer would also quit the second pass.
    moment.setSingleShot(true);
    QObject::connect(&moment, &QTimer::timeout, &loop, &QEventLoop::quit);
    moment.start(backgroundMomentMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (work.isFinished())
        return true;

    // The moment has passed: shown at once.
    const std::unique_ptr<QProgressDialog> progress(backgroundProgress(parent, label, 0));
    progress->setMinimumDuration(0);
    // Cancel, Escape and closing the dialog all end the wait.
    bool cancelled = false;
    const auto cancel = [&] {
        cancelled = true;
        loop.quit();
    };
    QObject::connect(progress.get(), &QProgressDialog::canceled, &loop, cancel);
    QObject::connect(progress.get(), &QDialog::rejected, &loop, cancel);
    progress->show();
    loop.exec();
    // A cancel wins even if the work has finished meanwhile.
    return !cancelled && work.isFinished();
}
