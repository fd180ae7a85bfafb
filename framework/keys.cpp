/*
 * Sorts key presses and turns them into the short strings a key handler gets. TextField::event
 * uses the first two functions to keep modifiers and editing shortcuts from its handler, and
 * passes it keyDownText for other keys.
 */
#include "keys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace framework {

bool isModifierOnly(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool isEditingShortcut(const QKeyEvent& event)
{
    // matches() goes by the platform's bindings, so one command may answer to several key
    // combinations.
    for (const auto key : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                           QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll}) {
        if (event.matches(key))
            return true;
    }
    return false;
}

QString keyDownText(const QKeyEvent& event)
{
    // The key code decides before text() does, since arrows carry no text: Left gives character
    // 28. Shift+Tab arrives as Backtab and gives 9, like Tab.
    switch (event.key()) {
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QString(QChar(13));
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Delete:
        return QString(QChar(127));
    default:
        return event.text();
    }
}

} // namespace framework
