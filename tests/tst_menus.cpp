/*
 * Drives the shared menu bar from the main, help and models windows and checks its entries, their
 * enabled state and their effect on windows, fields and the clipboard. init() supplies a main
 * window for each test, and the tests reach the other windows through implicitInstance. Focus and
 * the active window decide where a command goes, so tests set them before choosing an item. The
 * clipboard and the beep counter are shared by the whole process: tests that depend on them fill
 * or clear the one and take a starting count of the other.
 */
#include "aboutwnd.h"
#include "appmain.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "menus.h"
#include "modelswnd.h"
#include "system.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

class TestMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    // Qt Test calls this before each test function and again for each data row, so w is replaced
    // every time and a pointer into an earlier window must not be kept.
    void init() { w = freshMainWindow(); }

    void menuTreeMatchesTheTable_data();
    void menuTreeMatchesTheTable();
    void itemAccessorsFindTheirItems();
    void infoShowsOneHelpWindow();
    void controlSwitchesToTheMainWindow();
    void aboutShowsTheHiddenSplash();
    void editingCommandsByMouse();
    void editingShortcutsPassNoFilter();
    void pasteByMenuRefusesAnOverlongText();
    void editingCommandsInTheHelpText();
    void editMenuReachedByKeyboard();
    void modelsShortcutClashesWithNothing();

private:
    ControlWnd* w = nullptr;
};

void TestMenus::menuTreeMatchesTheTable_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "main";
    QTest::newRow("help window") << "help";
    QTest::newRow("models window") << "models";
}

// Flattens the menu bar into one string per menu and per item and compares the whole lists, so a
// moved, missing or extra entry fails just as a changed text does. All three data rows share one
// expected list.
void TestMenus::menuTreeMatchesTheTable()
{
    QFETCH(QString, window);
    framework::Window* shown = w;
    if (window == QLatin1String("help"))
        shown = framework::implicitInstance<helpWnd>(workspace());
    if (window == QLatin1String("models"))
        shown = framework::implicitInstance<ModelsWnd>(workspace());

    // Name, text, shortcut, role; separators as "-".
    const QStringList expected{
        "FileMenu|&File",
        "  FileQuit|E&xit||quit",
        "  AboutItem|About Title||prefs",
        "EditMenu|&Edit",
        "  EditUndo|&Undo|Ctrl+Z|",
        "  UntitledMenu1|-",
        "  EditCut|Cu&t|Ctrl+X|",
        "  EditCopy|&Copy|Ctrl+C|",
        "  EditPaste|&Paste|Ctrl+V|",
        "  EditClear|&Delete||",
        "  UntitledMenu0|-",
        "  EditSelectAll|Select &All|Ctrl+A|",
        "InfoMenu|Window",
        "  ControlItem|Control||",
        "  InfoItem|Info||",
        "  ModelsItem|Models|Ctrl+Shift+M|",
    };
    QStringList actual;
    for (QAction* menuAction : shown->menuBar()->actions()) {
        actual << menuAction->objectName() + "|" + menuAction->text();
        // Every top-level action must carry a submenu, since menu() is null for a plain action.
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->isSeparator()) {
                actual << "  " + item->objectName() + "|-";
                continue;
            }
            // Any role other than these two gives an empty last column, as in "InfoItem|Info||",
            // where the shortcut is empty too.
            const QString role = item->menuRole() == QAction::QuitRole          ? "quit"
                                 : item->menuRole() == QAction::PreferencesRole ? "prefs"
                                                                                : "";
            // PortableText spells shortcuts alike on every platform; native text would use symbols
            // on macOS and not match "Ctrl+Z".
            actual << "  " + item->objectName() + "|" + item->text() + "|" +
                          item->shortcut().toString(QKeySequence::PortableText) + "|" + role;
        }
    }
    QCOMPARE(actual, expected);
}

void TestMenus::modelsShortcutClashesWithNothing()
{
    const QKeySequence models(QStringLiteral("Ctrl+Shift+M"));
    QStringList shortcuts;
    // findChildren searches recursively and so reaches the items inside the menus; the bar's own
    // actions() would give only the top-level entries.
    for (QAction* action : w->menuBar()->findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty())
            shortcuts << action->shortcut().toString();
    }
    QCOMPARE(shortcuts.count(models.toString()), 1);
    // The set drops duplicates, so equal sizes mean that no two items share a shortcut.
    QCOMPARE(QSet<QString>(shortcuts.begin(), shortcuts.end()).size(), shortcuts.size());
    // No standard key of the platform (Undo, Find, Minimise, ...) is bound to it.
    for (int key = QKeySequence::HelpContents; key <= QKeySequence::Cancel; ++key)
        QVERIFY(!QKeySequence::keyBindings(QKeySequence::StandardKey(key)).contains(models));
}

