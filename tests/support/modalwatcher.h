#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QWidget;

// Watches for modal message boxes while it lives: records each box's text and
// which widget of the observed window had the focus while the box was up, then
// closes the box with a real click on its OK button.
class ModalWatcher : public QObject
{
public:
    explicit ModalWatcher(QWidget* observedWindow = nullptr);

    QStringList texts;
    QList<QPointer<QWidget>> focusWhileShown;

private:
    void poll();

    QPointer<QWidget> observed_;
    QTimer timer_;
};
