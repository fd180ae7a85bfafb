#pragma once

#include "startup.h"

#include <QTest>

#include <vector>

// A test program that runs inside the real application object, with its version
// data and menu bar. The application also gets a few stray command-line
// arguments, which it must ignore; QtTest gets the original ones.
#define TARNEX_APP_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        std::vector<char*> appArgs(argv, argv + argc);                                             \
        char document[] = "some-document.txt";                                                     \
        char option[] = "--unknown-option";                                                        \
        appArgs.push_back(document);                                                               \
        appArgs.push_back(option);                                                                 \
        appArgs.push_back(nullptr);                                                                \
        int appArgc = argc + 2;                                                                    \
        const auto app = _EarlyStartup(appArgc, appArgs.data());                                   \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
