#pragma once

#include <QString>

class QKeyEvent;

namespace framework {

// A modifier pressed alone (Shift, Ctrl, ...) is no key of its own.
bool isModifierOnly(const QKeyEvent& event);

// Keys that run the standard editing commands (undo, redo, cut, copy, paste, select
// all). They belong to the Edit menu and never reach a KeyDown handler.
bool isEditingShortcut(const QKeyEvent& event);

// The key as KeyDown handlers see it: printable keys as their character, the
// editing keys as control codes (8 Backspace, 9 Tab, 13 Return, 28-31 the
// arrows, 127 Delete), other keys as the text the platform gives, often empty.
QString keyDownText(const QKeyEvent& event);

} // namespace framework
