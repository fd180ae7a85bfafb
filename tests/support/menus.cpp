/*
 * Drives a window's menus with real mouse clicks, finding the menu by looking for the one that
 * lists the wanted action.
 */
#include "menus.h"

#include "window.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

QAction* menuAction(framework::Window* window, const QString& itemName)
{
    return window->menuBar()->findChild<QAction*>(itemName);
}

void choose(framework::Window* window, const QString& itemName)
{
    QAction* action = menuAction(window, itemName);
    // On failure the QtTest macros here return from choose alone; the calling test goes on,
    // already marked as failed.
    QVERIFY2(action, qPrintable(itemName));
    QMenuBar* bar = window->menuBar();
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        if (!menu->actions().contains(action))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        if (menu->isVisible()) // a disabled item leaves the menu open
            menu->close();
        return;
    }
    QFAIL("item in no menu");
}

bool enabledWhenOpened(framework::Window* window, const QString& itemName)
{
    QAction* action = menuAction(window, itemName);
    QMenuBar* bar = window->menuBar();
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        if (!action || !menu->actions().contains(action))
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        // QTRY_VERIFY would return without a value, which a bool function cannot do, so a menu
        // that never opens counts as not enabled.
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return false;
        // Read while the menu is still open, so the answer is the state a person sees.
        const bool enabled = action->isEnabled();
        menu->close();
        return enabled;
    }
    return false;
}
