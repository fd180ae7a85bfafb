/*
 * Shows given text literally in tooltips and input dialogs. askItem and askText each prepare a
 * dialog for their kind of input, then leave the texts, the modal run and the result to ask.
 */
#include "plaintext.h"

#include <QInputDialog>
#include <QLabel>

namespace framework {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

namespace {

QString ask(QInputDialog& dialog, const QString& title, const QString& label, bool* ok)
{
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    // QInputDialog has no accessor for its label, so it is looked up among the children, before
    // exec can show it as markup.
    for (QLabel* shown : dialog.findChildren<QLabel*>())
        shown->setTextFormat(Qt::PlainText);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // A cancelled dialog returns an empty string, which only ok tells apart from an empty answer.
    if (ok)
        *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}

} // namespace

QString askItem(QWidget* parent, const QString& title, const QString& label,
                const QStringList& items, bool* ok)
{
    QInputDialog dialog(parent);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    return ask(dialog, title, label, ok);
}

QString askText(QWidget* parent, const QString& title, const QString& label, const QString& text,
                bool* ok)
{
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(text);
    return ask(dialog, title, label, ok);
}

} // namespace framework
