/*
 * Checks a QPointer, which Qt clears when the table is destroyed, before running either stored
 * function.
 */
#include "modelscommands.h"

EditCommand::EditCommand(QObject* table, const QString& text, Edit redo, Edit undo)
    : QUndoCommand(text), table_(table), redo_(std::move(redo)), undo_(std::move(undo))
{
}

void EditCommand::redo()
{
    if (table_)
        redo_();
}

void EditCommand::undo()
{
    if (table_)
        undo_();
}
