#pragma once

#include "menu.h"

// The one menu bar of the application, shown by the main and the help window:
// File (Exit, About), Edit (the standard editing commands) and Window (Control,
// Info). Commands are dispatched by item name to the window in front.
class MenuBar1 : public framework::MenuBar
{
public:
    MenuBar1();

    // The shared instance, built on the first request and kept for the process.
    static MenuBar1* instance();

private:
    void Untitled0();
    void Untitled1();
    void Untitled2();
};
