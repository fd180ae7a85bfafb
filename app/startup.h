#pragma once

#include "tarnex.h"

class AboutWnd;
class Workspace;

#include <memory>

// Creates the application object with its version data and menu bar; high-DPI
// support is declared first. Of the command line only the program's name is used.
std::unique_ptr<Tarnex> _EarlyStartup(int argc, char** argv);

// Opens the first window of the workspace, the About window (which later shows
// the main window).
AboutWnd* _LateStartup(Workspace& workspace);

// Points the picture lookup at the folders where the program's files are found
// relative to the executable.
void useInstalledResources();

// The whole run: start-up, the event loop, and the last word on an error that
// nothing else handled. Returns the process's exit code.
int _Main(int argc, char** argv);
