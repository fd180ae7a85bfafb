#pragma once

#include <QString>

class QAction;
namespace framework {
class Window;
}

// The action of a menu item in a window's own menu bar, found by the item's name.
QAction* menuAction(framework::Window* window, const QString& itemName);

// Chooses a menu item as a person does: a click on the menu's title in the
// window's menu bar, then a click on the item in the menu that opens.
void choose(framework::Window* window, const QString& itemName);

// Whether the item is enabled in its menu as a person opens it, by a click on
// the menu's title; the menu is closed again.
bool enabledWhenOpened(framework::Window* window, const QString& itemName);