void TestMenus::itemAccessorsFindTheirItems()
{
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    QVERIFY(w->FileQuit());
    QVERIFY(w->AboutItem());
    QCOMPARE(w->EditClear()->Text, QStringLiteral("&Delete"));
    QCOMPARE(w->EditClear()->CommandKey, QString());
    QCOMPARE(help->InfoItem(), w->InfoItem()); // one shared menu bar
    QCOMPARE(help->UntitledMenu0()->Text, QStringLiteral("-"));
    QCOMPARE(w->menuTree(), framework::Application::instance()->menuBar());
}

void TestMenus::infoShowsOneHelpWindow()
{
    choose(w, QStringLiteral("InfoItem"));
    QCOMPARE(windowsOf<helpWnd>(), 1);
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    // Activation goes through the window system and may arrive late, hence the retrying
    // comparison.
    QTRY_COMPARE(QApplication::activeWindow(), help);

    // The second Info has to start from the main window, because the help window has no handler
    // for it.
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    choose(w, QStringLiteral("InfoItem"));
    QCOMPARE(windowsOf<helpWnd>(), 1);
    QTRY_COMPARE(QApplication::activeWindow(), help);

    help->close();
    choose(w, QStringLiteral("InfoItem"));
    QCOMPARE(windowsOf<helpWnd>(), 1);
    // A closed help window is not brought back: Info has to make a new instance.
    QVERIFY(framework::implicitInstance<helpWnd>(workspace()) != help);
}

void TestMenus::controlSwitchesToTheMainWindow()
{
    // In the main window, which is already in front, Control does nothing.
    choose(w, QStringLiteral("ControlItem"));
    QVERIFY(!menuAction(w, QStringLiteral("ControlItem"))->isEnabled());
    QCOMPARE(windowsOf<helpWnd>(), 0);
    // Nothing should have changed here, so this compares at once instead of waiting.
    QCOMPARE(QApplication::activeWindow(), w);

    choose(w, QStringLiteral("InfoItem"));
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    QTRY_COMPARE(QApplication::activeWindow(), help);
    choose(help, QStringLiteral("ControlItem"));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QCOMPARE(windowsOf<ControlWnd>(), 1);
}

void TestMenus::aboutShowsTheHiddenSplash()
{
    AboutWnd* about = framework::implicitInstance<AboutWnd>(workspace());
    // Escape must only hide the window, not destroy it, as the same pointer is used again below.
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(!about->isVisible());

    choose(w, QStringLiteral("AboutItem"));
    QVERIFY(about->isVisible());
    QCOMPARE(framework::implicitInstance<AboutWnd>(workspace()), about);
    QCOMPARE(windowsOf<AboutWnd>(), 1);
}

