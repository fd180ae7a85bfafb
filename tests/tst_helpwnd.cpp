/*
 * Drives the help window through the main window's help button and checks how it opens, what it
 * holds and how it reacts to editing. init() makes a new main window before each test function,
 * and openHelp() clicks the button and waits until the help window is active. storedText() reads
 * helpText() directly, where lines end in \r\n; the other tests see the text as the widget's
 * document holds it, with one character per line break, so positions differ between the two.
 */
#include "appmain.h"
#include "helptext.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "menus.h"
#include "windowfixture.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// A cursor's charFormat() describes the character before it, so the cursor goes to position + 1:
// the first letter, at 0, is read from cursor position 1. QTextCursor takes a non-const document,
// hence the const_cast; nothing is changed here.
bool isBold(const QTextDocument* document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(document));
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

class TestHelpWnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    void init() { w = freshMainWindow(); }

    void helpButtonKeepsOneWindow();
    void settings();
    void storedText();
    void onlyTheTitleIsBold();
    void exampleColumnsLineUp();
    void opensAtTheTopWithVerticalScrollbarOnly();
    void tabTypesATab();
    void editsStayWhileOpenAndGoWhenClosed();
    void resizingLeavesTheTextAreaAlone();
    void undoKeepsTheBoldTitle();
    void selectionHiddenWhileInactive();

private:
    // Needs w from init(). If activation does not come in time this gives a warning and still
    // returns the window, leaving the failure to the caller's own checks.
    helpWnd* openHelp()
    {
        click(w->helpBtn());
        helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
        if (!QTest::qWaitForWindowActive(help))
            qWarning("help window did not become active");
        return help;
    }
    ControlWnd* w = nullptr;
};

void TestHelpWnd::helpButtonKeepsOneWindow()
{
    press(w->helpBtn()); // opens on the press, before release
    // Counted before implicitInstance is called, so the one window found comes from the press
    // alone.
    QCOMPARE(windowsOf<helpWnd>(), 1);
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    QVERIFY(help->isVisible());
    release(w->helpBtn());
    QTRY_COMPARE(QApplication::activeWindow(), help);
    QVERIFY(!QApplication::activeModalWidget());

    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    press(w->helpBtn());
    // The release lands on the main window's content and not on the button, so no full click takes
    // place; the existing window must still come forward.
    QTest::mouseRelease(w->content(), Qt::LeftButton, {}, QPoint(300, 350)); // dragged off
    QCOMPARE(windowsOf<helpWnd>(), 1);
    QCOMPARE(framework::implicitInstance<helpWnd>(workspace()), help);
    QTRY_COMPARE(QApplication::activeWindow(), help);
}

