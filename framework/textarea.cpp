/*
 * Configures a wrapping text editor that takes plain text from the user and styling from the
 * program. setValue replaces the whole text, so setBold, whose positions refer to the loaded text,
 * has to come after it.
 */
#include "textarea.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextCursor>

namespace framework {

TextArea::TextArea(QWidget* parent) : QTextEdit(parent)
{
    setTabChangesFocus(false);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // HideSelection: no selection is drawn while the window is inactive.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);
}

void TextArea::setValue(const QString& text)
{
    QString lines = text;
    // Each line break becomes one character, and setBold counts it so: in "ab", CR LF, "cd" the c
    // is at position 3, not 4.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setPlainText(lines);
    moveCursor(QTextCursor::Start);
}

void TextArea::setBold(int start, int length, bool bold)
{
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // The program's styling is no edit of the user's: Undo must not take it back.
    const bool undoable = document()->isUndoRedoEnabled();
    // The earlier setting is put back below, so an area that had undo switched off keeps it off.
    document()->setUndoRedoEnabled(false);
    cursor.mergeCharFormat(format);
    document()->setUndoRedoEnabled(undoable);
}

void TextArea::setMonospacedFont(const QString& family, int pointSize)
{
    QFont font(family, pointSize);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFontInfo describes the font really matched, so a missing family replaced by a proportional
    // one is noticed here.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSize(pointSize);
    }
    setFont(font);
    document()->setDefaultFont(font);
    // The distance is in pixels and tied to this font: a space 7.5 wide gives stops every 60.
    setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
}

} // namespace framework
