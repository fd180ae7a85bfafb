#include "display.h"

#include <cstdio>
#include <cstdlib>

bool checkDisplayAvailable()
{
#if defined(__unix__) && !defined(__APPLE__)
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    // An explicitly chosen platform (offscreen, eglfs, ...) needs no window system.
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    std::fprintf(stderr, "Tarnex needs a graphical display, and none was found (DISPLAY is not "
                         "set); to run it without one, start it under xvfb-run.\n");
    return false;
#else
    return true;
#endif
}
