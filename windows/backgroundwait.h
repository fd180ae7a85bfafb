#pragma once

#include <QFuture>
#include <QString>

class QWidget;

// Waits for work running off the GUI thread while the windows stay painted.
// For a moment no input is taken (it waits in the queue); past that a progress
// dialog with Cancel comes up, modal to `parent`'s window. Returns false when
// the user cancelled; the work then finishes on its own, and its result is
// dropped.
bool waitInBackground(QWidget* parent, const QString& label, const QFuture<void>& work);