void TestHelpWnd::settings()
{
    helpWnd* help = openHelp();
    QCOMPARE(help->windowTitle(), QStringLiteral("Info"));
    QCOMPARE(help->content()->size(), QSize(550, 500));
    QVERIFY(help->minimumSize() != help->maximumSize());
    QVERIFY(!(help->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(help->menuBar());
    QCOMPARE(help->EditField1()->geometry(), QRect(0, 0, 551, 498));
    QVERIFY(!help->EditField1()->isReadOnly());
    // QFontInfo describes the font really in use, so a fallback to a proportional font fails here
    // even if a fixed one was requested.
    QVERIFY(QFontInfo(help->EditField1()->font()).fixedPitch());
}

void TestHelpWnd::storedText()
{
    const QString text = QString::fromStdString(helpText());
    QVERIFY(text.startsWith(QStringLiteral("Tarnex\r\n\r\n")));
    QVERIFY(!text.endsWith(QLatin1Char('\n')));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
    QVERIFY(text.size() > 4000);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QVERIFY(lines.contains(
        QStringLiteral("     Tarnex = BIC + (2 * (1 - entropy) * N) * log (# classes)")));
    QVERIFY(lines.contains(QStringLiteral("1377\t  2\t32,062\t.747\t32,545")));
    QVERIFY(lines.contains(QString(72, QChar('*'))));
    QVERIFY(text.contains(QStringLiteral("32,374.0, 32,545.0, 32,575.8, and 32,618.5")));
    QVERIFY(text.contains(QStringLiteral("The Tarnex authors (2026). Tarnex (Version 1.1) "
                                         "[Computer software]. The Tarnex authors.")));

    // The references stand in alphabetical order.
    const int start = lines.indexOf(QStringLiteral("References"));
    // The list lies between its heading and the first line of 72 asterisks. If the asterisks came
    // first, the loop would gather nothing and the count of 17 would fail.
    const int end = lines.indexOf(QString(72, QChar('*')));
    QStringList references;
    for (int i = start + 1; i < end; ++i) {
        if (!lines[i].isEmpty())
            references << lines[i];
    }
    QCOMPARE(references.size(), 17);
    // Authors in order, an "&" taking no part in it.
    const auto key = [](QString reference) { return reference.remove(QStringLiteral("& ")); };
    // The comparison is strict, so a duplicated entry fails as well.
    for (int i = 1; i < references.size(); ++i)
        QVERIFY2(key(references[i - 1]) < key(references[i]), qPrintable(references[i]));
    // Each is cited in the text above the list, by its authors and year.
    const QString body = lines.mid(0, start).join(QLatin1Char(' '));
    // An entry beginning "Doe, J. (1999)" gives the author Doe and the year 1999. The pattern then
    // accepts both "Doe and Roe (1999)" and "Doe, 1999". The body's lines were joined with spaces,
    // so a citation may run over a line end.
    for (const QString& reference : references) {
        const QString author = reference.section(QLatin1Char(','), 0, 0);
        const QString year = reference.section(QLatin1Char('('), 1, 1).left(4);
        QVERIFY2(body.contains(QRegularExpression(QRegularExpression::escape(author) +
                                                  QStringLiteral("[^()]*\\(?") + year)),
                 qPrintable(reference));
    }
}

void TestHelpWnd::onlyTheTitleIsBold()
{
    const QTextDocument* document = openHelp()->EditField1()->document();
    for (int i = 0; i < 6; ++i)
        QVERIFY(isBold(document, i));
    // The last character is the document's closing paragraph separator. Stopping before it keeps
    // the position + 1 in isBold() within the document.
    for (int i = 6; i < document->characterCount() - 1; ++i)
        QVERIFY2(!isBold(document, i), qPrintable(QString::number(i)));
}

void TestHelpWnd::exampleColumnsLineUp()
{
    framework::TextArea* area = openHelp()->EditField1();
    area->resize(2000, area->height()); // no wrapping inside the table lines
    QTextDocument* document = area->document();
    QList<QList<qreal>> columns;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block.text().count(QLatin1Char('\t')) != 4)
            continue;
        QList<qreal> starts;
        // Index of the cell's first character within the block; each step adds the cell's length
        // and one for the tab. In the row that starts with 1377 and ends with 32,545 the cells
        // begin at 0, 5, 9, 16 and 21.
        int position = 0;
        for (const QString& cell : block.text().split(QLatin1Char('\t'))) {
            const QTextLine line = block.layout()->lineForTextPosition(position);
            starts << line.cursorToX(position);
            position += cell.size() + 1;
        }
        columns << starts;
    }
    QCOMPARE(columns.size(), 5); // the header and four rows
    for (const auto& row : columns)
        QCOMPARE(row, columns.first());
}

void TestHelpWnd::opensAtTheTopWithVerticalScrollbarOnly()
{
    framework::TextArea* area = openHelp()->EditField1();
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->lineWrapMode(), QTextEdit::WidgetWidth);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    // The text must be taller than the viewport, or the value of 0 above would prove nothing.
    QVERIFY(area->verticalScrollBar()->maximum() > 0);
    QCOMPARE(area->textCursor().position(), 0);
}

void TestHelpWnd::tabTypesATab()
{
    framework::TextArea* area = openHelp()->EditField1();
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(QApplication::focusWidget(), area);
    const int at = area->textCursor().position();
    QTest::keyClick(area, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), area);
    QCOMPARE(area->toPlainText().at(at), QLatin1Char('\t'));
}

