#pragma once

#include <QString>

namespace framework {

// The system beep. Every beep of the program goes through here, so it can be counted.
void Beep();
int beepCount();

// A modal message box with the text and one OK button; returns when it is closed.
void MsgBox(const QString& text);

// Ends the event loop; exec() then returns the exit code.
void Quit(int exitCode);

} // namespace framework
