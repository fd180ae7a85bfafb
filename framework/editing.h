#pragma once

#include <QString>

class QWidget;

namespace framework {

// The standard editing commands, known by the names of their menu items
// (EditUndo, EditCut, EditCopy, EditPaste, EditClear, EditSelectAll) and carried
// out by the focused text control on its own text.
bool isEditingCommand(const QString& itemName);
// Whether the command can act on this widget now (a text control, with a
// selection for cut, copy and delete, with clipboard text for paste).
bool editingCommandAvailable(const QString& itemName, QWidget* focus);
void runEditingCommand(const QString& itemName, QWidget* focus);

} // namespace framework
