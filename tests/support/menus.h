#pragma once

#include <QString>

class QAction;
class QMainWindow;

// The action of a menu item in a window's own menu bar, found by the item's name.
QAction* menuAction(QMainWindow* window, const QString& itemName);

// Chooses a menu item as a person does: a click on the menu's title in the
// window's menu bar, then a click on the item in the menu that opens.
void choose(QMainWindow* window, const QString& itemName);

// Whether the item is enabled in its menu as a person opens it, by a click on
// the menu's title; the menu is closed again.
bool enabledWhenOpened(QMainWindow* window, const QString& itemName);
