#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// On X11 and Wayland desktops: when the program is started with no display to
// show its windows on, explains so in one line (naming xvfb-run) and returns false.
bool checkDisplayAvailable();

// While it lives, a failure to start Qt's window-system platform (a display that
// cannot be reached, a platform plugin that cannot be loaded) ends the process
// with exit code 1 and one line of Tarnex's own, instead of Qt's abort. Qt's
// other messages of that time are held and passed on when it ends.
class PlatformStartGuard
{
public:
    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
