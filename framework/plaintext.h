#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Text that comes from a file or the user (a label, a file name, a cell) is
// shown as it stands: never read as markup, which could draw fake lines or
// load a local file into the window.
namespace framework {

// A tooltip that shows the text as it stands, line breaks kept; empty stays
// empty (no tooltip). Qt takes a tooltip for rich text on a guess; this one
// is rich text whose every character is escaped.
QString plainToolTip(const QString& text);

// QInputDialog's questions with their label as plain text; ok says whether
// the user answered.
QString askItem(QWidget* parent, const QString& title, const QString& label,
                const QStringList& items, bool* ok);
QString askText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                bool* ok);

} // namespace framework
