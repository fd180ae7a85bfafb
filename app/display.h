#pragma once

// On X11 and Wayland desktops: when the program is started with no display to
// show its windows on, explains so in one line (naming xvfb-run) and returns false.
bool checkDisplayAvailable();
