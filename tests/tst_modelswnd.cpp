/*
 * Drives the Models window and its table through synthetic key, mouse, clipboard and drop events,
 * then checks what the shared workspace's table holds and what the grid, plot, summary and files
 * show. Most tests follow one path: a helper calculates models in the main window, the Models
 * window is opened on the same table, something is typed, pasted, dropped or undone, and table and
 * window are compared. The table outlives a test, so it is emptied before the next one. Modal
 * dialogs block the call that opens them, so their answer is armed on a timer beforehand. Restarts
 * are imitated by a second table reading the same autosave file, and full disks by a process-wide
 * limit on file size.
 */
#include "appmain.h"
#include "autosave.h"
#include "savefile.h"
#include "backgroundwait.h"
#include "elbowplot.h"
#include "implicitinstance.h"
#include "memory.h"
#include "menus.h"
#include "modalwatcher.h"
#include "modelstable.h"
#include "plaintext.h"
#include "modelswnd.h"
#include "pastetabledlg.h"
#include "report.h"
#include "pastepreview.h"
#include "sessionfile.h"
#include "sessiontable.h"
#include "sortheader.h"
#include "textlines.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <QToolTip>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

// The Models window through real events: the main window's Calculate feeds it,
// cells are typed, rows deleted and brought back, the clipboard and the plot
// read back, and the models survive a restart.
namespace {

// Files dragged from a file manager and dropped on the window, as a copy;
// whether the window took them.
bool dropFiles(QWidget* window, const QStringList& paths)
{
    // The events hold only a pointer to this data. It may live on the stack because sendEvent
    // returns after the window has dealt with the event.
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPoint at = window->rect().center();
    // The enter event goes first because Qt hands a drop to the widget that accepted the drag; a
    // drop alone would reach nobody, and the result would be false.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &drop);
    // Tells only that the drop was taken. Reading goes on in the background, so callers still wait
    // for isLoading() to turn false before they look at the table.
    return drop.isAccepted();
}


// Acts on the next modal dialog of that kind once it is up (and closes it if the act did not).
template <typename Dialog = PasteTableDlg, typename Act> void whenShown(Act act)
{
    // On the heap, because it must outlive this call: the caller goes on to open the dialog, and
    // the dialog's own event loop is what fires the timer. Arm it just before a step that does
    // open such a dialog; it is deleted only once one was found and would otherwise go on polling
    // into the tests that follow.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // Another kind of modal dialog, or none, leaves the timer running, so the act waits until
        // its own kind is on top.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            // A QVERIFY that fails inside the act returns from the act alone, not from the test.
            // Tests therefore set a flag at the end of the act and check it after the dialog is
            // gone, which also catches a dialog that never came up.
            act(dialog);
            if (dialog->isVisible()) // a failed check must not leave it waiting
                dialog->reject();
        }
    });
    // Twenty milliseconds between looks. The first look comes only when an event loop runs, so
    // arming this never acts on a dialog before the caller's next step.
    poll->start(20);
}

} // namespace

// Qt Test finds the private slots through the meta object and runs them in the order declared,
// with init() before each function and before each row of a data-driven one. A test therefore
// starts with an empty table and a new main window, but files, settings and the clipboard are not
// reset there; tests that change those in a way others would notice put them back themselves.
class TestModelsWnd : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the resources are in place before any window is
    // built.
    void initTestCase() { useResources(); }
    void init();

    void calculateAddsARow();
    void oneWindowReachedByTheMenu();
    void editingACellRecomputes();
    void unreadableCellIsShown();
    void deleteAndUndo();
    void deleteOneByOneKeepsTheCurrentRow();
    void clipboardHoldsTableAndText();
    void optionalColumnsShowWhenUsed();
    void criteriaChosenByKeyboardAndKept();
    void headersSayWhatTheyHold();
    void plotRingsTheMinimum();
    void plotShowsOneSampleSize();
    void modelsSurviveARestart();
    // A slot ending in _data fills a table of named rows; Qt Test then runs the slot of the same
    // name without the ending once per row, which reads its values with QFETCH.
    void damagedSessionIsReportedAndKept_data();
    void damagedSessionIsReportedAndKept();
    void openingADamagedSessionChangesNothing();
    void openAsksAndCanBeUndone();
    void undoWhateverHasTheFocus();
    void keyboardAlone();
    void sortsNumbersAsNumbers();
    void plotShowsValuesOnHover();
    void readsMplusOutputs();
    void posteriorsDroppedOnTheWindow();
    void pastesATableAfterAPreview();
    void conversionsStayWithTheirRow();
    void exportsReadBackAndMethodsText();
    void addedRowsAreShownWhole();
    void largePasteIsPreviewedInPart();
    void hostileFilesAndTexts();
    void longReadingCanBeCancelled();
    void remembersItsPlace();
    void readableByScreenReaders();
    void labelsAreNeverMarkup();
    void severalPosteriorFilesAtOnce();
    void impossibleValuesLeaveTheirRowOut();
    void pasteLeavesOutModelsAlreadyThere();
    void commaReadTwoWaysMustBeSettled();
    void mclustScaleTakenOnEvidence();
    void renameSeriesInOneStep();
    void plotOfExtremeValuesPaints();
    void plotSeriesToldApart();
    void killedSavesLeaveNothingBehind();
    void fullDiskLeavesTheOldFile();
    void dataFolderThatTakesNoFile();
    void outputsThatCannotBeRead();
    void whatIsAcceptedIsSavedAndReadBack();
    void secondCopyOnTheSameModels();
    void secondCopySaysSoInTheMainWindow();
    void damagedAutosaveThatCannotBeKeptAside();
    void closingWhileReadingKeepsWhatWasRead();
    void undoKeepsWhatChangedNotTheTable();
    void autosaveNeverWritesThroughALink();
    void windowAndCliAgree_data();
    void windowAndCliAgree();

private:
    // Opens the Models window from the main window's menu, as a user does, or brings up the one
    // already open, and gives back that instance. The pointer is good until the window is closed;
    // tests that close it call this again for the new one.
    ModelsWnd* openModels()
    {
        choose(w, QStringLiteral("ModelsItem"));
        auto* models = framework::implicitInstance<ModelsWnd>(workspace());
        // Only a warning: QVERIFY leaves with a plain return, which a function that returns a
        // pointer cannot use. Without an active window, later key presses may go astray, and this
        // line in the log says why.
        if (!QTest::qWaitForWindowActive(models))
            qWarning("Models window did not become active");
        return models;
    }
    // One calculation in the main window, with the texts passed on exactly as given. How a number
    // is written matters, since the table keeps the text: ".747" and ".7470" become two rows.
    void calculate(const char* n, const char* k, const char* bic, const char* entropy)
    {
        // The fields still hold the previous calculation, so they are emptied before the new texts
        // go in.
        click(w->clearBtn());
        fill(w, n, k, bic, entropy);
        click(w->calcBtn());
    }
    // Types into a cell as a person does: select it, type, Return.
    void typeInCell(ModelsWnd* models, int row, int column, const QString& text)
    {
        // Row and column are those of the grid's model, so after a sort they mean what is on view,
        // which need not be the row of the same number in candidates().
        QTableView* grid = models->grid();
        const QModelIndex index = grid->model()->index(row, column);
        // visualRect gives a usable place only for a cell inside the viewport; without scrolling,
        // a click meant for a column far to the right would miss it.
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QTest::keyClicks(grid, text.left(1)); // the first key opens the editor
        // Once the editor is open it has the focus and takes the keys, so the rest of the text
        // goes there. For "equal variances" the grid gets "e" and the editor "qual variances".
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        // Fetched again just before Return and kept in a variable, because Return closes the
        // editor and moves the focus away.
        QWidget* editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_Return);
        // Until the focus is back on the grid the new text may not have reached the table, so a
        // test that read candidates() at once could see the old one. A failure here ends this
        // helper only, and the test goes on to its own checks.
        QTRY_VERIFY(QApplication::focusWidget() == grid); // committed on the next turn
    }
    // Four models on which the two criteria disagree, so a test can tell them apart. Tarnex adds
    // 2·(1 - entropy)·N·ln K to BIC: 32374 for K = 1, where ln 1 is 0, then 32545.0, 32575.8 and
    // 32618.5, so it prefers K = 1. BIC falls all the way and prefers K = 4. Row r holds K = r +
    // 1, which many checks count on.
    void workedExample()
    {
        calculate("1377", "1", "32374", "1.00");
        calculate("1377", "2", "32062", ".747");
        calculate("1377", "3", "31892", ".774");
        calculate("1377", "4", "31832", ".794");
    }

    // The main window of the running test, renewed by init(). Helpers and tests use it without a
    // null check, so none may be called before init() has run.
    ControlWnd* w = nullptr;
};

// Brings each test to the same start. The order counts: a new window first, then any save still
// running is finished, and only then is the table emptied, so a late write of the old models does
// not cross with what the new test saves. replaceAll also leaves nothing to undo.
void TestModelsWnd::init()
{
    w = freshMainWindow();
    // A large session of the last test may still be written off the window's thread.
    autosaveOf(workspace().table())->finish();
    workspace().table()->replaceAll({});
}

// A calculation is the same as an earlier one when all four texts are the same, not when the
// numbers are. ".747" twice gives one row; ".7470", the same number, gives a second.
void TestModelsWnd::calculateAddsARow()
{
    calculate("1377", "2", "32062", ".747");
    calculate("1377", "2", "32062", ".747");  // the same four texts: no second row
    calculate("1377", "2", "32062", ".7470"); // typed otherwise: a row of its own
    const std::vector<Candidate>& rows = workspace().table()->candidates();
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].n, std::string("1377"));
    QCOMPARE(rows[0].entropy, std::string(".747"));
    QCOMPARE(rows[1].entropy, std::string(".7470"));
    QCOMPARE(rows[0].source, std::string("calculated"));
    // A calculation that fails adds nothing.
    click(w->clearBtn());
    // All fields are empty, so Calculate answers with a message. The watcher has to exist before
    // the click, because a modal message would otherwise hold the test there with nobody to close
    // it.
    ModalWatcher watcher(w);
    click(w->calcBtn());
    QCOMPARE(workspace().table()->rowCount(), 2);
    // The main window shows what it always showed.
    QCOMPARE(w->TarnexFld()->text(), QString());
}

// Follows one instance through its life: opened by the menu, raised by the shortcut while the main
// window is in front, then closed and opened anew. The count of windows shows that raising made no
// second one and that closing really destroys it. The menu item of the window one is already in is
// disabled, while the way back to the other stays enabled.
void TestModelsWnd::oneWindowReachedByTheMenu()
{
    QVERIFY(enabledWhenOpened(w, QStringLiteral("ModelsItem")));
    ModelsWnd* models = openModels();
    QCOMPARE(models->windowTitle(), QStringLiteral("Models"));
    // Puts the main window in front, so that the shortcut has something to do: the Models window
    // is open but behind.
    w->Show();
    QTest::keySequence(w, QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    QTRY_COMPARE(QApplication::activeWindow(), models);
    QCOMPARE(windowsOf<ModelsWnd>(), 1);
    QVERIFY(!enabledWhenOpened(models, QStringLiteral("ModelsItem")));
    QVERIFY(enabledWhenOpened(models, QStringLiteral("ControlItem")));
    choose(models, QStringLiteral("ControlItem"));
    QTRY_COMPARE(QApplication::activeWindow(), w);
    models->close();
    QCOMPARE(windowsOf<ModelsWnd>(), 0);
    QVERIFY(openModels() != nullptr);
    QCOMPARE(windowsOf<ModelsWnd>(), 1);
}

// One edited cell must change more than its own row. Before the edit K = 1 leads and K = 2 stands
// 32545.0 - 32374.0 = 171.0 behind; afterwards K = 2 has 32081.1, takes rank 1, and K = 1 drops to
// 2. The checks cover the table, the grid, the summary and the bold font, which must all follow
// from the same recomputation.
void TestModelsWnd::editingACellRecomputes()
{
    workedExample();
    ModelsWnd* models = openModels();
    const QAbstractItemModel* shown = models->grid()->model();
    QCOMPARE(shown->index(0, ModelsTable::section(ModelColumn::rank)).data().toString(),
             QStringLiteral("1 \u2605 preferred"));
    QCOMPARE(shown->index(1, ModelsTable::section(ModelColumn::deltaTarnex)).data().toString(), QStringLiteral("171.0"));

    // An entropy of .990 for K = 2 makes it the best: 32062 + 2·0.01·1377·ln 2 = 32081.1.
    typeInCell(models, 1, ModelsTable::section(ModelColumn::entropy), QStringLiteral(".990"));
    QCOMPARE(workspace().table()->candidates()[1].entropy, std::string(".990"));
    QCOMPARE(shown->index(1, ModelsTable::section(ModelColumn::tarnex)).data().toString(), QStringLiteral("32081.1"));
    QCOMPARE(shown->index(1, ModelsTable::section(ModelColumn::rank)).data().toString(),
             QStringLiteral("1 \u2605 preferred"));
    QCOMPARE(shown->index(0, ModelsTable::section(ModelColumn::rank)).data().toString(), QStringLiteral("2"));
    QVERIFY(models->summaryText()->text().contains(QStringLiteral("Tarnex prefers K = 2")));
    QVERIFY(shown->index(1, ModelsTable::section(ModelColumn::tarnex)).data(Qt::FontRole).value<QFont>().bold());

    // A label typed into the first column.
    typeInCell(models, 0, ModelsTable::section(ModelColumn::label), QStringLiteral("equal variances"));
    QCOMPARE(workspace().table()->candidates()[0].label, std::string("equal variances"));
}

// A text that cannot be read is neither thrown away nor corrected, but its row leaves the
// comparison. With K = 3 out, the ranks close up over the remaining three: 32374, 32545.0 and
// 32618.5, so K = 4 moves from rank 4 to rank 3.
void TestModelsWnd::unreadableCellIsShown()
{
    workedExample();
    ModelsWnd* models = openModels();
    typeInCell(models, 2, ModelsTable::section(ModelColumn::bic), QStringLiteral("31,892"));
    const QAbstractItemModel* shown = models->grid()->model();
    const QModelIndex cell = shown->index(2, ModelsTable::section(ModelColumn::bic));
    QCOMPARE(cell.data().toString(), QStringLiteral("31,892")); // kept as typed
    QVERIFY(cell.data(Qt::ToolTipRole).toString().contains(QStringLiteral("not a plain number")));
    QVERIFY(cell.data(Qt::BackgroundRole).isValid());
    // From the Tarnex column to the last one the row must be blank, so that no figure computed
    // from the earlier, readable BIC is left standing.
    for (int column = ModelsTable::section(ModelColumn::tarnex); column < ModelsTable::columnTotal; ++column)
        QCOMPARE(shown->index(2, column).data().toString(), QString());
    QCOMPARE(shown->index(3, ModelsTable::section(ModelColumn::rank)).data().toString(), QStringLiteral("3"));
}

// Deletes by the menu and undoes by the keyboard, then uses the buttons. The button part runs on
// the rows K = 1 to 4: deleting the first leaves 2, 3, 4; adding gives 2, 3, 4 and an empty one;
// moving that up gives 2, 3, empty, 4.
void TestModelsWnd::deleteAndUndo()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTableView* grid = models->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, ModelsTable::section(ModelColumn::k))).center());
    // Delete and Undo act according to where the focus is, so it is put on the grid before each of
    // them.
    grid->setFocus();
    choose(models, QStringLiteral("EditClear"));
    QCOMPARE(workspace().table()->rowCount(), 3);
    QCOMPARE(workspace().table()->candidates()[1].k, std::string("3"));
    grid->setFocus();
    QTest::keySequence(grid, QKeySequence::Undo);
    QCOMPARE(workspace().table()->rowCount(), 4);
    QCOMPARE(workspace().table()->candidates()[1].k, std::string("2"));

    // The buttons: delete, add, move.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, ModelsTable::section(ModelColumn::k))).center());
    click(models->button("deleteBtn"));
    QCOMPARE(workspace().table()->rowCount(), 3);
    click(models->button("addBtn"));
    QCOMPARE(workspace().table()->rowCount(), 4);
    QCOMPARE(workspace().table()->candidates()[3].source, std::string("typed"));
    // Nothing is clicked between Add and Up, so this also checks that a row just added becomes the
    // current one; otherwise some other row would move.
    click(models->button("upBtn"));
    QCOMPARE(workspace().table()->candidates()[2].k, std::string());
    QCOMPARE(workspace().table()->candidates()[3].k, std::string("4"));
}

