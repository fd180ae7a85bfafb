#pragma once

#include <QFuture>
#include <QString>

class QProgressDialog;
class QWidget;

// How long work off the GUI thread runs before its progress is shown: shorter
// work shows nothing.
constexpr int backgroundMomentMs = 400;

// The progress of work off the GUI thread, modal to `parent`'s window, shown
// once the work has taken more than a moment; steps 0 for work that cannot
// count them. It stays open until it is deleted.
QProgressDialog* backgroundProgress(QWidget* parent, const QString& label, int steps);

// Waits for work running off the GUI thread while the windows stay painted.
// For a moment no input is taken (it waits in the queue); past that a progress
// dialog with Cancel comes up, modal to `parent`'s window. Returns false when
// the user cancelled; the work then finishes on its own, and its result is
// dropped.
bool waitInBackground(QWidget* parent, const QString& label, const QFuture<void>& work);