void TestHelpWnd::editsStayWhileOpenAndGoWhenClosed()
{
    helpWnd* help = openHelp();
    framework::TextArea* area = help->EditField1();
    area->setFocus();
    area->moveCursor(QTextCursor::Start);
    QTest::keyClicks(area, QStringLiteral("my note "));
    QVERIFY(area->toPlainText().startsWith(QStringLiteral("my note Tarnex")));

    click(w->helpBtn());
    QCOMPARE(framework::implicitInstance<helpWnd>(workspace()), help);
    QVERIFY(help->EditField1()->toPlainText().startsWith(QStringLiteral("my note")));

    help->close();
    // Closing ends the window's life as the shared instance, so the next click has to build
    // another one from the stored text.
    helpWnd* fresh = openHelp();
    QVERIFY(fresh != help);
    QVERIFY(fresh->EditField1()->toPlainText().startsWith(QStringLiteral("Tarnex\n")));
}

void TestHelpWnd::resizingLeavesTheTextAreaAlone()
{
    helpWnd* help = openHelp();
    help->resize(900, 800);
    // A resize may take effect later, hence the retry. The bounds 600 and 400 lie on either side
    // of the initial width of 550, so passing them shows that the new size has arrived before the
    // geometry is compared.
    QTRY_VERIFY(help->content()->width() > 600);
    QCOMPARE(help->EditField1()->geometry(), QRect(0, 0, 551, 498));
    help->resize(300, 200);
    QTRY_VERIFY(help->content()->width() < 400);
    QCOMPARE(help->EditField1()->geometry(), QRect(0, 0, 551, 498));
}

void TestHelpWnd::undoKeepsTheBoldTitle()
{
    helpWnd* help = openHelp();
    framework::TextArea* area = help->EditField1();
    area->setFocus();
    // Setting the title in bold must not count as an edit: Undo starts disabled, and sending its
    // key anyway must leave the format in place.
    QVERIFY(!enabledWhenOpened(help, QStringLiteral("EditUndo")));
    QTest::keySequence(area, QKeySequence::Undo);
    QVERIFY(isBold(area->document(), 0));

    // Every user edit undone: the title is still bold, and Undo is off again.
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area, QStringLiteral(" notes"));
    area->moveCursor(QTextCursor::Start);
    // This removes the bold T, so undoing has to restore its format along with the letter.
    QTest::keyClick(area, Qt::Key_Delete);
    QVERIFY(enabledWhenOpened(help, QStringLiteral("EditUndo")));
    while (area->document()->isUndoAvailable())
        QTest::keySequence(area, QKeySequence::Undo);
    QCOMPARE(area->toPlainText().left(6), QStringLiteral("Tarnex"));
    for (int i = 0; i < 6; ++i)
        QVERIFY(isBold(area->document(), i));
    // Positions 6 and 7 are the line breaks after the title, so 8 is the first one beyond them.
    QVERIFY(!isBold(area->document(), 8));
}

void TestHelpWnd::selectionHiddenWhileInactive()
{
    helpWnd* help = openHelp();
    framework::TextArea* area = help->EditField1();
    area->setFocus();
    area->selectAll();
    const QColor highlight = area->palette().color(QPalette::Active, QPalette::Highlight);
    // Searches a picture of the viewport for the exact highlight colour, because the cursor would
    // report a selection whether or not it is painted. Testing every second pixel in both
    // directions is enough to find a filled area.
    const auto showsSelection = [&] {
        const QImage shown = area->viewport()->grab().toImage();
        for (int y = 0; y < shown.height(); y += 2) {
            for (int x = 0; x < shown.width(); x += 2) {
                if (shown.pixelColor(x, y) == highlight)
                    return true;
            }
        }
        return false;
    };
    QVERIFY(showsSelection());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!showsSelection());
    // No new selectAll() here: the selection has to come back by itself, which shows it was hidden
    // and not dropped.
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    QVERIFY(showsSelection());
}

TARNEX_APP_TEST_MAIN(TestHelpWnd)
#include "tst_helpwnd.moc"