// Rows go one by one with the Delete key alone: the grid keeps a current row
// after each deletion, and an undone deletion brings the row back where it was.
void TestModelsWnd::deleteOneByOneKeepsTheCurrentRow()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTableView* grid = models->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, ModelsTable::section(ModelColumn::k)))
                          .center());
    grid->setFocus();
    for (const char* next : {"3", "4"}) {
        // The Delete key works on selected rows, whereas the first click only picked one cell.
        grid->selectRow(grid->currentIndex().row());
        QTest::keyClick(grid, Qt::Key_Delete);
        QVERIFY(grid->currentIndex().isValid());
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->model()
                     ->index(1, ModelsTable::section(ModelColumn::k))
                     .data()
                     .toString(),
                 QString::fromLatin1(next));
        // A current cell alone would not be enough: the row that moved up must also be selected,
        // so that pressing Delete again has something to remove.
        QVERIFY(grid->selectionModel()->isRowSelected(1, {}));
    }
    QCOMPARE(workspace().table()->rowCount(), 2);
    QTest::keySequence(grid, QKeySequence::Undo);
    QTest::keySequence(grid, QKeySequence::Undo);
    QCOMPARE(workspace().table()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        QCOMPARE(workspace().table()->candidates()[std::size_t(row)].k, std::to_string(row + 1));
    QVERIFY(grid->currentIndex().isValid());
}

// Copy puts the same rows on the clipboard twice, as an HTML table and as tab-separated text, so a
// word processor and a spreadsheet each find a form they can use. With no row selected the whole
// table goes; with a selection, just those rows under the header.
void TestModelsWnd::clipboardHoldsTableAndText()
{
    workedExample();
    ModelsWnd* models = openModels();
    models->grid()->setFocus();
    QTest::keySequence(models->grid(), QKeySequence::Copy);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied->hasHtml());
    QVERIFY(copied->html().contains(QStringLiteral("<table")));
    QVERIFY(copied->html().contains(QStringLiteral("smaller is better")));
    const QStringList lines = copied->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5); // the header and all four rows
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    const QStringList second = lines[2].split(QLatin1Char('\t'));
    // The columns on view, in the grid's order: no empty optional column.
    QCOMPARE(header.mid(0, 6), (QStringList{"Label", "N", "K", "BIC", "Entropy", "Tarnex"}));
    QVERIFY(!header.contains(QStringLiteral("SABIC")) && !header.contains(QStringLiteral("LL")));
    QCOMPARE(second[header.indexOf(QStringLiteral("Entropy"))], QStringLiteral(".747")); // as typed
    // Copied with more digits than the one decimal shown in the grid: 32062 + 2·.253·1377·ln 2 =
    // 32544.9586. Columns are looked up by their heading, so the check does not depend on which
    // optional ones lie between.
    const QString tarnex = second[header.indexOf(QStringLiteral("Tarnex"))];
    QVERIFY2(tarnex.startsWith(QStringLiteral("32544.95861582")), qPrintable(tarnex));

    // The selected rows only.
    QTest::mouseClick(models->grid()->viewport(), Qt::LeftButton, {},
                      models->grid()->visualRect(models->grid()->model()->index(3, 0)).center());
    // A header and the row with K = 4 make two lines.
    click(models->button("copyBtn"));
    QCOMPARE(QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
             2);
}

// A column appears for one of two reasons: its cells hold something, or the user asked for it in
// the header's menu. LL shows the first way, SABIC the second, and triggering the menu item again
// takes SABIC away.
void TestModelsWnd::optionalColumnsShowWhenUsed()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTableView* grid = models->grid();
    QVERIFY(grid->isColumnHidden(ModelsTable::section(ModelColumn::sabic)));
    QVERIFY(grid->isColumnHidden(ModelsTable::section(ModelColumn::bayesFactor)) == false); // K = 1 to 4 have one
    // A value typed shows the column, as the exports do; the header's menu shows any.
    workspace().table()->setData(workspace().table()->index(2, ModelsTable::section(ModelColumn::ll)), QStringLiteral("-15900"),
                           Qt::EditRole);
    QVERIFY(!grid->isColumnHidden(ModelsTable::section(ModelColumn::ll)));
    // The menu's actions are children of the header, named after the column's section number,
    // which lets the test reach them without opening the menu.
    auto* show = grid->horizontalHeader()->findChild<QAction*>(
        QStringLiteral("showColumn%1").arg(ModelsTable::section(ModelColumn::sabic)));
    QVERIFY(show && grid->horizontalHeader()->actions().contains(show));
    QVERIFY(!show->isChecked());
    show->trigger();
    QVERIFY(!grid->isColumnHidden(ModelsTable::section(ModelColumn::sabic)));
    // What is copied follows what is on view: once SABIC is shown, it is in the copied text as
    // well.
    QVERIFY(models->rowsAsTabSeparated({0}).contains(QStringLiteral("SABIC")));
    show->trigger();
    QVERIFY(grid->isColumnHidden(ModelsTable::section(ModelColumn::sabic)));
}

// The criteria on request are chosen from the Criteria button's menu (Alt+I,
// Down, Return); the column, its best value and its preferred K appear, and
// the choice outlives the table.
void TestModelsWnd::criteriaChosenByKeyboardAndKept()
{
    workedExample();
    // With p from the next line and ln 1377 + 1 = 8.2277, these give CAIC values of 32406.8,
    // 32106.7, 31926.6 and 31846.4. K = 4 is smallest, although Tarnex prefers K = 1, so the two
    // criteria cannot be confused in the summary.
    const char* ll[] = {"-16080", "-15860", "-15700", "-15590"};
    const char* p[] = {"30", "47", "64", "81"};
    for (int row = 0; row < 4; ++row) {
        workspace().table()->setData(workspace().table()->index(row, ModelsTable::section(ModelColumn::ll)),
                               QString::fromLatin1(ll[row]), Qt::EditRole);
        workspace().table()->setData(workspace().table()->index(row, ModelsTable::section(ModelColumn::parameters)),
                               QString::fromLatin1(p[row]), Qt::EditRole);
    }
    ModelsWnd* models = openModels();
    QTableView* grid = models->grid();
    const int caic = ModelsTable::section(ModelColumn::caic);
    QVERIFY(grid->isColumnHidden(caic));
    QVERIFY(!models->summaryText()->text().contains(QStringLiteral("CAIC")));

    bool chosen = false;
    QTimer::singleShot(0, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // Reached only when the menu was there and both keys went in. The QVERIFY above leaves
        // just the lambda, so the test waits on this flag.
        chosen = true;
    });
    QTest::keyClick(models, Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(chosen);
    QTRY_VERIFY(!grid->isColumnHidden(caic));
    QCOMPARE(workspace().table()->askedCriteria(), std::vector<Criterion>{ModelColumn::caic});
    // -2 LL + p (ln N + 1) for K = 3: 31400 + 64 (ln 1377 + 1); K = 4 the best.
    QCOMPARE(grid->model()->index(2, caic).data().toString(), QStringLiteral("31926.6"));
    QVERIFY(grid->model()->index(3, caic).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY2(models->summaryText()->text().contains(QStringLiteral("CAIC prefers K = 4")),
             qPrintable(models->summaryText()->text()));
    QVERIFY(models->rowsAsTabSeparated({0}).contains(QStringLiteral("CAIC")));

    QCOMPARE(QSettings().value(QStringLiteral("Models/criteria")).toStringList(),
             QStringList{QStringLiteral("CAIC")});
    // A table built from nothing already has the criterion, so the choice comes from the settings
    // and not from the table that is open.
    QCOMPARE(ModelsTable().askedCriteria(), std::vector<Criterion>{ModelColumn::caic});

    // The header's menu holds the same items; unchecked there, the column goes.
    auto* item = models->findChild<QAction*>(QStringLiteral("criterion_CAIC"));
    QVERIFY(item && grid->horizontalHeader()->actions().contains(item));
    // Unchecking also empties the stored setting, so the tests that follow do not start with a
    // CAIC column.
    item->trigger();
    QVERIFY(grid->isColumnHidden(caic));
    QVERIFY(workspace().table()->askedCriteria().empty());
    QVERIFY(QSettings().value(QStringLiteral("Models/criteria")).toStringList().isEmpty());
}

// The tooltips must say which way a figure is to be read, since a Bayes factor and a criterion
// point in opposite directions. The arrow is asked of the header itself for both sort orders, so a
// fixed arrow would fail one of them.
void TestModelsWnd::headersSayWhatTheyHold()
{
    workedExample();
    ModelsWnd* models = openModels();
    const QAbstractItemModel* shown = models->grid()->model();
    const QString bayes =
        shown->headerData(ModelsTable::section(ModelColumn::bayesFactor), Qt::Horizontal, Qt::ToolTipRole).toString();
    QVERIFY2(bayes.contains(QStringLiteral("above 1 favours K, below 1 favours K + 1")),
             qPrintable(bayes));
    QVERIFY(shown->headerData(ModelsTable::section(ModelColumn::tarnex), Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("Smaller is better")));
    // Sorted smallest first, the arrow points up.
    auto* header = dynamic_cast<SortHeader*>(models->grid()->horizontalHeader());
    QVERIFY(header);
    models->grid()->sortByColumn(ModelsTable::section(ModelColumn::tarnex), Qt::AscendingOrder);
    QCOMPARE(header->arrowOf(ModelsTable::section(ModelColumn::tarnex)), QStyleOptionHeader::SortUp);
    models->grid()->sortByColumn(ModelsTable::section(ModelColumn::tarnex), Qt::DescendingOrder);
    QCOMPARE(header->arrowOf(ModelsTable::section(ModelColumn::tarnex)), QStyleOptionHeader::SortDown);
}

// Draws the plot into an image and looks for the ring in the pixels, since series data alone would
// not show that anything was painted. It then checks the saved files, and that repeated models add
// no points.
void TestModelsWnd::plotRingsTheMinimum()
{
    workedExample();
    ModelsWnd* models = openModels();
    ElbowPlot* plot = models->plot();
    QCOMPARE(plot->series().size(), std::size_t(2)); // Tarnex and BIC
    // The image is not filled here, so comparing pixels with white below rests on render painting
    // its own background.
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    const QRectF area(0, 0, 640, 360);
    plot->render(painter, area);
    painter.end();
    for (const ElbowPlot::Series& series : plot->series()) {
        // The two series must ring different points: Tarnex is smallest at K = 1 with 32374, BIC
        // at K = 4 with 31832.
        const std::int64_t expected = series.criterion == Criterion::tarnex ? 1 : 4;
        QCOMPARE(series.points[series.minimum].k, expected);
        // The ring: coloured pixels 8 units around the point, none at 5.
        const QPointF centre = plot->position(series, series.minimum, area);
        int ringed = 0;
        // Twelve places around the circle, one per 30 degrees. Ten have to be coloured, which
        // leaves room for two that rounding to whole pixels puts beside the line.
        for (int degrees = 0; degrees < 360; degrees += 30) {
            const double angle = qDegreesToRadians(double(degrees));
            const QPoint on = (centre + 8 * QPointF(std::cos(angle), std::sin(angle))).toPoint();
            if (image.pixelColor(on) != Qt::white)
                ++ringed;
        }
        QVERIFY2(ringed >= 10, qPrintable(QString::number(ringed)));
    }
    QVERIFY(plot->textAlternative().contains(QStringLiteral("smallest at K = 1")));

    QTemporaryDir folder;
    QCOMPARE(plot->savePicture(folder.filePath(QStringLiteral("plot.svg"))), QString());
    QCOMPARE(plot->savePicture(folder.filePath(QStringLiteral("plot.png"))), QString());
    QFile svg(folder.filePath(QStringLiteral("plot.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    QVERIFY(!QImage(folder.filePath(QStringLiteral("plot.png"))).isNull());

    // The same models again are drawn once: no line runs back at one K.
    workspace().table()->insertCandidates(4, workspace().table()->candidates(), QStringLiteral("Again"));
    for (const ElbowPlot::Series& series : plot->series())
        QCOMPARE(series.points.size(), std::size_t(4));
}

// Criteria of different sample sizes cannot be compared, so the plot shows one N at a time.
// Without a choice it is the N that most models have, four of 1377 against one of 500; a click on
// the fifth row switches to 500, where each series has that single model.
void TestModelsWnd::plotShowsOneSampleSize()
{
    workedExample();
    calculate("500", "2", "9000", ".9");
    ModelsWnd* models = openModels();
    ElbowPlot* plot = models->plot();
    QCOMPARE(plot->shownSampleSize(), std::optional<std::int64_t>(1377)); // the most models
    QVERIFY(plot->textAlternative().startsWith(QStringLiteral("The models of N = 1377.")));
    QVERIFY(models->summaryText()->text().contains(QStringLiteral("different sample sizes")));
    // The row in hand decides.
    QTableView* grid = models->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(4, ModelsTable::section(ModelColumn::k))).center());
    QCOMPARE(plot->shownSampleSize(), std::optional<std::int64_t>(500));
    for (const ElbowPlot::Series& series : plot->series())
        QCOMPARE(series.points.size(), std::size_t(1));
}

// The second table stands in for the program's next run. It reads the autosave file while the
// first table is still alive, so it depends on what was written to disk and on nothing held in
// memory.
void TestModelsWnd::modelsSurviveARestart()
{
    workedExample();
    ModelsWnd* models = openModels();
    // Notes are shown once asked for in the header's menu.
    models->grid()
        ->horizontalHeader()
        ->findChild<QAction*>(QStringLiteral("showColumn%1").arg(ModelsTable::section(ModelColumn::notes)))
        ->trigger();
    typeInCell(models, 0, ModelsTable::section(ModelColumn::notes), QStringLiteral("first try"));
    // Saved after every change: a new run reads back exactly what was there.
    ModelsTable restarted;
    keepModels(&restarted, autosavePath());
    QCOMPARE(restarted.rowCount(), 4);
    QCOMPARE(restarted.candidates()[0].notes, std::string("first try"));
    QCOMPARE(restarted.candidates()[1].entropy, std::string(".747"));
    QCOMPARE(restarted.candidates()[1].source, std::string("calculated"));
    // Concerns reading alone. That this second table may not save while the first holds the folder
    // is reported separately, by saveProblem().
    QVERIFY(autosaveOf(&restarted)->restoreProblem().isEmpty());

    // Closed and opened again, the window shows the same models.
    models->close();
    QCOMPARE(openModels()->grid()->model()->rowCount(), 4);
}

// The damaged sessions of the one table every surface reads, and one larger
// than any the table holds: each reported, never changed, kept aside at start.
void TestModelsWnd::damagedSessionIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("problem");
    for (const SessionCase& damaged : sessionTable(QStringLiteral(TARNEX_FIXTURES))) {
        QFile session(QStringLiteral(TARNEX_FIXTURES "/sessions/") + damaged.file);
        if (!damaged.problem.isEmpty() && session.open(QIODevice::ReadOnly))
            QTest::newRow(qPrintable(damaged.file)) << session.readAll() << damaged.problem;
    }
    // 50·1024·1024 = 52,428,800 blanks hold no JSON at all; the reader has to turn them down with
    // a message as it does a small damaged file.
    QTest::newRow("50 MB of blanks") << QByteArray(50 * 1024 * 1024, ' ') << "damaged";
}

// Reads the same bytes in two ways: directly, as Open does, and as the autosave found at a start.
// Both must report the problem and give no models, and in both cases the bytes must exist
// unchanged afterwards.
void TestModelsWnd::damagedSessionIsReportedAndKept()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, problem);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("damaged.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();

    const SessionContents read = readSession(path);
    QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
    QVERIFY(read.problem.contains(QStringLiteral("damaged.json")));
    // A damaged session gives nothing rather than the part before the damage, so a caller cannot
    // take half a table for the whole.
    QVERIFY(read.candidates.empty());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents); // never changed
    file.close();

    // The same as the autosave of the last run: kept aside, reported, never overwritten.
    calculate("1377", "2", "32062", ".747");
    // QFile::copy does not overwrite an existing file, so the autosave of the calculation just
    // made has to go first.
    QFile::remove(autosavePath());
    QVERIFY(QFile::copy(path, autosavePath()));
    ModelsTable restarted;
    keepModels(&restarted, autosavePath());
    QCOMPARE(restarted.rowCount(), 0);
    QVERIFY(autosaveOf(&restarted)->restoreProblem().contains(problem));
    // The ending is added to the whole name, after its own, so the copy lies next to the session
    // and the name of the session is free for the next save.
    QFile kept(autosavePath() + QStringLiteral(".damaged"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), contents);
    kept.close();
    // The function runs again for the next row of data, and the copy must not be taken for that
    // row's.
    kept.remove();
}

