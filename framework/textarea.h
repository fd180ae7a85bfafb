#pragma once

#include <QTextEdit>

#include <functional>

namespace framework {

// A multi-line styled text area. Its text is given with CR LF line breaks, as
// stored; the Tab key types a tab, and tab stops fall every eight characters.
class TextArea : public QTextEdit
{
    Q_OBJECT

public:
    explicit TextArea(QWidget* parent);

    void setValue(const QString& text);
    // Sets or clears bold on a range of characters (start, length), outside the
    // undo history, which it clears: for styling the text before the user edits it.
    void setBold(int start, int length, bool bold);
    // The monospaced font of that family, or the platform's fixed-pitch font.
    void setMonospacedFont(const QString& family, int pointSize);
};

} // namespace framework
