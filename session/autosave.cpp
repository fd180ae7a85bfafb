/*
 * Keeps the models in one file between runs, guarded by a lock beside it. restoreSession() creates
 * the Autosave, which tries the lock, then reads the old file into the models or sets a damaged
 * one aside. From then on modelsChanged() starts a timer that calls save(), which writes at once
 * or on a pool thread and reports through announce(). blocked_, damaged_ and again_ decide whether
 * a save may run, must first move a file, or has to be repeated.
 */
#include "autosave.h"

#include "modelset.h"
#include "pooled.h"
#include "savefile.h"
#include "sessionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLockFile>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

namespace {

// Larger sessions are written off the GUI thread; smaller ones take a moment.
constexpr qsizetype writtenAtOnce = 1024 * 1024;

// The system's reason a folder takes no new file: full, read-only, not there.
// A lock file says only that it failed, so a small file is written to find out.
QString whyNoFileIn(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    // A full disk can still let an empty file be created, so bytes are written and flushed to
    // bring out that error.
    if (probe.write(QByteArray(64, ' ')) != 64 || !probe.flush())
        return probe.errorString();
    return QStringLiteral("the lock file could not be written");
}

} // namespace

Autosave::Autosave(const ModelSet& models, const QString& path, QObject* parent)
    : QObject(parent), models_(models), path_(path),
      lock_(QFileInfo(path).absolutePath() + QStringLiteral("/session.lock"))
{
    setObjectName(QStringLiteral("autosave"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    lock_.setStaleLockTime(0); // held while the process lives, whatever its age
    // Zero means no waiting. LockFailedError means another process holds the lock; other failures,
    // such as a read-only folder, reach the last branch.
    if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, name;
        lock_.getLockInfo(&pid, &host, &name);
        blocked_ = QStringLiteral("Another Tarnex (process %1) is open on the same models "
                                  "(%2), and the last to save would win: this one saves "
                                  "nothing. Close both, then start one again; Save as\u2026 "
                                  "keeps what you change here.")
                       .arg(pid)
                       .arg(QDir::toNativeSeparators(path));
    } else if (lock_.isLocked()) {
        removePartialSaves(path); // what a killed save left; only this process saves here
    } else {
        blocked_ = QStringLiteral("The models cannot be kept between runs: the folder %1 takes "
                                  "no new file (%2). Make room there or let Tarnex write to it, "
                                  "then start Tarnex again; until then nothing is saved "
                                  "automatically, and Save as\u2026 keeps what you change here.")
                       .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                            whyNoFileIn(QFileInfo(path).absolutePath()));
    }
    writers_.setMaxThreadCount(1);
    pending_.setSingleShot(true);
    // Fires once the event loop is free, and start() on a running timer restarts it: ten changes
    // in one handler give one save().
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &Autosave::save);
    connect(&written_, &QFutureWatcher<QString>::finished, this,
            [this] { announce(failed(written_.result())); });
    // Quitting right after an edit still saves it.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Autosave::finish);
    if (!blocked_.isEmpty())
        announce(blocked_);
}

// Waits for a running write while lock_ is still held. Changes waiting for the timer are not
// written here; finish() does that.
Autosave::~Autosave()
{
    written_.waitForFinished();
}

void Autosave::modelsChanged()
{
    pending_.start();
}

void Autosave::finish()
{
    // Waiting first keeps two writes to the path from overlapping; again_ then tells whether the
    // models changed during that write.
    written_.waitForFinished();
    if (pending_.isActive() || again_) {
        pending_.stop();
        again_ = false;
        if (blocked_.isEmpty() && (damaged_.isEmpty() || keepAside()))
            writeSession(path_, models_.candidates());
    }
}

void Autosave::setRestoreProblem(const QString& problem)
{
    restoreProblem_ = problem;
    emit problemsChanged();
}

void Autosave::save()
{
    if (!blocked_.isEmpty())
        return announce(blocked_);
    if (!damaged_.isEmpty() && !keepAside())
        return;
    if (written_.isRunning()) {
        // The running write holds older data. When it ends, announce() sees this flag and restarts
        // the timer, so several changes during one write lead to one more save.
        again_ = true;
        return;
    }
    // The autosave is a regular file of the data folder: a link there (left
    // by another program, or dangling) is replaced, never written through.
    if (QFileInfo(path_).isSymLink())
        QFile::remove(path_);
    // Serialised on the calling thread: the pool thread gets only copies of the path and bytes, so
    // the models may change during the write.
    const QByteArray data = sessionData(models_.candidates());
    if (data.size() <= writtenAtOnce)
        return announce(failed(writeSessionData(path_, data)));
    written_.setFuture(framework::runPooled(
        &writers_, [path = path_, data] { return writeSessionData(path, data); }));
}

// On failure damaged_ stays set, so each later save() tries the move again and writes nothing
// until it works. QFile::rename() refuses an existing target, so an earlier kept copy is not
// replaced.
bool Autosave::keepAside()
{
    const QString kept = keptName(path_);
    if (!QFile::rename(path_, kept)) {
        announce(QStringLiteral("The models are not saved: the damaged %1 could not be kept "
                                "aside, and Tarnex never overwrites it. Move it away, or make "
                                "its folder writable.")
                     .arg(QDir::toNativeSeparators(path_)));
        return false;
    }
    damaged_.clear();
    return true;
}

QString Autosave::failed(const QString& problem) const
{
    return problem.isEmpty() ? problem
                             : QStringLiteral("The models could not be saved to %1 (%2).")
                                   .arg(QDir::toNativeSeparators(path_), problem);
}

void Autosave::announce(const QString& text)
{
    // The running write calls back here when it ends, and its outcome is then reported.
    if (written_.isRunning())
        return;
    if (text != saveProblem_) {
        saveProblem_ = text;
        emit problemsChanged();
    }
    if (again_) {
        again_ = false;
        pending_.start();
    }
}

QString keptName(const QString& path)
{
    QString kept = path + QStringLiteral(".damaged");
    // For session.json this tries session.json.damaged, then session.json.damaged-2,
    // session.json.damaged-3 and so on.
    for (int i = 2; QFile::exists(kept); ++i)
        kept = path + QStringLiteral(".damaged-%1").arg(i);
    return kept;
}

Autosave* restoreSession(ModelSet& models, const QString& path, QObject* parent)
{
    auto* autosave = new Autosave(models, path, parent);
    // QFile::exists() follows links, so a dangling link counts as missing; the second test sends
    // it on to readSession().
    if (!QFile::exists(path) && !QFileInfo(path).isSymLink())
        return autosave;
    const SessionContents saved = readSession(path);
    if (saved.problem.isEmpty()) {
        // The new autosave is not connected to the models here, so restoring starts no save; the
        // caller passes later changes to modelsChanged().
        models.replaceAll(saved.candidates);
        return autosave;
    }
    const QString kept = keptName(path);
    if (QFile::rename(path, kept)) {
        autosave->setRestoreProblem(
            QStringLiteral("The models of the last session could not be brought back: %1 "
                           "The file was kept as %2.")
                .arg(saved.problem, QDir::toNativeSeparators(kept)));
        return autosave;
    }
    // Said as it is, and the file is left alone until it can be set aside.
    autosave->keepAsideFirst(path);
    autosave->setRestoreProblem(
        QStringLiteral("The models of the last session could not be brought back: %1 The file "
                       "could not be kept aside either, so it is left as it is, and no model is "
                       "saved over it.")
            .arg(saved.problem));
    return autosave;
}
