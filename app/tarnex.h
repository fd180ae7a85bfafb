#pragma once

#include "application.h"

// The application object: nothing beyond the framework's application. Its version
// data and menu bar are set during start-up.
class Tarnex : public framework::Application
{
public:
    Tarnex(int& argc, char** argv) : framework::Application(argc, argv) {}
};
