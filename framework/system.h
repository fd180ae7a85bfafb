#pragma once

#include <QString>

class QWidget;

namespace framework {

// The system beep. Every beep of the program goes through here, so it can be counted.
void Beep();
int beepCount();

// A modal message box with the text and one OK button; returns when it is closed.
// It belongs to the active window, which is active again once it is closed.
void MsgBox(const QString& text);
// The same, belonging to the given window: for a message that ends work of
// that window's while another window (a progress dialog) had the activation.
void MsgBox(const QString& text, QWidget* window);

// Ends the event loop; exec() then returns the exit code.
void Quit(int exitCode);

} // namespace framework