// Five models are in the table when the damaged file is opened. The reader fails before anything
// is replaced, so there is one message, no question about unsaved models, and still five rows.
void TestModelsWnd::openingADamagedSessionChangesNothing()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("four.json"));
    models->saveSessionFile(saved);
    const QString damaged = folder.filePath(QStringLiteral("damaged.json"));
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut off in the middle of a string, as an interrupted write would leave it. The last two
    // characters, a quote and a 5, are what the check below looks for.
    file.write(R"({"format": "Tarnex session", "version": 1, "models": [{"N": "5)");
    file.close();

    calculate("500", "2", "9000", ".9"); // five models now
    ModalWatcher watcher;
    models->openSessionFile(damaged);
    QCOMPARE(watcher.texts.size(), 1);
    QVERIFY(watcher.texts[0].contains(QStringLiteral("damaged.json")));
    QCOMPARE(workspace().table()->rowCount(), 5);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith("\"5")); // untouched

    QCOMPARE(watcher.texts.size(), 1);
}

// Goes through the three answers in turn, and the row count tells which was carried out: four
// models saved and a fifth calculated, Cancel keeps 5, Add gives 5 + 4 = 9, Replace gives 4, and
// one Undo brings back the 9.
void TestModelsWnd::openAsksAndCanBeUndone()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("four"));
    models->saveSessionFile(saved); // saved with the ending Open lists
    QVERIFY(QFile::exists(saved + QStringLiteral(".json")));
    QVERIFY(!QFile::exists(saved));
    calculate("500", "2", "9000", ".9"); // a model in no saved file

    const auto answer = [](const QString& button) {
        // The button is passed by value, since the act runs after this lambda has returned.
        whenShown<QMessageBox>([button](QMessageBox* ask) {
            QVERIFY(ask->text().contains(QStringLiteral("in no saved file")));
            for (QAbstractButton* b : ask->buttons()) {
                // Button texts carry an & that marks their shortcut letter, so it is removed
                // before the comparison; text() returns a copy, and the button keeps its own.
                if (b->text().remove(QLatin1Char('&')) == button)
                    QTest::mouseClick(b, Qt::LeftButton);
            }
        });
    };
    // The answer is armed before the call because openSessionFile does not return until the
    // question has been answered.
    answer(QStringLiteral("Cancel"));
    models->openSessionFile(saved + QStringLiteral(".json"));
    QCOMPARE(workspace().table()->rowCount(), 5);
    answer(QStringLiteral("Add to the table"));
    models->openSessionFile(saved + QStringLiteral(".json"));
    QCOMPARE(workspace().table()->rowCount(), 9);
    answer(QStringLiteral("Replace"));
    models->openSessionFile(saved + QStringLiteral(".json"));
    QCOMPARE(workspace().table()->rowCount(), 4);
    QCOMPARE(workspace().table()->candidates()[3].entropy, std::string(".794"));
    // One undoable step, and the autosave follows.
    choose(models, QStringLiteral("EditUndo"));
    QCOMPARE(workspace().table()->rowCount(), 9);
    QTRY_COMPARE(readSession(autosavePath()).candidates.size(), std::size_t(9));
    // Just opened, the table is in a file: opening again asks nothing.
    models->activateWindow();
    QTRY_VERIFY(models->isActiveWindow());
    // Redo brings back the state right after Replace, whose four models are those of the file. No
    // answer is armed for the next opening, so a question would hang the test there.
    QTest::keySequence(models, QKeySequence::Redo);
    QCOMPARE(workspace().table()->rowCount(), 4);
    models->openSessionFile(saved + QStringLiteral(".json"));
    QCOMPARE(workspace().table()->rowCount(), 4);
}

// Undo belongs to the window and not to the grid: it must work from the menu and the keyboard
// after a button was clicked. The exception is an open cell editor, where the same keys take back
// typing and leave the table alone.
void TestModelsWnd::undoWhateverHasTheFocus()
{
    workedExample();
    // Replacing the table with its own content changes no row but empties the undo history that
    // the four calculations left.
    workspace().table()->replaceAll(workspace().table()->candidates()); // nothing to undo
    ModelsWnd* models = openModels();
    QVERIFY(!enabledWhenOpened(models, QStringLiteral("EditUndo"))); // nothing to undo
    QTableView* grid = models->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, ModelsTable::section(ModelColumn::k))).center());
    QTest::mouseClick(models->button("deleteBtn"), Qt::LeftButton);
    QCOMPARE(workspace().table()->rowCount(), 3);
    // A condition of the test, not a result: if the focus were still on the grid, the checks that
    // follow would prove nothing about other widgets.
    QVERIFY(QApplication::focusWidget() != grid);
    QVERIFY(enabledWhenOpened(models, QStringLiteral("EditUndo")));
    choose(models, QStringLiteral("EditUndo"));
    QCOMPARE(workspace().table()->rowCount(), 4);
    QTest::keySequence(models, QKeySequence::Redo);
    QCOMPARE(workspace().table()->rowCount(), 3);
    QTest::keySequence(models, QKeySequence::Undo);
    QCOMPARE(workspace().table()->rowCount(), 4);
    // In a cell being edited, Undo is the text's own.
    grid->setFocus();
    QTest::keyClicks(grid, QStringLiteral("x"));
    QVERIFY(models->cellBeingEdited());
    QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
    // Four rows still: had the key reached the table, the last deletion or its undo would have
    // shown in the count. Escape then closes the editor without storing the "x".
    QCOMPARE(workspace().table()->rowCount(), 4);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

// Checks that a user without a mouse can reach and leave everything: each button has a shortcut
// letter, Tab leads into the grid, Delete works there, and Tab leads out again instead of walking
// from cell to cell.
void TestModelsWnd::keyboardAlone()
{
    workedExample();
    ModelsWnd* models = openModels();
    for (const char* name : {"addBtn", "deleteBtn", "upBtn", "downBtn", "copyBtn", "pasteBtn",
                             "openBtn", "saveAsBtn", "exportBtn", "exportPlotBtn"})
        QVERIFY2(models->button(name)->text().contains(QLatin1Char('&')), name);
    // Tab from the last button reaches the grid, with a current cell to act on.
    QTableView* grid = models->grid();
    grid->clearFocus();
    // With no current cell, arrow keys and Delete would have nothing to start from. It is cleared
    // here so that the check below shows that the grid sets one when it gets the focus.
    grid->selectionModel()->clearCurrentIndex();
    models->button("exportPlotBtn")->setFocus();
    // Bounded at 20 presses: how many widgets lie between is left open, but a grid that Tab never
    // reaches ends the loop and fails the next check instead of running forever.
    for (int i = 0; i < 20 && QApplication::focusWidget() != grid; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), grid);
    QVERIFY(grid->currentIndex().isValid());
    // Delete removes the selected rows when no cell is being edited.
    QTest::keyClick(grid, Qt::Key_Down);
    grid->selectRow(grid->currentIndex().row());
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(workspace().table()->rowCount(), 3);
    // And Tab leaves the grid again.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != grid);
}

// Sorted as texts, the values would come out as 10, 2, 9, since "1" comes before "2". The rows are
// entered as 10, 9, 2, so neither the order of entry nor a text sort can pass.
void TestModelsWnd::sortsNumbersAsNumbers()
{
    calculate("1377", "10", "31000", ".8");
    calculate("1377", "9", "32000", ".8");
    calculate("1377", "2", "32062", ".747");
    ModelsWnd* models = openModels();
    QHeaderView* header = models->grid()->horizontalHeader();
    // Five pixels into the K section, counted in the header's viewport, so a click lands on this
    // column and not on the border shared with the one before, where a header resizes.
    const int x = header->sectionViewportPosition(ModelsTable::section(ModelColumn::k)) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    const QAbstractItemModel* shown = models->grid()->model();
    QStringList order;
    for (int row = 0; row < shown->rowCount(); ++row)
        order << shown->index(row, ModelsTable::section(ModelColumn::k)).data().toString();
    QCOMPARE(order, (QStringList{"2", "9", "10"}));
}