// Each step builds on the state left by the one before: copy needs the selection, undo restores
// what Delete removed, and paste needs the field emptied by Cut to give exactly the pasted text.
void TestMenus::editingCommandsByMouse()
{
    type(w->bicFld(), QStringLiteral("32062"));
    w->bicFld()->setFocus();
    // Without this, text left from earlier could satisfy the Copy check.
    QApplication::clipboard()->clear();

    choose(w, QStringLiteral("EditSelectAll"));
    QCOMPARE(w->bicFld()->selectedText(), QStringLiteral("32062"));
    choose(w, QStringLiteral("EditCopy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("32062"));
    choose(w, QStringLiteral("EditClear"));
    QCOMPARE(w->bicFld()->text(), QString());
    choose(w, QStringLiteral("EditUndo"));
    QCOMPARE(w->bicFld()->text(), QStringLiteral("32062"));
    choose(w, QStringLiteral("EditSelectAll"));
    choose(w, QStringLiteral("EditCut"));
    QCOMPARE(w->bicFld()->text(), QString());

    // Paste brings in what no key filter would let through; Calculate still checks it.
    QApplication::clipboard()->setText(QStringLiteral("1.2.3"));
    choose(w, QStringLiteral("EditPaste"));
    QCOMPARE(w->bicFld()->text(), QStringLiteral("1.2.3"));
}

// Ctrl+A and Ctrl+C replace the clipboard's 12 with 1377, Ctrl+V pastes that over itself and
// Ctrl+Z takes it back. Ctrl+X then needs the text selected again to leave the field empty. A key
// refused by the field's filter would show up as a beep.
void TestMenus::editingShortcutsPassNoFilter()
{
    fill(w, "1377", "2", "32062", ".747");
    // A result has to be shown first, or finding it hidden later would prove nothing.
    click(w->calcBtn());
    QApplication::clipboard()->setText(QStringLiteral("12"));
    w->nFld()->setFocus();
    const int beeps = framework::beepCount();
    QTest::keyClick(w->nFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->nFld(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->nFld(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w->nFld(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(w->nFld(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(framework::beepCount(), beeps);
    // The changed input withdrew the result; the label stays.
    QVERIFY(!w->TarnexFld()->isVisible());
    QVERIFY(w->TarnexText()->isVisible());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1377"));
    QCOMPARE(w->nFld()->text(), QString());
}

// Together with 12 the pasted text would make seven characters. The paste is refused whole, not
// shortened to fit, and beeps once.
void TestMenus::pasteByMenuRefusesAnOverlongText()
{
    type(w->nFld(), QStringLiteral("12"));
    w->nFld()->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("34567"));
    const int beeps = framework::beepCount();
    choose(w, QStringLiteral("EditPaste"));
    QCOMPARE(w->nFld()->text(), QStringLiteral("12"));
    QCOMPARE(framework::beepCount(), beeps + 1);
}

void TestMenus::editingCommandsInTheHelpText()
{
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    QTRY_COMPARE(QApplication::activeWindow(), help);
    help->EditField1()->setFocus();
    choose(help, QStringLiteral("EditSelectAll"));
    choose(help, QStringLiteral("EditCopy"));
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("Tarnex")));

    // The help window has no handler for Info: the item is greyed and does nothing.
    choose(help, QStringLiteral("InfoItem"));
    QVERIFY(!menuAction(help, QStringLiteral("InfoItem"))->isEnabled());
    QCOMPARE(windowsOf<helpWnd>(), 1);
    QVERIFY(menuAction(help, QStringLiteral("FileQuit"))->isEnabled());
}

// An open menu takes the keyboard, yet the editing items must still act for the field that had the
// focus before. The path is walked twice in the main window and once in the help window.
void TestMenus::editMenuReachedByKeyboard()
{
    const QStringList editing{"EditUndo",  "EditCut",   "EditCopy",
                              "EditPaste", "EditClear", "EditSelectAll"};
    const auto checkEnabled = [&](framework::Window* window) {
        QMenu* edit = window->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
        QTRY_VERIFY(edit->isVisible());
        for (const QString& name : editing)
            QVERIFY2(menuAction(window, name)->isEnabled(), qPrintable(name));
    };
    // Gives Paste something to insert; the typed text and the selection below do the same for Undo
    // and for Cut, Copy and Delete.
    QApplication::clipboard()->setText(QStringLiteral("7"));

    type(w->bicFld(), QStringLiteral("32062"));
    w->bicFld()->setFocus();
    w->bicFld()->selectAll();
    QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
    QMenu* file = w->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
    QTRY_VERIFY(file->isVisible());
    // Right moves to the neighbouring menu, so this relies on Edit standing directly after File.
    QTest::keyClick(file, Qt::Key_Right);
    checkEnabled(w);
    // Escape, then the menu again: still the field's commands.
    QMenu* edit = w->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu"));
    // Escape closes only the popup and leaves the menu bar active, so Down can open Edit again.
    QTest::keyClick(edit, Qt::Key_Escape);
    QTest::keyClick(w->menuBar(), Qt::Key_Down);
    checkEnabled(w);
    QTest::keyClick(edit, Qt::Key_Escape);
    // The second Escape leaves the bar itself, which hands the focus back to the field.
    QTest::keyClick(w->menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), w->bicFld());

    // The help window's text, the same way.
    helpWnd* help = framework::implicitInstance<helpWnd>(workspace());
    help->Show();
    // The focus and the keys below need the help window to be active already.
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->EditField1()->setFocus();
    QTest::keyClicks(help->EditField1(), QStringLiteral("x"));
    help->EditField1()->selectAll();
    QTest::keyClick(help, Qt::Key_F, Qt::AltModifier);
    file = help->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
    QTRY_VERIFY(file->isVisible());
    QTest::keyClick(file, Qt::Key_Right);
    checkEnabled(help);
    // Closes the popup so that it does not stay open into the next test.
    QTest::keyClick(help->menuBar()->findChild<QMenu*>(QStringLiteral("EditMenu")), Qt::Key_Escape);
}

TARNEX_APP_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
