#pragma once

#include <QPointer>
#include <QUndoCommand>

#include <functional>

// An edit of the models as one undoable step, holding only what it changes
// (the rows it inserts or removes, the two it swaps, the labels it renames,
// a cell's text before and after) as two functions: one that makes the edit
// on the table as it then is, one that takes it back. Once the table is gone
// neither does anything.
class EditCommand : public QUndoCommand
{
public:
    using Edit = std::function<void()>;
    EditCommand(QObject* table, const QString& text, Edit redo, Edit undo);
    void redo() override;
    void undo() override;

private:
    QPointer<QObject> table_;
    Edit redo_, undo_;
};
