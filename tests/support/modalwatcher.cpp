/*
 * Polls every 5 ms from a timer, which goes on firing inside a modal box's own event loop while
 * the code that opened it waits.
 */
#include "modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

ModalWatcher::ModalWatcher(QWidget* observedWindow) : observed_(observedWindow)
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start();
}

void ModalWatcher::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Text and focus are recorded first, since the click closes the box.
    texts << box->text();
    focusWhileShown << (observed_ ? observed_->focusWidget() : nullptr);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}
