#include "modelscommands.h"

#include "modelstable.h"

RowsCommand::RowsCommand(ModelsTable* table, const QString& text, Edit redo, Edit undo)
    : QUndoCommand(text), table_(table), redo_(std::move(redo)), undo_(std::move(undo))
{
}

void RowsCommand::redo()
{
    if (table_)
        redo_(*table_);
}

void RowsCommand::undo()
{
    if (table_)
        undo_(*table_);
}

CellCommand::CellCommand(ModelsTable* table, int row, int column, QString before, QString after)
    : QUndoCommand(QStringLiteral("Edit %1").arg(ModelsTable::columnName(column))), table_(table),
      row_(row), column_(column), before_(std::move(before)), after_(std::move(after))
{
}

void CellCommand::redo()
{
    if (table_)
        table_->setCell(row_, column_, after_);
}

void CellCommand::undo()
{
    if (table_)
        table_->setCell(row_, column_, before_);
}
