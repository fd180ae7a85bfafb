#include "system.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace framework {

namespace {
int beeps = 0;
}

void Beep()
{
    ++beeps;
    QApplication::beep();
}

int beepCount()
{
    return beeps;
}

void MsgBox(const QString& text)
{
    MsgBox(text, QApplication::activeWindow());
}

void MsgBox(const QString& text, QWidget* window)
{
    const QPointer<QWidget> owner = window;
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Not every window system hands the activation back by itself, and the
    // caller goes on to put the keyboard focus into that window.
    if (owner)
        owner->activateWindow();
}

void Quit(int exitCode)
{
    QCoreApplication::exit(exitCode);
}

} // namespace framework
