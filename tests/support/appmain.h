#pragma once

#include "startup.h"

#include <QTemporaryDir>
#include <QTest>

#include <vector>

// A test program that runs inside the real application object, with its version
// data and menu bar. The application also gets a few stray command-line
// arguments, Qt's own options among them, which it must ignore; QtTest gets the
// original ones.
#define TARNEX_APP_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        /* Settings and saved models go to a folder of the test's own. */                          \
        const QTemporaryDir home;                                                                  \
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());         \
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());             \
        std::vector<char*> appArgs(argv, argv + argc);                                             \
        char document[] = "some-document.txt";                                                     \
        char option[] = "--unknown-option";                                                        \
        char reverse[] = "-reverse";                                                               \
        char styleOption[] = "-stylesheet";                                                        \
        char styleFile[] = TARNEX_SOURCE_RESOURCES "/../tests/support/stray.qss";                  \
        for (char* arg : {document, option, reverse, styleOption, styleFile})                      \
            appArgs.push_back(arg);                                                                \
        appArgs.push_back(nullptr);                                                                \
        int appArgc = int(appArgs.size()) - 1;                                                     \
        const auto app = _EarlyStartup(appArgc, appArgs.data());                                   \
        TestObject test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
