#pragma once

#include "sessionfile.h"

#include <QFutureWatcher>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

class ModelSet;

// Saves the models after each burst of changes (once the event loop is free
// again), to the one autosave of the data folder that this process holds the
// lock of. A second Tarnex on the same folder says so and saves nothing, and a
// damaged autosave that could not be kept aside is never overwritten. It says
// what went wrong in bringing back or saving the models by its own signal.
class Autosave : public QObject
{
    Q_OBJECT

public:
    // Saves the models to path; they must outlive it (make it their owner's child).
    Autosave(const ModelSet& models, const QString& path, QObject* parent);
    ~Autosave() override;

    // The models changed: they are saved once the event loop is free again.
    void modelsChanged();

    // Why the models saved last time could not be brought back, if they could not.
    QString restoreProblem() const { return restoreProblem_; }
    // What went wrong when the rows were last saved between runs; empty if nothing.
    QString saveProblem() const { return saveProblem_; }
    // Why this process keeps no model between runs (another Tarnex holds the
    // data folder, or it takes no file); empty when it keeps them.
    QString savesNothing() const { return blocked_; }

    // Writes what waits to be saved, after any write in flight: at quit, and on request.
    void finish();

signals:
    // The restore or save problem changed.
    void problemsChanged();

private:
    friend Autosave* restoreSession(ModelSet& models, const QString& path, QObject* parent);
    // The damaged autosave could not be set aside: until it can, nothing is written.
    void keepAsideFirst(const QString& damaged) { damaged_ = damaged; }
    void setRestoreProblem(const QString& problem);
    void save();
    bool keepAside();
    // What a failed write means for the user; nothing when it worked.
    QString failed(const QString& problem) const;
    void announce(const QString& text);

    const ModelSet& models_;
    QString path_;
    QLockFile lock_;
    QString blocked_; // why this process saves nothing
    QString damaged_; // a damaged autosave still to be kept aside
    QString restoreProblem_, saveProblem_;
    QTimer pending_;
    QThreadPool writers_;
    QFutureWatcher<QString> written_;
    bool again_ = false; // changed while a write was running
};

// Brings back the models saved last time and returns the autosave that saves
// them from then on (told by modelsChanged), a child of parent. A damaged
// autosave is kept aside under another name, never overwritten, and the
// autosave's restoreProblem says so (and says so too when it cannot be set
// aside, and then nothing is saved over it). Only one process saves to the
// data folder; another one says why it saves nothing.
Autosave* restoreSession(ModelSet& models, const QString& path, QObject* parent);

// A free name beside the file for keeping a damaged copy aside.
QString keptName(const QString& path);
