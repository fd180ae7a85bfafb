/*
 * Each function fetches the implicit instance of its window class and calls Show() on it, so
 * callers need no window header.
 */
#include "showwindow.h"

#include "aboutwnd.h"
#include "controlwnd.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "modelswnd.h"

void showMainWindow()
{
    framework::implicitInstance<ControlWnd>()->Show();
}

void showModelsWindow()
{
    framework::implicitInstance<ModelsWnd>()->Show();
}

void showHelpWindow()
{
    framework::implicitInstance<helpWnd>()->Show();
}

void showAboutWindow()
{
    framework::implicitInstance<AboutWnd>()->Show();
}
