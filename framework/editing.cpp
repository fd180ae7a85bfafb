/*
 * Maps six menu item names onto the undo, clipboard, delete and select-all calls of a QLineEdit or
 * QTextEdit. The availability check and the run both wrap the given widget in a TextControl, which
 * finds out by cast which kind it is. For another widget, or null, the check answers false and the
 * run does nothing. The run does not ask for availability first, so it keeps its own guards for
 * paste and clear.
 */
#include "editing.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTextEdit>

namespace framework {

namespace {

// One interface over the two kinds of text control.
struct TextControl
{
    QLineEdit* line = nullptr;
    QTextEdit* area = nullptr;

    // At most one pointer is set, as no widget is both kinds; a null widget leaves both null.
    explicit TextControl(QWidget* widget)
        : line(qobject_cast<QLineEdit*>(widget)), area(qobject_cast<QTextEdit*>(widget))
    {
    }
    bool exists() const { return line || area; }
    // This and the queries below need exists() to be true: without a line edit they go straight to
    // area.
    bool readOnly() const { return line ? line->isReadOnly() : area->isReadOnly(); }
    bool hasSelection() const
    {
        return line ? line->hasSelectedText() : area->textCursor().hasSelection();
    }
    bool canUndo() const
    {
        return line ? line->isUndoAvailable() : area->document()->isUndoAvailable();
    }
};

} // namespace

bool isEditingCommand(const QString& itemName)
{
    static const QStringList names{"EditUndo",  "EditCut",   "EditCopy",
                                   "EditPaste", "EditClear", "EditSelectAll"};
    return names.contains(itemName);
}

bool editingCommandAvailable(const QString& itemName, QWidget* focus)
{
    const TextControl text(focus);
    if (!text.exists())
        return false;
    if (itemName == QLatin1String("EditUndo"))
        return !text.readOnly() && text.canUndo();
    if (itemName == QLatin1String("EditCut") || itemName == QLatin1String("EditClear"))
        return !text.readOnly() && text.hasSelection();
    if (itemName == QLatin1String("EditCopy"))
        return text.hasSelection();
    if (itemName == QLatin1String("EditPaste"))
        return !text.readOnly() && !QApplication::clipboard()->text().isEmpty();
    // Select all is open to any text control, even an empty or read-only one; an unknown name
    // gives false.
    return itemName == QLatin1String("EditSelectAll");
}

void runEditingCommand(const QString& itemName, QWidget* focus)
{
    const TextControl text(focus);
    if (!text.exists())
        return;
    if (itemName == QLatin1String("EditUndo")) {
        text.line ? text.line->undo() : text.area->undo();
    } else if (itemName == QLatin1String("EditCut")) {
        text.line ? text.line->cut() : text.area->cut();
    } else if (itemName == QLatin1String("EditCopy")) {
        text.line ? text.line->copy() : text.area->copy();
    } else if (itemName == QLatin1String("EditPaste")) {
        // Pasting no text would still delete the selection.
        if (!QApplication::clipboard()->text().isEmpty())
            text.line ? text.line->paste() : text.area->paste();
    } else if (itemName == QLatin1String("EditClear")) {
        // Without a selection, del() would delete the character after the cursor.
        // removeSelectedText() does nothing then, so the text area needs no such check.
        if (text.line && text.line->hasSelectedText())
            text.line->del();
        else if (text.area)
            text.area->textCursor().removeSelectedText();
    } else if (itemName == QLatin1String("EditSelectAll")) {
        text.line ? text.line->selectAll() : text.area->selectAll();
    }
}

} // namespace framework