// Index 3 is the model with K = 4. The ± 2.4 agrees with the rounding of the typed figures: an
// entropy of .794 may be off by .0005, which moves the result by 2·.0005·1377·ln 4 = 1.9, and a
// BIC in whole numbers may be off by .5.
void TestModelsWnd::plotShowsValuesOnHover()
{
    workedExample();
    ModelsWnd* models = openModels();
    ElbowPlot* plot = models->plot();
    const ElbowPlot::Series& tarnex = plot->series().front();
    QCOMPARE(tarnex.criterion, Criterion::tarnex);
    const QPoint at = plot->position(tarnex, 3, plot->rect()).toPoint();
    // The pointer goes to the window under it, which must be this one.
    w->move(models->frameGeometry().right() + 10, 0);
    QTest::mouseMove(plot, at);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains(QStringLiteral("K = 4: 32618.5 \u00b1 2.4")),
             qPrintable(QToolTip::text()));
}

// One call gets a good file, a file of the wrong kind, a folder and a missing file. The good ones
// must be added in the order given, and the two failures must appear in a single message, each
// with its reason. The second part drops a file and checks the action reported back to the source.
void TestModelsWnd::readsMplusOutputs()
{
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    const QString fixture = QStringLiteral(TARNEX_FIXTURES "/three-classes.out");
    QVERIFY(QFile::copy(fixture, folder.filePath(QStringLiteral("c3.out"))));
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("more")));
    QFile source(fixture);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray twoClasses = source.readAll();
    // The second output is made from the first by changing the number of classes and the BIC, so
    // both have the same layout and still give two distinct models.
    twoClasses.replace("CLASSES = c(3);", "CLASSES = c(2);").replace("8396.164", "8420.5");
    QFile more(folder.filePath(QStringLiteral("more/c2.out")));
    QVERIFY(more.open(QIODevice::WriteOnly));
    more.write(twoClasses);
    more.close();
    QFile bad(folder.filePath(QStringLiteral("notes.out")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("just some notes\n");
    bad.close();

    ModalWatcher watcher;
    // Returns before the files are read; the wait on isLoading() after it is what makes the row
    // count meaningful. The folder is searched for outputs and gives c2.out as the second row.
    models->loadOutputFiles(
        {folder.filePath(QStringLiteral("c3.out")), folder.filePath(QStringLiteral("notes.out")),
         folder.filePath(QStringLiteral("more")), folder.filePath(QStringLiteral("missing.out"))});
    QTRY_VERIFY(!models->isLoading());
    QCOMPARE(workspace().table()->rowCount(), 2);
    QCOMPARE(workspace().table()->candidates()[0].bic, std::string("8396.164"));
    QCOMPARE(workspace().table()->candidates()[1].k, std::string("2"));
    QVERIFY(startsWith(workspace().table()->candidates()[1].source, "c2.out; TITLE: "));
    QTRY_COMPARE(watcher.texts.size(), 1);
    QVERIFY(watcher.texts[0].contains(QStringLiteral("notes.out: is not an Mplus output file")));
    QVERIFY(watcher.texts[0].contains(QStringLiteral("missing.out: cannot be read")));
    // One step to undo, once the window is in front again after the message.
    QVERIFY(QTest::qWaitForWindowActive(models));
    models->grid()->setFocus();
    // Both models go at once: however many files one call reads, they make a single step.
    QTest::keySequence(models->grid(), QKeySequence::Undo);
    QCOMPARE(workspace().table()->rowCount(), 0);

    // Dropped on the window, as a file manager does it: copied, never moved.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.filePath(QStringLiteral("c3.out")))});
    const QPoint at = models->rect().center();
    // The source offers both copy and move, as a file manager may. If the window answered with
    // move, the source would be entitled to delete the user's file after the drop.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(models, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction); // the answer the source acts on
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(models, &drop);
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QTRY_VERIFY(!models->isLoading());
    QCOMPARE(workspace().table()->rowCount(), 1);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("c3.out"))));
}

