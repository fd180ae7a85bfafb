#pragma once

#include <QPointer>
#include <QUndoCommand>

#include <functional>

class ModelsTable;

// An edit of the rows as one undoable step, holding only what it changes: the
// rows it inserts or removes, the two it swaps, the labels it renames. Undo
// and redo apply it to the table as it then is.
class RowsCommand : public QUndoCommand
{
public:
    using Edit = std::function<void(ModelsTable&)>;
    RowsCommand(ModelsTable* table, const QString& text, Edit redo, Edit undo);
    void redo() override;
    void undo() override;

private:
    QPointer<ModelsTable> table_;
    Edit redo_, undo_;
};

// One cell typed over.
class CellCommand : public QUndoCommand
{
public:
    CellCommand(ModelsTable* table, int row, int column, QString before, QString after);
    void redo() override;
    void undo() override;

private:
    QPointer<ModelsTable> table_;
    int row_, column_;
    QString before_, after_;
};
