#pragma once

#include "controlwnd.h"
#include "workspace.h"

#include <QApplication>
#include <QString>

class QWidget;

// Points the picture lookup at the source tree's resources (or another folder).
void useResources(const QString& folder = QStringLiteral(TARNEX_SOURCE_RESOURCES));

// The workspace the test's windows share, made as the program's start makes
// its own: its models are kept in the test's data folder.
Workspace& workspace();

// Removes every window of the program, without asking it to quit.
void removeAllWindows();

// Removes every window and builds a fresh main window, active and focused.
ControlWnd* freshMainWindow();

// Presses the left mouse button on a widget and, unless told to hold it, releases it.
void press(QWidget* widget);
void release(QWidget* widget);
void click(QWidget* widget);

// Types text into a field as real key presses.
void type(QWidget* field, const QString& text);

// Types the four inputs; the classes field first, since each key there empties
// the BIC and entropy fields.
void fill(ControlWnd* w, const QString& n, const QString& k, const QString& bic,
          const QString& entropy);

// Number of top-level windows of a class that are not discarded.
template <class W> int windowsOf()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<W*>(widget);
        if (window && !window->isDiscarded())
            ++count;
    }
    return count;
}