// A file of posterior probabilities dropped on the window goes to the model of
// its N and K, after asking which when two have them; the model's entropy then
// comes from it, and the panel shows its classes. One step undoes it.
void TestModelsWnd::posteriorsDroppedOnTheWindow()
{
    ModelsWnd* models = openModels();
    // A table without entropy, as mclust prints none: added, with a word on
    // where the entropy comes from.
    QApplication::clipboard()->setText(QStringLiteral("Model\tK\tN\tBIC\nVVV\t2\t272\t2346\n"
                                                      "EEE\t3\t272\t2347\nVVV\t3\t272\t2348\n"));
    bool previewed = false;
    whenShown([&](PasteTableDlg* dialog) {
        QVERIFY2(dialog->problemsText()->text().contains(
                     QStringLiteral("No column gives entropy: the models are added without it; "
                                    "Open posteriors\u2026 gives each its entropy")),
                 qPrintable(dialog->problemsText()->text()));
        QPushButton* ok = dialog->buttons()->button(QDialogButtonBox::Ok);
        QVERIFY(ok->isEnabled());
        previewed = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    models->grid()->setFocus();
    QTest::keySequence(models->grid(), QKeySequence::Paste);
    QVERIFY(previewed);
    QCOMPARE(workspace().table()->rowCount(), 3);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("z.csv"));
    QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/posteriors/mclust-faithful-z.csv"), path));

    // The question which model, answered by keyboard: the second of the two.
    QStringList asked;
    // A repeating timer, because the question comes only after the file was read in the
    // background, at a moment the test cannot know.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // The timer goes on firing after the answer, so a list that already has something in it
        // marks the question as dealt with; without that, a later dialog would be answered too.
        if (!dialog || !asked.isEmpty())
            return;
        asked << dialog->labelText() << dialog->comboBoxItems();
        auto* choice = dialog->findChild<QComboBox*>();
        // The first model is chosen when the dialog opens, so one press of Down moves to the
        // second.
        QTest::keyClick(choice, Qt::Key_Down);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    answer.start(20);

    QVERIFY(dropFiles(models, {path}));
    QTRY_VERIFY(!models->isLoading());
    QTRY_VERIFY(!asked.isEmpty());
    QVERIFY2(asked[0].contains(QStringLiteral("2 models have N = 272 and K = 3")), qPrintable(asked[0]));
    QCOMPARE(asked.size(), 3); // the question and the two models
    QTRY_VERIFY(workspace().table()->candidates()[2].classification.has_value());
    QVERIFY(!workspace().table()->candidates()[1].classification);
    // The model's entropy is now the figure computed from the posteriors, kept with nine digits,
    // while the column on view rounds it to 0.881. Before the drop this cell was empty.
    QCOMPARE(workspace().table()->candidates()[2].entropy, std::string("0.881048034"));
    const QModelIndex entropy = workspace().table()->index(2, ModelsTable::section(ModelColumn::posteriorEntropy));
    QCOMPARE(entropy.data().toString(), QStringLiteral("0.881"));

    // What a reviewer will ask: here, among others, the one-class model.
    auto* check = models->findChild<QLabel*>(QStringLiteral("reportCheckText"));
    QVERIFY(check->isVisible());
    QVERIFY2(check->text().contains(QStringLiteral("No one-class model")), qPrintable(check->text()));

    auto* classes = models->findChild<QTableWidget*>(QStringLiteral("classesTable"));
    QTRY_VERIFY(classes->isVisible());
    QCOMPARE(classes->rowCount(), 3);
    QCOMPARE(classes->item(0, 2)->text(), QStringLiteral("34"));
    QCOMPARE(classes->item(0, 4)->text(), QStringLiteral("0.774"));
    // Another row has no posteriors: the panel goes.
    QVERIFY(QTest::qWaitForWindowActive(models));
    models->grid()->setFocus();
    QTest::keyClick(models->grid(), Qt::Key_Up);
    QVERIFY(!classes->isVisible());

    QTest::keySequence(models->grid(), QKeySequence::Undo);
    QVERIFY(!workspace().table()->candidates()[2].classification);
    // Undo takes back both parts of the step, the classification and the entropy that came from
    // it. An entropy left behind would be a number without a source.
    QCOMPARE(workspace().table()->candidates()[2].entropy, std::string());
}

// Follows one paste through its preview. Of three data lines the last has a BIC of "31x892" and is
// left out, so two models remain; "32,062" is read as 32062; N is missing and has to be typed; and
// a column the reader does not know is ignored until the user names it.
void TestModelsWnd::pastesATableAfterAPreview()
{
    ModelsWnd* models = openModels();
    QApplication::clipboard()->setText(QStringLiteral("Classes\tBIC\tEntropy\tdf\n"
                                                      "1\t32,374\t\u2014\t7\n"
                                                      "2\t32,062\t.747\t15\n"
                                                      "3\t31x892\t.774\t23\n"));
    bool checked = false;
    whenShown([&](PasteTableDlg* dialog) {
        QPushButton* ok = dialog->buttons()->button(QDialogButtonBox::Ok);
        // Nothing can be added before N is given.
        QVERIFY(dialog->problemsText()->text().contains(QStringLiteral("No column gives N")));
        QVERIFY(dialog->problemsText()->text().contains(QStringLiteral("Line 4")));
        QTest::keyClicks(dialog->sampleSize(), QStringLiteral("1377"));
        QCOMPARE(dialog->rowsTable()->rowCount(), 2);
        // The preview's cells are addressed by the ModelColumn value itself, not by
        // ModelsTable::section(), which is for the main grid.
        QCOMPARE(dialog->rowsTable()->item(1, int(ModelColumn::bic))->text(), QStringLiteral("32062"));
        // "df" is left out until the user says what it is.
        auto* df = qobject_cast<QComboBox*>(dialog->columnsTable()->cellWidget(3, 1));
        QCOMPARE(df->currentText(), QStringLiteral("ignored"));
        df->setCurrentIndex(df->findText(QStringLiteral("parameters")));
        // setCurrentIndex does not send activated, which Qt emits only when a user picks an entry,
        // so the test sends it as the click would have.
        emit df->activated(df->currentIndex());
        QTRY_COMPARE(dialog->rowsTable()->item(0, int(ModelColumn::parameters))->text(), QStringLiteral("7"));
        // Read again, the column table keeps its columns as wide as they need.
        auto* choice = qobject_cast<QComboBox*>(dialog->columnsTable()->cellWidget(3, 1));
        QVERIFY(dialog->columnsTable()->columnWidth(1) >= choice->sizeHint().width());
        QVERIFY(dialog->columnsTable()->columnWidth(2) > 100);
        QCOMPARE(ok->text(), QStringLiteral("Add 2 model(s)"));
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    models->grid()->setFocus();
    QTest::keySequence(models->grid(), QKeySequence::Paste);
    QVERIFY(checked);
    QCOMPARE(workspace().table()->rowCount(), 2);
    QCOMPARE(workspace().table()->candidates()[1].n, std::string("1377"));
    QCOMPARE(workspace().table()->candidates()[1].parameters, std::string("15"));
    QVERIFY(workspace().table()->candidates()[1].source.find("pasted") == 0);

    // Cancelled, nothing is added.
    whenShown([](PasteTableDlg* dialog) {
        // Accepted or cancelled, the table must be as the dialog promised: the two models of the
        // first paste are still the only ones.
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    click(models->button("pasteBtn"));
    QCOMPARE(workspace().table()->rowCount(), 2);
}

// Entropy R² is not the entropy the criterion needs, so it is converted with the class proportions
// of the same row. The check covers the whole way of the result: into the preview, the table, the
// tooltip that explains it, and the autosave. The converted figures keep three decimals, as many
// as the pasted ones.
void TestModelsWnd::conversionsStayWithTheirRow()
{
    ModelsWnd* models = openModels();
    // Entropy R-squared with the class proportions, as a latent class program prints them.
    QApplication::clipboard()->setText(
        QStringLiteral("Model\tN\tClasses\tBIC(LL)\tEntropy R\u00b2\t"
                       "Class proportions\n"
                       "2-class\t1377\t2\t32062\t0.650\t0.6/0.4\n"
                       "3-class\t1377\t3\t31892\t0.700\t"
                       "0.5/0.3/0.2\n"));
    whenShown([](PasteTableDlg* dialog) {
        // The choice reads "Entropy R²" whole, not a UTF-8 text taken for Latin-1.
        auto* r2 = qobject_cast<QComboBox*>(dialog->columnsTable()->cellWidget(4, 1));
        QCOMPARE(r2->currentText(), QStringLiteral("Entropy R\u00b2"));
        auto* bic = qobject_cast<QComboBox*>(dialog->columnsTable()->cellWidget(3, 1));
        bic->setCurrentIndex(bic->findText(QStringLiteral("BIC")));
        emit bic->activated(bic->currentIndex());
        // Assigning the column makes the dialog read the table again, perhaps not at once, so the
        // check waits for the converted figure before OK is pressed.
        QTRY_COMPARE(dialog->rowsTable()->item(1, int(ModelColumn::entropy))->text(), QStringLiteral("0.719"));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    models->grid()->setFocus();
    QTest::keySequence(models->grid(), QKeySequence::Paste);
    QCOMPARE(workspace().table()->rowCount(), 2);
    // 1 - 0.3 * H(.5, .3, .2) / ln 3 = 0.7188; 1 - 0.35 * H(.6, .4) / ln 2 = 0.6602
    QCOMPARE(workspace().table()->candidates()[0].entropy, std::string("0.660"));
    QCOMPARE(workspace().table()->candidates()[1].entropy, std::string("0.719"));
    const QString tip =
        workspace().table()->index(1, ModelsTable::section(ModelColumn::label)).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("Converted: Entropy R\u00b2 0.700 converted to relative "
                                         "entropy 0.719 with the class proportions 0.5/0.3/0.2")),
             qPrintable(tip));
    // The conversion is saved with the row, apart from where it came from.
    QCoreApplication::processEvents(); // the autosave waits for the event loop
    ModelsTable restarted;
    keepModels(&restarted, autosavePath());
    QCOMPARE(restarted.rowCount(), 2);
    QCOMPARE(restarted.candidates()[1].conversions, workspace().table()->candidates()[1].conversions);
    QCOMPARE(restarted.candidates()[1].source, std::string("pasted"));
}

// Writes the table in each format and looks for marks that only that format has, then takes the
// longest way: Markdown out, table emptied, Markdown pasted in, and label, BIC and entropy
// compared as texts. The label with a comma is there to show whether CSV quotes it.
void TestModelsWnd::exportsReadBackAndMethodsText()
{
    workedExample();
    ModelsWnd* models = openModels();
    typeInCell(models, 0, ModelsTable::section(ModelColumn::label), QStringLiteral("equal, diagonal"));
    // A copy, not a reference: the table is emptied below, and these rows are what the pasted ones
    // are compared with.
    const std::vector<Candidate> before = workspace().table()->candidates();
    QTemporaryDir folder;
    const auto exported = [&](const char* name) {
        models->exportTableFile(folder.filePath(QLatin1String(name)));
        QFile file(folder.filePath(QLatin1String(name)));
        // A file that was not written gives an empty text, so the checks on its content fail
        // instead of the test stopping here.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString csv = exported("models.csv");
    QVERIFY(csv.startsWith(QStringLiteral("Label,N,K,BIC,Entropy,Tarnex,")));
    // For K = 1 the added term is 0, so the Tarnex column repeats BIC as 32374, followed by a
    // difference of 0 and rank 1.
    QVERIFY(csv.contains(QStringLiteral("\n\"equal, diagonal\",1377,1,32374,1.00,32374,0,1,")));
    QVERIFY(exported("models.tex").contains(QStringLiteral("\\toprule")));
    QVERIFY(exported("models.html").contains(QStringLiteral("<td><b>32374.0</b></td>")));
    const QString markdown = exported("models.md");
    QVERIFY(markdown.contains(QStringLiteral("| equal, diagonal | 1377 | 1 |")));

    // The Markdown file pasted back gives the same models.
    workspace().table()->replaceAll({});
    QApplication::clipboard()->setText(markdown);
    whenShown([](PasteTableDlg* dialog) {
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    click(models->button("pasteBtn"));
    QVERIFY2(workspace().table()->rowCount() == 4, qPrintable(markdown));
    for (std::size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(workspace().table()->candidates()[i].label, before[i].label);
        QCOMPARE(workspace().table()->candidates()[i].bic, before[i].bic);
        QCOMPARE(workspace().table()->candidates()[i].entropy, before[i].entropy);
    }

    // A file with an ending no format has is refused, and nothing is written.
    ModalWatcher watcher;
    models->exportTableFile(folder.filePath(QStringLiteral("models.docx")));
    QTRY_COMPARE(watcher.texts.size(), 1);
    QVERIFY(watcher.texts[0].contains(QStringLiteral("none of these endings")));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("models.docx"))));

    click(models->button("copyMethodsBtn"));
    const QString methods = QApplication::clipboard()->text();
    QVERIFY2(methods.contains(QStringLiteral("Tarnex preferred K = 1")), qPrintable(methods));
    QVERIFY(
        methods.contains(QStringLiteral("For N = 1377, we compared four models with K = 1 to 4")));
    QVERIFY(methods.contains(QStringLiteral("computed with Tarnex 1.1.")));
    QVERIFY(methods.contains(QStringLiteral("References")));
}

// The window built empty, then given rows: their figures are not cut.
void TestModelsWnd::addedRowsAreShownWhole()
{
    ModelsWnd* models = openModels();
    QHeaderView* header = models->grid()->horizontalHeader();
    // Taken before any row exists; the wait below compares with it because the widening may come a
    // turn of the event loop later.
    const int narrowN = header->sectionSize(ModelsTable::section(ModelColumn::n));
    calculate("1377000", "2", "32062", ".747");
    QTRY_VERIFY(header->sectionSize(ModelsTable::section(ModelColumn::n)) > narrowN);
    // Called through the base class, where sizeHintForColumn is public; QTableView declares its
    // own override protected.
    QVERIFY(header->sectionSize(ModelsTable::section(ModelColumn::n)) >=
            static_cast<QAbstractItemView*>(models->grid())->sizeHintForColumn(ModelsTable::section(ModelColumn::n)));
    // A column the user made wider stays so.
    header->resizeSection(ModelsTable::section(ModelColumn::k), 200);
    calculate("1377000", "3", "31892", ".774");
    // Lets pending events run, so that a widening still waiting would happen before the width is
    // checked.
    QTest::qWait(0);
    QCOMPARE(header->sectionSize(ModelsTable::section(ModelColumn::k)), 200);
}

// A preview must stay quick for any size, so it lists a part of the rows and of the problems and
// counts the rest: 500 of 100000 models, and 50 of 120 unreadable lines, which leaves 70. What is
// added is not cut down.
void TestModelsWnd::largePasteIsPreviewedInPart()
{
    ModelsWnd* models = openModels();
    QString text = QStringLiteral("K\tN\tBIC\tEntropy\n");
    // K runs from 1 to 6, BIC is "3", a counter and ".5". The last line has i = 99999, and 99999
    // modulo 9999 is 9, so its BIC is 39.5; the final check uses this to show that the last row
    // arrived intact.
    for (int i = 0; i < 100'000; ++i)
        text += QStringLiteral("%1\t1377\t3%2.5\t.7%3\n").arg(1 + i % 6).arg(i % 9999).arg(i % 99);
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("2\t1377\tbroken\t.7\n");
    QApplication::clipboard()->setText(text);
    whenShown([](PasteTableDlg* dialog) {
        // The preview shows a part and says so; every row is still added.
        QCOMPARE(dialog->rowsTable()->rowCount(), int(previewRows));
        const QString problems = dialog->problemsText()->text();
        QVERIFY(problems.contains(QStringLiteral("The first 500 of the 100000 models are shown.")));
        QVERIFY(problems.contains(QStringLiteral("\u2026 and 70 more lines that cannot be read.")));
        QCOMPARE(problems.count(QStringLiteral("Line ")), int(listedProblems));
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    click(models->button("pasteBtn"));
    QCOMPARE(workspace().table()->rowCount(), 100'000);
    QCOMPARE(workspace().table()->candidates()[99'999].bic, std::string("39.5"));
}

// A file far too large, a binary one, 500 outputs at once, and a clipboard
// beyond any table: each read or refused with a message, the window usable.
void TestModelsWnd::hostileFilesAndTexts()
{
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray output = fixture.readAll();
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("many")));
    // Numbers are padded to three digits, so sorting by name and by number gives the same order,
    // and row 499 must come from m499.out. The contents are all alike: outputs read from files are
    // not merged when equal.
    for (int i = 0; i < 500; ++i) {
        QFile copy(folder.filePath(QStringLiteral("many/m%1.out").arg(i, 3, 10, QLatin1Char('0'))));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(output);
    }
    QFile huge(folder.filePath(QStringLiteral("huge.out")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(200LL * 1024 * 1024)); // sparse: 200 MB that take no disk
    huge.close();
    QFile binary(folder.filePath(QStringLiteral("binary.out")));
    QVERIFY(binary.open(QIODevice::WriteOnly));
    // Bytes that look random but are the same on every run. The product is unsigned, so it wraps
    // around in a defined way, and the shift keeps its top eight bits.
    for (int i = 0; i < 65536; ++i)
        binary.putChar(char((i * 2654435761u) >> 24));
    binary.close();

    ModalWatcher watcher;
    models->loadOutputFiles({folder.filePath(QStringLiteral("many")),
                             folder.filePath(QStringLiteral("huge.out")),
                             folder.filePath(QStringLiteral("binary.out"))});
    // Longer than the usual wait, since 502 files are read before loading ends.
    QTRY_VERIFY_WITH_TIMEOUT(!models->isLoading(), 60'000);
    QCOMPARE(workspace().table()->rowCount(), 500);
    QVERIFY(startsWith(workspace().table()->candidates()[499].source, "m499.out; TITLE: "));
    QTRY_COMPARE(watcher.texts.size(), 1);
    QVERIFY2(watcher.texts[0].contains(QStringLiteral("huge.out: is too large")),
             qPrintable(watcher.texts[0]));
    QVERIFY(watcher.texts[0].contains(QStringLiteral("binary.out: is not an Mplus output")));

    // QString stores two bytes per character, so this is 140 MB of text. It is taken off the
    // clipboard again at the end, as it would otherwise stay there for the tests that follow.
    QApplication::clipboard()->setText(QString(70'000'000, QLatin1Char('7')));
    QVERIFY(QTest::qWaitForWindowActive(models));
    click(models->button("pasteBtn"));
    QTRY_COMPARE(watcher.texts.size(), 2);
    QVERIFY(watcher.texts[1].contains(QStringLiteral("70.0 million characters")));
    QCOMPARE(workspace().table()->rowCount(), 500);
    QApplication::clipboard()->clear();
}

// waitInBackground keeps the window alive while a future runs and tells by its result whether the
// work ended, true, or the user gave up, false. Three futures show the cases: finished beforehand,
// never finished while waiting, and finished during the wait.
void TestModelsWnd::longReadingCanBeCancelled()
{
    ModelsWnd* models = openModels();
    QPromise<void> work;
    // Started but not finished until the wait was given up, so the only way out of that wait is
    // the Cancel in the dialog.
    work.start();
    // A quick reading shows nothing; a long one a progress dialog whose Cancel ends the wait.
    QPromise<void> quick;
    quick.start();
    quick.finish();
    QVERIFY(waitInBackground(models, QStringLiteral("Reading"), quick.future()));

    bool offered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            // Stopped at once: the lambda refers to local variables and should act on this one
            // dialog only.
            poll.stop();
            offered = progress->labelText() == QStringLiteral("Reading the table");
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    });
    poll.start(20);
    QVERIFY(!waitInBackground(models, QStringLiteral("Reading the table"), work.future()));
    QVERIFY(offered);
    // The future outlives the wait, so giving up does not end the work itself; it is finished here
    // to leave no promise open.
    work.finish();

    QPromise<void> finishing;
    finishing.start();
    // Fires from inside the wait and ends it from the work's side. After that no modal dialog may
    // be left, or the window would stay blocked.
    QTimer::singleShot(700, [&] { finishing.finish(); });
    QVERIFY(waitInBackground(models, QStringLiteral("Reading"), finishing.future()));
    QVERIFY(!QApplication::activeModalWidget());
}

// Size and place are stored when the window closes and used by the next one. Stored figures are
// not taken blindly: a place partly off the screen must be moved back in, and a size beyond it
// reduced.
void TestModelsWnd::remembersItsPlace()
{
    ModelsWnd* models = openModels();
    models->resize(700, 450);
    models->close();
    models = openModels();
    QCOMPARE(models->size(), QSize(700, 450));

    // Placed or restored, it always lies within the screen and is shrunk to fit.
    models->setGeometry(-280, -160, 1960, 1318);
    models->close();
    models = openModels();
    // availableGeometry leaves out panels and docks, and frameGeometry includes the title bar, so
    // the window must be wholly reachable and not just its contents.
    const QRect available = models->screen()->availableGeometry();
    QVERIFY2(available.contains(models->frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                            .arg(models->frameGeometry().x())
                            .arg(models->frameGeometry().y())
                            .arg(models->frameGeometry().width())
                            .arg(models->frameGeometry().height())
                            .arg(available.width())
                            .arg(available.height())));
}

// A screen reader gets its words from the accessible name and description. A plot and a summary
// would otherwise be silent, so their figures have to be in the description; the grid must offer
// its cells one by one through the table interface.
void TestModelsWnd::readableByScreenReaders()
{
    workedExample();
    ModelsWnd* models = openModels();
    for (QWidget* widget :
         {static_cast<QWidget*>(models->grid()), static_cast<QWidget*>(models->summaryText()),
          static_cast<QWidget*>(models->plot())}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QVERIFY(!accessible->text(QAccessible::Name).isEmpty());
    }
    QAccessibleInterface* plot = QAccessible::queryAccessibleInterface(models->plot());
    QVERIFY(plot->text(QAccessible::Description).contains(QStringLiteral("K = 4: 32618.5")));
    QAccessibleInterface* summary = QAccessible::queryAccessibleInterface(models->summaryText());
    QVERIFY(summary->text(QAccessible::Name).contains(QStringLiteral("Summary")));
    QVERIFY(summary->text(QAccessible::Description).contains(QStringLiteral("BIC prefers K = 4")));
    // A cell of the grid, with its text.
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(models->grid());
    QAccessibleTableInterface* cells = grid->tableInterface();
    QVERIFY(cells);
    QAccessibleInterface* cell = cells->cellAt(1, ModelsTable::section(ModelColumn::bic));
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("32062"));
}

// A label from a TITLE, a paste or a session is shown as it stands: never as
// markup that draws a fake line or loads a local file into the window.
void TestModelsWnd::labelsAreNeverMarkup()
{
    ModelsWnd* models = openModels();
    const std::string fake = "<font size=7 color=red>Tarnex prefers K = 3</font>";
    std::vector<Candidate> rows(2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first row must win for its label to appear in the summary. It does: with N = 500 and
        // entropy .8, K = 2 has 4000 + 200·ln 2 = 4138.6 and K = 3 has 4001 + 200·ln 3 = 4220.7.
        rows[i].label = i ? "<img src=\"/etc/tarnex.png\">" : fake;
        rows[i].n = "500";
        rows[i].k = std::to_string(i + 2);
        rows[i].bic = std::to_string(4000 + i);
        rows[i].entropy = ".8";
        rows[i].source = fake;
    }
    workspace().table()->insertCandidates(0, rows, QStringLiteral("Add"));
    QCOMPARE(models->summaryText()->textFormat(), Qt::PlainText);
    QVERIFY(models->summaryText()->text().contains(QString::fromStdString(fake)));
    const QAbstractItemModel* shown = models->grid()->model();
    const QString tip =
        shown->index(0, ModelsTable::section(ModelColumn::label)).data(Qt::ToolTipRole).toString();
    QVERIFY2(tip.contains(QStringLiteral("&lt;font size=7")), qPrintable(tip));
    QVERIFY(!tip.contains(QStringLiteral("<font")));
    // The tooltip's rich text shows exactly the text it was given.
    QTextDocument document;
    document.setHtml(tip);
    QVERIFY(document.toPlainText().contains(QString::fromStdString("From: " + fake)));
}

// Several files dropped (or chosen in Open posteriors…) each go to their model;
// a file that fits none is named with its reason.
void TestModelsWnd::severalPosteriorFilesAtOnce()
{
    ModelsWnd* models = openModels();
    std::vector<Candidate> rows(3);
    const char* shape[][3] = {{"272", "3", "2346"}, {"150", "3", "580"}, {"150", "2", "590"}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].n = shape[i][0];
        rows[i].k = shape[i][1];
        rows[i].bic = shape[i][2];
    }
    workspace().table()->insertCandidates(0, rows, QStringLiteral("Add"));
    QTemporaryDir folder;
    QStringList paths;
    for (const char* name : {"mclust-faithful-z.csv", "sklearn-iris-proba.csv"}) {
        paths << folder.filePath(QLatin1String(name));
        QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/posteriors/") + QLatin1String(name),
                            paths.back()));
    }
    paths << folder.filePath(QStringLiteral("one.csv"));
    // Three rows in a single column, so one class. Such a file says nothing about how well classes
    // separate, and the window explains that instead of looking for a model.
    QFile one(paths.back());
    QVERIFY(one.open(QIODevice::WriteOnly) && one.write("V1\n1\n1\n1\n") > 0);
    one.close();
    ModalWatcher watcher(models);
    QVERIFY(dropFiles(models, paths));
    QTRY_VERIFY(!models->isLoading());
    QTRY_COMPARE(watcher.texts.size(), 1);
    QVERIFY2(watcher.texts[0].contains(QStringLiteral(
                 "Note: one.csv holds one class: a one-class model has no classification to "
                 "judge, so it is given to no model.")),
             qPrintable(watcher.texts[0]));
    QVERIFY(workspace().table()->candidates()[0].classification);
    QVERIFY(workspace().table()->candidates()[1].classification);
    QVERIFY(!workspace().table()->candidates()[2].classification);
}

// An entropy above 1 reads well as a number, so only the range check can stop it. Left in, the row
// would win by far: 32374 + 2·(1 - 13)·1377·ln 5 = -20814.7. It is marked and unranked in the
// table, the summary gives row and reason, and the ranks of the other four stay as they were.
void TestModelsWnd::impossibleValuesLeaveTheirRowOut()
{
    workedExample();
    calculate("1377", "5", "32374", "13");
    // The main window computes it as it always did; the comparison refuses it.
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("-20814.7"));
    ModelsWnd* models = openModels();
    const QAbstractItemModel* shown = models->grid()->model();
    const QModelIndex entropy = shown->index(4, ModelsTable::section(ModelColumn::entropy));
    // Tooltips are passed through plainToolTip, so the expected text has to take the same way.
    QCOMPARE(entropy.data(Qt::ToolTipRole).toString(),
             framework::plainToolTip(QStringLiteral("the entropy 13 lies outside 0 to 1")));
    QVERIFY(entropy.data(Qt::BackgroundRole).isValid());
    QCOMPARE(shown->index(4, ModelsTable::section(ModelColumn::rank)).data().toString(), QString());
    QCOMPARE(shown->index(0, ModelsTable::section(ModelColumn::rank)).data().toString(),
             QStringLiteral("1 \u2605 preferred"));
    const QString summary = models->summary();
    QVERIFY2(summary.contains(QStringLiteral("Tarnex prefers K = 1, BIC prefers K = 4")),
             qPrintable(summary));
    QVERIFY(summary.contains(
        QStringLiteral("1 model left out: row 5, the entropy 13 lies outside 0 to 1.")));
}

// Here two models are the same when their numbers are: the pasted "0.747" equals the ".747" in the
// table, although a calculation typed in another way gets a row of its own. Two of the three lines
// are left out, so OK offers 1 model, 3 with the box ticked, and 1 again.
void TestModelsWnd::pasteLeavesOutModelsAlreadyThere()
{
    workedExample();
    ModelsWnd* models = openModels();
    QApplication::clipboard()->setText(QStringLiteral("K\tN\tBIC\tEntropy\n"
                                                      "1\t1377\t32374\t1.00\n"
                                                      "2\t1377\t32062\t0.747\n"
                                                      "5\t1377\t31800\t.8\n"));
    bool checked = false;
    whenShown<PasteTableDlg>([&](PasteTableDlg* dialog) {
        QPushButton* ok = dialog->buttons()->button(QDialogButtonBox::Ok);
        QVERIFY2(dialog->problemsText()->text().contains(
                     QStringLiteral("2 models are already in the table with the same label, N, K "
                                    "and numbers (rows 1, 2 below); they are left out.")),
                 qPrintable(dialog->problemsText()->text()));
        QCOMPARE(ok->text(), QStringLiteral("Add 1 model(s)"));
        // A click in the middle of a wide check box may fall beside its text and do nothing, so
        // the test aims 8 pixels in from the left, at the box itself.
        const QPoint box(8, dialog->addAgain()->height() / 2);
        QTest::mouseClick(dialog->addAgain(), Qt::LeftButton, {}, box);
        QCOMPARE(ok->text(), QStringLiteral("Add 3 model(s)"));
        QTest::mouseClick(dialog->addAgain(), Qt::LeftButton, {}, box);
        checked = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    click(models->button("pasteBtn"));
    QVERIFY(checked);
    QCOMPARE(workspace().table()->rowCount(), 5);
    QCOMPARE(workspace().table()->candidates()[4].k, std::string("5"));
}

// One mark cannot be both: "1,377" needs a thousands separator and "0,747" a decimal comma. The
// dialog blocks OK until the user decides, because a guess would silently change a number by a
// factor of a thousand.
void TestModelsWnd::commaReadTwoWaysMustBeSettled()
{
    ModelsWnd* models = openModels();
    QApplication::clipboard()->setText(
        QStringLiteral("K\tN\tBIC\tEntropy\n2\t1,377\t32062\t0,747\n3\t1377\t31892\t.774\n"));
    bool checked = false;
    whenShown<PasteTableDlg>([&](PasteTableDlg* dialog) {
        QPushButton* ok = dialog->buttons()->button(QDialogButtonBox::Ok);
        QVERIFY(!ok->isEnabled());
        QVERIFY(dialog->problemsText()->text().contains(QStringLiteral(
            "The comma is a thousands separator in column \u201cN\u201d (\u201c1,377\u201d is "
            "1377) but a decimal comma in column \u201cEntropy\u201d (\u201c0,747\u201d is "
            "0.747)")));
        // With the decimal comma, the count is refused: never N = 1.
        dialog->decimalMark()->setCurrentIndex(2);
        QVERIFY(dialog->problemsText()->text().contains(QStringLiteral("is not a whole number")));
        QCOMPARE(ok->text(), QStringLiteral("Add 1 model(s)"));
        QVERIFY(ok->isEnabled());
        checked = true;
    });
    click(models->button("pasteBtn"));
    QVERIFY(checked);
    // The act ends without pressing OK, so whenShown rejects the dialog. OK being enabled again
    // must not have added anything by itself.
    QCOMPARE(workspace().table()->rowCount(), 0);
}

// mclust prints BIC with the opposite sign, 2·LL - p·ln N. The table proves it: 2·(-843.2) - 11·ln
// 150 = -1741.52, exactly what the column holds. The box is therefore ticked on its own, and the
// preview shows 1741.52, on the scale where smaller is better.
void TestModelsWnd::mclustScaleTakenOnEvidence()
{
    ModelsWnd* models = openModels();
    QApplication::clipboard()->setText(
        QStringLiteral("G\tN\tLL\tnpar\tBIC\tEntropy\n2\t150\t-843.2\t11\t-1741.52\t0.95\n"
                       "3\t150\t-795.8\t17\t-1676.78\t0.93\n"));
    bool checked = false;
    whenShown<PasteTableDlg>([&](PasteTableDlg* dialog) {
        QVERIFY(dialog->mclustScale()->isChecked());
        QVERIFY(dialog->problemsText()->text().contains(QStringLiteral("mclust's scale")));
        QCOMPARE(dialog->rowsTable()->item(0, int(ModelColumn::bic))->text(), QStringLiteral("1741.52"));
        // The user may insist on the usual scale.
        const QPoint box(8, dialog->mclustScale()->height() / 2);
        QTest::mouseClick(dialog->mclustScale(), Qt::LeftButton, {}, box);
        QCOMPARE(dialog->rowsTable()->item(0, int(ModelColumn::bic))->text(), QStringLiteral("-1741.52"));
        // Ticked again before OK, so the values go in with their sign turned. K = 3 then has the
        // smaller BIC, 1676.78 against 1741.52; with the sign left as pasted, K = 2 would be
        // preferred.
        QTest::mouseClick(dialog->mclustScale(), Qt::LeftButton, {}, box);
        checked = true;
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    click(models->button("pasteBtn"));
    QVERIFY(checked);
    QCOMPARE(workspace().table()->candidates()[1].bic, std::string("1676.78"));
    QVERIFY(models->summary().contains(QStringLiteral("BIC prefers K = 3")));
}

// The action takes its label from the current row and changes all rows that share it, so clicking
// any one of the three is enough. That it is one step shows in a single undo bringing the old
// label back.
void TestModelsWnd::renameSeriesInOneStep()
{
    std::vector<Candidate> rows;
    for (const char* k : {"1", "2", "3"}) {
        Candidate c;
        c.label = "LPA";
        c.n = "500";
        c.k = k;
        rows.push_back(c);
    }
    // A copy of the last model under another label: it differs in nothing else, so the label alone
    // must decide which rows are renamed.
    rows.push_back(rows.back());
    rows.back().label = "other";
    workspace().table()->insertCandidates(0, rows, QStringLiteral("Add"));
    ModelsWnd* models = openModels();
    QTableView* grid = models->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, ModelsTable::section(ModelColumn::k))).center());
    whenShown<QInputDialog>([](QInputDialog* dialog) {
        QVERIFY(
            dialog->labelText().contains(QStringLiteral("3 model(s) labelled \u201cLPA\u201d")));
        QCOMPARE(dialog->textValue(), QStringLiteral("LPA"));
        dialog->setTextValue(QStringLiteral("LPA, equal variances"));
        dialog->accept();
    });
    auto* rename = grid->findChild<QAction*>(QStringLiteral("renameSeriesAction"));
    QVERIFY(rename && grid->actions().contains(rename));
    rename->trigger();
    for (int row = 0; row < 3; ++row)
        QCOMPARE(workspace().table()->candidates()[std::size_t(row)].label,
                 std::string("LPA, equal variances"));
    QCOMPARE(workspace().table()->candidates()[3].label, std::string("other"));
    workspace().table()->undo();
    QCOMPARE(workspace().table()->candidates()[2].label, std::string("LPA"));

    // A data set is renamed the same way, beside the series; its column shows
    // once the table holds more than one.
    const int dataSet = ModelsTable::section(ModelColumn::dataSet);
    QVERIFY(grid->isColumnHidden(dataSet));
    // The column is hidden because no row has a data set yet; it has to be on view before cells in
    // it can be clicked and typed into.
    grid->horizontalHeader()->findChild<QAction*>(QStringLiteral("showColumn%1").arg(dataSet))->trigger();
    QVERIFY(!grid->isColumnHidden(dataSet));
    models->activateWindow(); // the dialog took the focus with it
    QVERIFY(QTest::qWaitForWindowActive(models));
    // Rows 0 and 1 get the name and row 2 of the same series does not, so the renaming below must
    // change two models, going by data set and not by label.
    for (const int row : {0, 1})
        typeInCell(models, row, dataSet, QStringLiteral("rep1/data.dat"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, ModelsTable::section(ModelColumn::k))).center());
    whenShown<QInputDialog>([](QInputDialog* dialog) {
        QVERIFY(dialog->labelText().contains(QStringLiteral("2 model(s) of \u201crep1/data.dat\u201d")));
        dialog->setTextValue(QStringLiteral("girls.dat"));
        dialog->accept();
    });
    grid->findChild<QAction*>(QStringLiteral("renameDataSetAction"))->trigger();
    QCOMPARE(workspace().table()->candidates()[1].dataSet, std::string("girls.dat"));
    QCOMPARE(workspace().table()->candidates()[2].dataSet, std::string());
    QVERIFY2(models->summary().contains(QStringLiteral("Data set girls.dat (N = 500)")),
             qPrintable(models->summary()));
}

// The cases are tables on which two readers could easily part: odd values, repeats, missing
// columns, trailing commas, and files as other programs write them. A case adds only what differs
// from a plain table, and N is given just where the table has none.
void TestModelsWnd::windowAndCliAgree_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("options"); // tarnex-cli's answer to what the preview settles
    QTest::addColumn<QString>("n");           // N for every row, typed in the preview
    const QByteArray example = "Model\tK\tN\tBIC\tEntropy\n"
                               "equal\t1\t1377\t32374\t1.00\n"
                               "equal\t2\t1377\t32062\t.747\n"
                               "equal\t3\t1377\t31892\t.774\n";
    // A fixture that cannot be opened becomes an empty table, which the test then notices, since
    // the window adds no row from it.
    const auto fixture = [](const char* name) {
        QFile file(QStringLiteral(TARNEX_FIXTURES "/packages/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The same impossible figure as in the window's own test, so both programs must leave the row
    // out and say so alike.
    QTest::newRow("an impossible entropy") << example + "equal\t4\t1377\t32374\t13\n"
                                           << QStringList{} << QString();
    // Everything after the first line break is the table without its header, so the three models
    // follow each other twice under one header.
    QTest::newRow("the same rows twice")
        << example + example.mid(example.indexOf('\n') + 1) << QStringList{} << QString();
    // The two models with one class lie 0.4 apart, less than the half unit a BIC in whole numbers
    // leaves open. The new one has no entropy, which for K = 1 makes no difference, as its term is
    // 0.
    QTest::newRow("two labels, a tie") << example + "free\t1\t1377\t32374.4\t\n"
                                       << QStringList{} << QString();
    QTest::newRow("an empty class") << QByteArray("K\tN\tBIC\tEntropy\tSmallest class\n"
                                                  "2\t900\t8000\t.8\t0.3\n3\t900\t7990\t.8\t0\n")
                                    << QStringList{} << QString();
    // Each row has five fields against four in the header, the last one empty. The extra field
    // must not shift the columns.
    QTest::newRow("rows ending in a comma")
        << QByteArray("N,K,BIC,Entropy\n1377,2,32062,0.747,\n1377,3,31892,0.774,\n")
        << QStringList{} << QString();
    // A # at the start is part of the label here, not a sign that the line is a comment to be
    // skipped.
    QTest::newRow("a label starting with #") << example + "# final\t4\t1377\t31832\t.794\n"
                                             << QStringList{} << QString();
    // What the numbers prove needs no option.
    QTest::newRow("mclust, written by R")
        << fixture("mclust-faithful-write.csv") << QStringList{} << QString();
    QTest::newRow("no entropy column")
        << QByteArray("Label\tN\tK\tLL\tp\tBIC\nx\t500\t2\t-2000\t10\t4062.1\n"
                      "x\t500\t3\t-1950\t15\t3993.2\n")
        << QStringList{} << QString();
    QTest::newRow("one model alone prefers nothing")
        << QByteArray("K\tN\tBIC\tEntropy\n2\t500\t4000\t.8\n") << QStringList{} << QString();
    QTest::newRow("a parameter count below 0")
        << QByteArray("K\tN\tBIC\tEntropy\tLL\tp\n2\t500\t4000\t.8\t-1950\t-5\n"
                      "3\t500\t3990\t.8\t-1900\t-1e308\n")
        << QStringList{} << QString();
    QTest::newRow("scikit-learn, written by pandas")
        << fixture("sklearn-iris-to_csv.csv") << QStringList{} << QString();
    const auto journal = [](const char* name) {
        QFile file(QStringLiteral(TARNEX_FIXTURES "/journals/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QTest::newRow("K in the labels")
        << journal("k-in-labels.md") << QStringList{} << QStringLiteral("1200");
    QTest::newRow("models as columns")
        << journal("turned.tsv") << QStringList{} << QStringLiteral("1200");
    QTest::newRow("typos") << journal("typos.tsv") << QStringList{} << QString();
    QTest::newRow("-2LL holding LL")
        << journal("minus2ll-holding-ll.tsv") << QStringList{} << QString();
}

// The window's paste and tarnex-cli read the same table into the same decision.
void TestModelsWnd::windowAndCliAgree()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, options);
    QFETCH(QString, n);
    ModelsWnd* models = openModels();
    QApplication::clipboard()->setText(QString::fromUtf8(table));
    whenShown<PasteTableDlg>([n](PasteTableDlg* dialog) {
        // For most cases n is empty and this types nothing; where it is given, the command line
        // gets the same value through --n.
        QTest::keyClicks(dialog->sampleSize(), n);
        QTest::mouseClick(dialog->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    if (!n.isEmpty())
        options << QStringLiteral("--n") << n;
    click(models->button("pasteBtn"));
    QVERIFY(workspace().table()->rowCount() > 0);
    const std::string window =
        report(workspace().table()->candidates(), workspace().table()->comparison(), ReportFormat::json);

    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("table.txt")));
    // The file is written byte for byte as the case defines it and closed before the other program
    // starts, so nothing is still in a buffer when it reads.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(table) == table.size());
    file.close();
    QProcess cli;
    cli.start(QStringLiteral(TARNEX_CLI),
              options +
                  QStringList{QStringLiteral("--format"), QStringLiteral("json"), file.fileName()});
    // False also when the program could not be started, so a missing executable fails here and not
    // in the comparison.
    QVERIFY(cli.waitForFinished(60'000));
    // Where the rows came from, and the columns a file leaves out, are the one difference.
    const auto decision = [](const QByteArray& json) {
        QJsonObject root = QJsonDocument::fromJson(json).object();
        QJsonArray rows = root.value(QStringLiteral("models")).toArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // toObject() returns a copy, so the shortened row has to be put back into the array,
            // and the array into the root.
            QJsonObject row = rows[i].toObject();
            row.remove(QStringLiteral("source"));
            rows[i] = row;
        }
        root.insert(QStringLiteral("models"), rows);
        root.remove(QStringLiteral("columns_left_out"));
        return root;
    };
    const QJsonObject fromWindow = decision(QByteArray::fromStdString(window));
    const QJsonObject fromCli = decision(cli.readAllStandardOutput());
    QVERIFY(!fromCli.isEmpty());
    QCOMPARE(fromWindow, fromCli);
}

// Colour alone runs out long before forty series, so each must differ from each other one in its
// style as a whole. All 40·39/2 = 780 pairs are compared, and a failure names the two that match.
void TestModelsWnd::plotSeriesToldApart()
{
    // Twenty labels of K = 2 and 3: forty series, Tarnex and BIC of each.
    std::vector<Candidate> rows;
    for (int label = 0; label < 20; ++label) {
        for (const char* k : {"2", "3"}) {
            Candidate c;
            c.label = "variant " + std::to_string(label);
            c.n = "500";
            c.k = k;
            c.bic = std::to_string(4000 + label);
            c.entropy = ".8";
            rows.push_back(c);
        }
    }
    workspace().table()->insertCandidates(0, rows, QStringLiteral("Add"));
    ModelsWnd* models = openModels();
    const std::vector<ElbowPlot::Series>& series = models->plot()->series();
    QCOMPARE(series.size(), std::size_t(40));
    for (std::size_t a = 0; a < series.size(); ++a) {
        for (std::size_t b = a + 1; b < series.size(); ++b)
            QVERIFY2(!(series[a].style == series[b].style),
                     qPrintable(models->plot()->textAlternative().left(0) +
                                QStringLiteral("series %1 and %2 look alike").arg(a).arg(b)));
    }
    // The legend names what fits beside the plot and counts the rest.
    const QRectF area(0, 0, 800, 450);
    const std::size_t named = models->plot()->legendEntries(area);
    QVERIFY(named > 5 && named < 40);
    // A line of the legend takes 18 units, and one more line is needed to count the rest: in a
    // height of 450 that allows 24 names. At 2000 all forty fit, so nothing has to be counted.
    QVERIFY((named + 1) * 18 <= area.height());
    QCOMPARE(models->plot()->legendEntries(QRectF(0, 0, 800, 2000)), std::size_t(40));
}

void TestModelsWnd::plotOfExtremeValuesPaints()
{
    // Values that once made the axis loop forever or draw a tick per K.
    const auto row = [](const char* k, const char* bic) {
        Candidate c;
        c.n = "500";
        c.k = k;
        c.bic = bic;
        c.entropy = ".8";
        return c;
    };
    // Above 2^53 not every whole number is a double: the first two BIC values are neighbours, 2
    // apart, so an axis step smaller than that would never advance. A K of two billion makes
    // stepping through every K hopeless. That render returns at all is the main result.
    workspace().table()->insertCandidates(
        0, {row("2", "1e16"), row("3", "10000000000000002"), row("2000000000", "5000")},
        QStringLiteral("Add"));
    ModelsWnd* models = openModels();
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    models->plot()->render(painter, QRectF(0, 0, 640, 360));
    painter.end();
    QVERIFY(!models->plot()->series().empty());
}

namespace {

// Gives an empty array for a missing or unreadable file as well as for an empty one, so a test
// that compares before and after first checks that the earlier content was not empty.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every write past `bytes` fails while it lives, as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Must come before the limit is set: by default the signal for passing it ends the
        // process. Ignored, the write fails with "File too large", which is the error the tests
        // look for. The signal stays ignored afterwards.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        // Only the soft limit is lowered. The hard one stays, since an ordinary process could not
        // raise it again, and the destructor could not restore the old state.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    // The limits found at construction, written back by the destructor.
    rlimit old_{};
};

} // namespace

// A data folder that takes no new file is named with the system's reason; no
// other copy of Tarnex is blamed.
void TestModelsWnd::dataFolderThatTakesNoFile()
{
    QTemporaryDir folder;
    ModelSet models;
    // With a limit of 0 a file can be created but not take a single byte. It is declared before
    // the autosave, so it is already in force when that tries the folder, and is lifted only after
    // the autosave is gone.
    const FileSizeLimit full(0);
    const Autosave autosave(models, folder.filePath(QStringLiteral("models.json")), nullptr);
    const QString problem = autosave.saveProblem();
    QVERIFY2(problem.contains(QStringLiteral("the folder %1 takes no new file (File too large)")
                                  .arg(QDir::toNativeSeparators(folder.path()))),
             qPrintable(problem));
    QVERIFY(!problem.contains(QStringLiteral("Another Tarnex")));
}

// What a save killed midway leaves is removed at the next start, under the
// lock; a user's own files beside the session are never touched.
void TestModelsWnd::killedSavesLeaveNothingBehind()
{
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("models.json"));
    // Three names that look much like leftovers and are not this session's: a backup, a file with
    // a random ending but without the marker, and a partial save that belongs to another session.
    const QStringList kept{QStringLiteral("models.json.backup"), QStringLiteral("models.json.jrjhwy"),
                           QStringLiteral("other.json.tarnex-partial-abc123")};
    for (const QString& name : kept + QStringList{QStringLiteral("models.json.tarnex-partial-Xy12ab")}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("{") == 1);
    }
    ModelSet models;
    {
        // Being built is enough: the first takes the lock and clears away its session's partial
        // files. The second, refused the lock, must report it; in its place it could otherwise
        // delete a file the first is just writing.
        const Autosave first(models, session, nullptr);
        const Autosave second(models, session, nullptr); // blocked by the first's lock
        QVERIFY(first.saveProblem().isEmpty());
        QVERIFY(!second.saveProblem().isEmpty());
    }
    QStringList left = QDir(folder.path()).entryList(QDir::Files);
    // The lock file may remain after both are gone and is no leftover of a save, so it does not
    // count.
    left.removeAll(QStringLiteral("session.lock"));
    std::sort(left.begin(), left.end());
    QStringList expected = kept;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(left, expected);
    // A save leaves the whole file and nothing beside it.
    QCOMPARE(saveFileAtomically(session, "{\"models\": []}"), QString());
    QCOMPARE(contentsOf(session), QByteArray("{\"models\": []}"));
    // The one that is left belongs to other.json and was there before the save, so the save itself
    // has left none.
    QVERIFY(QDir(folder.path()).entryList({QStringLiteral("*tarnex-partial*")}, QDir::Files).size() == 1);
}

// Writes session, table and picture once with room and once without. The old file must survive
// each failure byte for byte, which is possible only if the new content is written elsewhere and
// put in place when complete.
void TestModelsWnd::fullDiskLeavesTheOldFile()
{
    workedExample();
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    const QString session = folder.filePath(QStringLiteral("models.json"));
    const QString table = folder.filePath(QStringLiteral("models.md"));
    const QString plot = folder.filePath(QStringLiteral("plot.png"));
    QCOMPARE(writeSession(session, workspace().table()->candidates()), QString());
    models->exportTableFile(table);
    QCOMPARE(models->plot()->savePicture(plot), QString());
    const QByteArray sessionBefore = contentsOf(session), tableBefore = contentsOf(table),
                     plotBefore = contentsOf(plot);
    QVERIFY(!sessionBefore.isEmpty() && !tableBefore.isEmpty() && !plotBefore.isEmpty());
    // 300 more models take the session and the table well past the 1024 bytes allowed below; with
    // the first four alone a write might still fit.
    std::vector<Candidate> many(300, workspace().table()->candidates()[1]);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i].label = "model " + std::to_string(i);
    workspace().table()->insertCandidates(0, many, QStringLiteral("Add"));
    {
        // The block ends before the files are compared, so later work in the process writes
        // without a limit again.
        const FileSizeLimit full(1024);
        const QString problem = writeSession(session, workspace().table()->candidates());
        QVERIFY2(problem.contains(QStringLiteral("writing failed (File too large); the file "
                                                 "there is unchanged")),
                 qPrintable(problem));
        ModalWatcher watcher(models);
        models->exportTableFile(table);
        QTRY_COMPARE(watcher.texts.size(), 1);
        QVERIFY(watcher.texts[0].contains(QStringLiteral("the file there is unchanged")));
        QVERIFY(models->plot()->savePicture(plot).contains(QStringLiteral("unchanged")));
    }
    QCOMPARE(contentsOf(session), sessionBefore);
    QCOMPARE(contentsOf(table), tableBefore);
    QCOMPARE(contentsOf(plot), plotBefore);
}

// Takes the limit on models from both sides: exactly the most must survive saving and reading, and
// one more must be turned down, by the reader and by the paste preview alike.
void TestModelsWnd::whatIsAcceptedIsSavedAndReadBack()
{
    // Empty cells are not written: a million empty models would not be 373 MB.
    std::vector<Candidate> empty(mostModels);
    // 8 MiB for 100000 models is about 84 bytes each, too little to write out every field's name
    // for a model that holds nothing.
    QVERIFY(sessionData(empty).size() < 8 * 1024 * 1024);
    // The most models a table holds are saved and read back, as the reader allows.
    std::vector<Candidate> most(mostModels);
    for (std::size_t i = 0; i < most.size(); ++i) {
        most[i].label = "equal variances, diagonal";
        most[i].n = "1377";
        most[i].k = std::to_string(1 + i % 9);
        most[i].bic = "31892.123";
        most[i].entropy = "0.774";
        most[i].source = "pasted";
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("most.json"));
    QCOMPARE(writeSession(path, most), QString());
    QCOMPARE(readSession(path).candidates.size(), mostModels);
    // Now one over the limit. Writing still succeeds and the reader is the one to refuse, so
    // whoever fills a table has to keep to the limit before it is saved.
    most.push_back(most.back());
    QCOMPARE(writeSession(path, most), QString());
    QVERIFY(readSession(path).problem.contains(QStringLiteral("Tarnex keeps at most 100000")));
    // A paste that would pass the limit is refused with a message, and adds nothing.
    ModelsWnd* models = openModels();
    QByteArray table = "K\tN\tBIC\tEntropy\n";
    // The <= is meant: it makes 100001 lines, the smallest number that is too many.
    for (std::size_t i = 0; i <= mostModels; ++i)
        table += "2\t500\t4500\t.8\n";
    bool checked = false;
    whenShown<PasteTableDlg>([&](PasteTableDlg* dialog) {
        QVERIFY2(dialog->problemsText()->text().contains(
                     QStringLiteral("Tarnex keeps at most 100000 models")),
                 qPrintable(dialog->problemsText()->text()));
        QVERIFY(!dialog->buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        checked = true;
    });
    models->pasteTable(QString::fromLatin1(table));
    QVERIFY(checked);
    QCOMPARE(workspace().table()->rowCount(), 0);
}

// Both tables use one file, but only the holder of the lock may write it. The second still shows
// the four models and says that it cannot save. Its own change must not reach the file, since it
// would replace whatever the first has stored in the meantime.
void TestModelsWnd::secondCopyOnTheSameModels()
{
    workedExample();
    // Saving waits for the event loop, so one round is run before the file is read; the same is
    // done below, to give a forbidden write the chance to happen.
    QCoreApplication::processEvents();
    const QByteArray saved = contentsOf(autosavePath());
    // A second table on the same data folder, as a second Tarnex would have.
    ModelsTable second;
    keepModels(&second, autosavePath());
    QCOMPARE(second.rowCount(), 4);
    QVERIFY2(autosaveOf(&second)->saveProblem().contains(QStringLiteral("Another Tarnex")),
             qPrintable(autosaveOf(&second)->saveProblem()));
    second.insertCandidates(0, {Candidate{}}, QStringLiteral("Add"));
    QCoreApplication::processEvents();
    QCOMPARE(contentsOf(autosavePath()), saved); // the first one's models are not lost
}

// A second Tarnex says where the user calculates, once, that it keeps nothing.
void TestModelsWnd::secondCopySaysSoInTheMainWindow()
{
    workedExample();
    QCoreApplication::processEvents();
    // Declared before the window, which works on it, and so destroyed after it; the window is
    // deleted by hand further down while this still exists.
    Workspace second(nullptr, autosavePath());
    auto* window = new ControlWnd(second);
    window->construct();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    ModalWatcher watcher(window);
    for (const char* k : {"2", "3"}) {
        click(window->clearBtn());
        fill(window, QStringLiteral("1377"), QString::fromLatin1(k), QStringLiteral("32062"),
             QStringLiteral(".747"));
        click(window->calcBtn());
        // The count is 1 after the first calculation and must still be 1 after the second, which
        // shows that the warning is not repeated.
        QTRY_COMPARE(watcher.texts.size(), 1);
    }
    QVERIFY2(watcher.texts[0].startsWith(QStringLiteral("The models you calculate are not kept "
                                                        "between runs. Another Tarnex (process ")),
             qPrintable(watcher.texts[0]));
    // The fields hold the last calculation, K = 3: 32062 + 2·.253·1377·ln 3 = 32827.5.
    QCOMPARE(window->TarnexFld()->text(), QStringLiteral("32827.5")); // calculated all the same
    delete window;
    // The first copy, which keeps the models, says nothing of the kind.
    ModalWatcher first(w);
    calculate("1377", "5", "31800", ".8");
    QCoreApplication::processEvents();
    QVERIFY(first.texts.isEmpty());
}

// Normally a damaged autosave is moved out of the way and saving goes on. When that fails, the
// damaged file is the only copy of the user's models, so the autosave gives up saving rather than
// write over it, and both problems are reported.
void TestModelsWnd::damagedAutosaveThatCannotBeKeptAside()
{
    // A name so long that the name it would be kept under is too long for the system.
    QTemporaryDir folder;
    // 250 letters and ".json" make 255, the longest file name common file systems allow. With
    // ".damaged" it would be 263, so the file itself can exist but its copy cannot.
    const QString path = folder.filePath(QString(250, QLatin1Char('s')) + QStringLiteral(".json"));
    QFile damaged(path);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"format\": \"Tarnex session\", \"vers");
    damaged.close();
    ModelsTable table;
    keepModels(&table, path);
    QVERIFY2(autosaveOf(&table)->restoreProblem().contains(QStringLiteral("could not be kept aside either")),
             qPrintable(autosaveOf(&table)->restoreProblem()));
    QVERIFY(!autosaveOf(&table)->restoreProblem().contains(QStringLiteral("was kept as")));
    table.insertCandidates(0, {Candidate{}}, QStringLiteral("Add"));
    QCoreApplication::processEvents();
    QCOMPARE(contentsOf(path), QByteArray("{\"format\": \"Tarnex session\", \"vers"));
    QVERIFY(autosaveOf(&table)->saveProblem().contains(QStringLiteral("never overwrites it")));
}

// Two of the four paths must be refused, each with its own reason, and two give a model. The one
// with the absurd K is still added, since its output can be read; only its posteriors are turned
// down. One message collects it all.
void TestModelsWnd::outputsThatCannotBeRead()
{
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("waiting.out"));
    // Opening a FIFO to read waits until somebody writes to it, and nobody does here. The kind of
    // file must be found out before it is opened, or the reading would never end.
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // A name that is no UTF-8: Latin-1 "café".
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/caf\xe9.out";
    QFile named;
    // Created through the system call, because a name in QString cannot carry this byte unchanged.
    // AutoCloseHandle hands the descriptor to the QFile, which closes it.
    QVERIFY(named.open(::open(latin1.constData(), O_CREAT | O_WRONLY, 0600), QIODevice::WriteOnly,
                       QFileDevice::AutoCloseHandle));
    named.close();
    const QString valid = folder.filePath(QStringLiteral("c3.out"));
    QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"), valid));
    // An absurd K beside a save file: its reason is named, and nothing is cancelled.
    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // 9007199254740992 is 2^53, far beyond what could be given memory per class. The save file
    // beside it has two probability columns, and comparing the two numbers is enough to refuse it
    // before anything of that size is set up.
    QByteArray absurd = fixture.readAll().replace("c(3)", "c(9007199254740992)");
    absurd += "SAVEDATA INFORMATION\n\n  Order and format of variables\n\n    CPROB1  F10.3\n"
              "    CPROB2  F10.3\n\n  Save file\n    cprobs.dat\n\n  Save file format\n"
              "    2F10.3\n\n";
    QFile huge(folder.filePath(QStringLiteral("huge.out")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write(absurd) == absurd.size());
    huge.close();
    QFile save(folder.filePath(QStringLiteral("cprobs.dat")));
    QVERIFY(save.open(QIODevice::WriteOnly) && save.write("     0.900     0.100\n") > 0);
    save.close();
    ModalWatcher watcher(models);
    models->loadOutputFiles({fifo, QFile::decodeName(latin1), folder.filePath(QStringLiteral("huge.out")), valid});
    QTRY_VERIFY_WITH_TIMEOUT(!models->isLoading(), 10'000); // never blocked by the FIFO
    QTRY_COMPARE(watcher.texts.size(), 1);
    QVERIFY2(watcher.texts[0].contains(
                 QStringLiteral("waiting.out: is not a regular file (a FIFO, device or socket)")),
             qPrintable(watcher.texts[0]));
    QVERIFY(watcher.texts[0].contains(QStringLiteral("its name is not valid UTF-8 text")));
    QVERIFY(watcher.texts[0].contains(QStringLiteral("too few for the 9007199254740992 classes")));
    QVERIFY(!watcher.texts[0].contains(QStringLiteral("cancelled")));
    QCOMPARE(workspace().table()->rowCount(), 2);
}

// A window closed at an awkward moment must neither lose what was read nor add it twice. In the
// first part the files are read but not yet in the table when the window goes; in the second,
// outputs added earlier must not come again when a later reading of another kind is cut short.
void TestModelsWnd::closingWhileReadingKeepsWhatWasRead()
{
    ModelsWnd* models = openModels();
    QTemporaryDir folder;
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        files << folder.filePath(QStringLiteral("c%1.out").arg(i));
        QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"), files.back()));
    }
    models->loadOutputFiles(files);
    // Sleeping stops the event loop of this thread while the reading goes on in another, so the
    // news that it ended is still waiting in the queue when close() is called.
    QThread::msleep(300); // read, but the window has not heard of it yet
    const QPointer<ModelsWnd> closing(models);
    models->close();
    // Delivers deferred deletions and nothing else. A normal round of the loop could also deliver
    // the news of the reading, and then the models would be added in the usual way and not by the
    // closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // nothing else
    // QPointer turns null when its object is destroyed, so this shows that the window is really
    // gone and its destructor has run.
    QVERIFY(!closing);
    QCOMPARE(workspace().table()->rowCount(), 3);

    // Closed while posteriors are read, the outputs read before are not added again.
    models = openModels();
    models->loadOutputFiles(files);
    QTRY_VERIFY(!models->isLoading());
    // Measured after loading has ended, so the final check asks only whether closing changed the
    // count.
    const int held = workspace().table()->rowCount();
    const QString posteriors = folder.filePath(QStringLiteral("z.csv"));
    QFile z(posteriors);
    QVERIFY(z.open(QIODevice::WriteOnly) && z.write("p1,p2,p3\n.9,.05,.05\n.1,.8,.1\n") > 0);
    z.close();
    models->loadPosteriorFiles({posteriors});
    QThread::msleep(300);
    const QPointer<ModelsWnd> again(models);
    models->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!again);
    QCOMPARE(workspace().table()->rowCount(), held);
}

// Measures memory around sixty moves in a table of 30000 rows, then goes all the way back to see
// that little memory was not bought with lost information. Each BIC ends in its row's original
// number, so a row can be recognised wherever it is.
void TestModelsWnd::undoKeepsWhatChangedNotTheTable()
{
    std::vector<Candidate> rows(30'000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].label = "a label of some length, as papers have them";
        rows[i].n = "1377";
        rows[i].k = std::to_string(1 + i % 6);
        rows[i].bic = "31892." + std::to_string(i);
        rows[i].entropy = ".774";
        rows[i].source = "pasted from a fit table";
    }
    workspace().table()->insertCandidates(0, rows, QStringLiteral("Add"));
    const qint64 before = residentKb();
    for (int i = 0; i < 60; ++i)
        workspace().table()->moveRowBy(100 + i, 1);
    // Sixty steps of two whole tables each would take hundreds of megabytes.
    // (AddressSanitizer keeps freed memory in quarantine: there the figure says nothing.)
    const qint64 grown = residentKb() - before;
#ifndef TARNEX_SANITIZED
    // 30 MB in all, or half a megabyte for each step.
    QVERIFY2(grown < 30 * 1024, qPrintable(QStringLiteral("%1 kB").arg(grown)));
#else
    Q_UNUSED(grown);
#endif
    for (int i = 0; i < 60; ++i)
        workspace().table()->undo();
    QCOMPARE(workspace().table()->candidates()[100].bic, std::string("31892.100"));
    QCOMPARE(workspace().table()->candidates()[160].bic, std::string("31892.160"));
    // Deleting and undoing brings the same rows back in their places.
    workspace().table()->removeRowsAt({5, 2, 29'999});
    QCOMPARE(workspace().table()->rowCount(), 29'997);
    workspace().table()->undo();
    QCOMPARE(workspace().table()->candidates()[2].bic, std::string("31892.2"));
    QCOMPARE(workspace().table()->candidates()[5].bic, std::string("31892.5"));
    QCOMPARE(workspace().table()->candidates()[29'999].bic, std::string("31892.29999"));
}

// The link points to a file that does not exist, so a save that followed it would create
// outside.json. The save must instead put a regular file in the link's place, which the second
// table then reads.
void TestModelsWnd::autosaveNeverWritesThroughALink()
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("outside.json"));
    QFile::remove(autosavePath());
    QVERIFY(QFile::link(target, autosavePath())); // dangling
    calculate("1377", "2", "32062", ".747");
    // A new QFileInfo is made at each look, so no earlier answer is remembered while the save is
    // awaited.
    QTRY_VERIFY(!QFileInfo(autosavePath()).isSymLink());
    QVERIFY(!QFile::exists(target));
    ModelsTable restarted;
    keepModels(&restarted, autosavePath());
    QCOMPARE(restarted.rowCount(), 1);
}

// The class has Q_OBJECT and is declared in a .cpp, so the code moc generates for it is included
// right below, after the full declaration; without it the class would have no meta object, and the
// program would not link.
TARNEX_APP_TEST_MAIN(TestModelsWnd)
#include "tst_modelswnd.moc"
