/*
 * Plays 50 seeded runs of 200 random steps against one main window and keeps a small model of what
 * should be on view beside it. Each step saves the four input texts, draws one of eleven numbers,
 * carries out that action through simulated keys, clicks, menu choices or direct calls, and
 * updates the expected label, result field and message. The checks after the switch then compare
 * the windows with that model, whichever action ran. The first failed check ends the run of its
 * seed and prints the steps taken.
 */
#include "aboutwnd.h"
#include "appmain.h"
#include "autosave.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "menus.h"
#include "modalwatcher.h"
#include "modelstable.h"
#include "modelswnd.h"
#include "windowfixture.h"

#include <QClipboard>
#include <QRegularExpression>

#include <random>

// Random sequences of what a person can do, from fixed seeds, checking after every
// step what must always hold. Exit and the main window's close box are left out:
// they end the program (their tests are elsewhere).
namespace {

// The lists here share one index: 0 and 1 are the whole-number fields, 2 and 3 the decimal ones,
// which is why later code asks i < 2. Reordering one list means reordering all of them.
const QStringList inputNames{"nFld", "clasFld", "bicFld", "entropyFld"};
const QList<int> limits{6, 6, 9, 9};
const QStringList missingMessages{"Please enter the number of subjects.",
                                  "Please enter the number of classes/profiles.",
                                  "Please enter the BIC value.", "Please enter the entropy value."};
const QStringList invalidMessages{
    "Please enter a valid number of subjects.", "Please enter a valid number of classes/profiles.",
    "Please enter a valid BIC value.", "Please enter a valid entropy value."};

// One key and the kind of field that takes it. A null text marks a key that inserts no character
// and so can never overfill a field.
struct Key
{
    Qt::Key key;
    QChar text;       // printable keys
    bool wholeNumber; // accepted in N and classes
    bool decimal;     // accepted in BIC and entropy
};

// Accepted does not mean that the text changes. Left and Tab are accepted too, so in the classes
// field they are expected to empty BIC and entropy just as a digit does.
const QList<Key> keys{
    {Qt::Key_0, '0', true, true},        {Qt::Key_3, '3', true, true},
    {Qt::Key_9, '9', true, true},        {Qt::Key_Period, '.', false, true},
    {Qt::Key_Minus, '-', false, false},  {Qt::Key_Comma, ',', false, false},
    {Qt::Key_E, 'e', false, false},      {Qt::Key_Space, ' ', false, false},
    {Qt::Key_Backspace, {}, true, true}, {Qt::Key_Delete, {}, true, true},
    {Qt::Key_Left, {}, true, true},      {Qt::Key_Right, {}, true, true},
    {Qt::Key_Tab, {}, true, true},       {Qt::Key_Return, {}, false, false},
    {Qt::Key_Up, {}, false, false},      {Qt::Key_Home, {}, false, false},
};

const QStringList menuCommands{"InfoItem", "AboutItem", "ControlItem", "EditUndo",     "EditCut",
                               "EditCopy", "EditPaste", "EditClear",   "EditSelectAll"};
// "1234567890" has ten characters, more than the largest limit of 9, so pasting it tries the
// limits. "1,377" and "abc" bring characters that the key table lists as refused or not at all.
const QStringList clipboardTexts{"12", "1,377", "-3.9", "abc", "1234567890", ".5"};

// The test's own rule for what Calculate takes, kept apart from the program's code. A fraction
// passes even as a whole number: the flag only bounds the size, so "-3.9" is valid in N while
// "1,377" fails at the comma.
bool isNumber(const QString& text, bool wholeNumber)
{
    // A digit is needed before or after the point, so "5." and ".5" match but "." and an empty
    // text do not. Spaces may stand only at the ends.
    static const QRegularExpression plain(
        QStringLiteral("^ *[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)? *$"));
    if (!plain.match(text).hasMatch())
        return false;
    // The pattern sets no bound on the exponent: "1e999" matches but converts to infinity and is
    // refused here. "9e99" is finite, so it passes for BIC and fails for N, being above 9.2e18.
    const double value = text.trimmed().toDouble();
    return std::isfinite(value) && (!wholeNumber || std::fabs(value) < 9.2e18);
}

// Whether the result's label and field should be visible. They are kept apart because most edits
// hide the field alone, while Clear or a key in the classes field hides both.
struct ResultPair
{
    bool label = false;
    bool field = false;
};

} // namespace

class TestSequences : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    void randomSequences_data();
    void randomSequences();
};

void TestSequences::randomSequences_data()
{
    QTest::addColumn<int>("seed");
    // Each seed is a data row with its own name, so a failing one can be run alone by its tag,
    // such as "seed 7".
    for (int seed = 1; seed <= 50; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

void TestSequences::randomSequences()
{
    QFETCH(int, seed);
    // The generator gives the same numbers everywhere for a seed, but how the distribution maps
    // them to a range is left to the standard library. A seed repeats its steps only under the
    // same library.
    std::mt19937 random(seed);
    // Returns 0 to count - 1, so count must be at least 1; an empty list or table has to be ruled
    // out before the call.
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };

    ControlWnd* w = freshMainWindow();
    ModalWatcher watcher(w);
    ResultPair expected;
    // Every action adds exactly one entry, and adds it before acting. The last entry is therefore
    // the step that failed, and the size is the step's number.
    QStringList steps;

    // On a failure: the seed and every step so far, so that the fault can be replayed.
    const auto report = [&](const QString& what) {
        // The last two values go in through a single arg call, so a percent sign inside a step's
        // text is not taken for a place marker.
        return QStringLiteral("seed %1, after step %2: %3\nsteps:\n  %4")
            .arg(seed)
            .arg(steps.size())
            .arg(what, steps.join(QStringLiteral("\n  ")))
            .toLocal8Bit();
    };
// A macro and not a lambda, because QFAIL returns from the function it stands in: from a lambda it
// would leave only the lambda and the run would go on. The report is built only on failure.
#define CHECK(condition, what)                                                                     \
    if (!(condition))                                                                              \
    QFAIL(report(what).constData())

    for (int step = 0; step < 200; ++step) {
        const auto field = [&](int i) { return w->control<framework::TextField>(inputNames[i]); };
        QStringList before;
        for (int i = 0; i < 4; ++i)
            before << field(i)->text();
        QString expectedMessage;
        // Remembers how many boxes had been seen, so that the check at the end looks only at those
        // this step opened.
        const int messagesBefore = watcher.texts.size();

        // Three of the eleven numbers lead to the key case, which makes single keys the commonest
        // step; each other action has one number.
        switch (pick(11)) {
        case 0:
        case 1:
        case 2: { // a key in an input field
            const int i = pick(4);
            const Key& key = keys[pick(keys.size())];
            steps << QStringLiteral("key %1 in %2")
                         .arg(QKeySequence(key.key).toString(), inputNames[i]);
            // A character that would overfill the field is refused like a filtered key.
            const bool overfills =
                !key.text.isNull() &&
                before[i].size() - field(i)->selectedText().size() + 1 > limits[i];
            // The selection had to be read before this key replaces it. With "123456" in N and
            // nothing selected, 6 - 0 + 1 = 7 exceeds 6 and the key is refused; with two
            // characters selected, 6 - 2 + 1 = 5 fits.
            QTest::keyClick(field(i), key.key);
            const bool accepted = (i < 2 ? key.wholeNumber : key.decimal) && !overfills;
            if (!accepted) {
                // The expected result is left as it was: a refused key must not withdraw a result
                // on view either.
                CHECK(field(i)->text() == before[i], "a refused key changed the text");
            } else if (i == 1) {
                expected = {};
                CHECK(field(2)->text().isEmpty() && field(3)->text().isEmpty(),
                      "a key in the classes field left BIC or entropy");
            } else {
                expected.field = false;
            }
            break;
        }
        case 3: { // Calculate
            steps << QStringLiteral("Calculate");
            // Stops at the first field at fault, so one click gives at most one message. With N
            // filled and classes empty, only the classes message is expected, whatever BIC and
            // entropy hold.
            for (int i = 0; i < 4 && expectedMessage.isEmpty(); ++i) {
                if (before[i].isEmpty())
                    expectedMessage = missingMessages[i];
                else if (!isNumber(before[i], i < 2))
                    expectedMessage = invalidMessages[i];
            }
            click(w->calcBtn());
            // When a message was due, the expected state stays untouched: a failed calculation
            // neither shows nor hides a result.
            if (expectedMessage.isEmpty()) {
                expected = {true, true};
                const auto& rows = workspace().table()->candidates();
                // Compares the texts as they stood in the fields, not their values, and accepts
                // the row at any position.
                CHECK(std::any_of(rows.begin(), rows.end(),
                                  [&](const Candidate& c) {
                                      return c.n == before[0].toStdString() &&
                                             c.k == before[1].toStdString() &&
                                             c.bic == before[2].toStdString() &&
                                             c.entropy == before[3].toStdString();
                                  }),
                      "the calculated model is not in the Models window's table");
            }
            break;
        }
        case 4:
            steps << QStringLiteral("Clear");
            click(w->clearBtn());
            expected = {};
            break;
        case 5:
            steps << QStringLiteral("Help");
            click(w->helpBtn());
            break;
        case 6: { // a menu command of the main or the help window
            const QString command = menuCommands[pick(menuCommands.size())];
            QApplication::clipboard()->setText(clipboardTexts[pick(clipboardTexts.size())]);
            // Counting comes first because implicitInstance builds a window that is not there,
            // which would open help unasked.
            const bool inHelp = windowsOf<helpWnd>() && pick(3) == 0;
            framework::Window* window =
                inHelp ? static_cast<framework::Window*>(framework::implicitInstance<helpWnd>(workspace())) : w;
            steps << QStringLiteral("menu %1 in the %2 window (clipboard \"%3\")")
                         .arg(command, inHelp ? "help" : "main", QApplication::clipboard()->text());
            choose(window, command);
            // Any change of an input's text withdraws the result.
            for (int i = 0; i < 4; ++i) {
                // Only the field is withdrawn. Unlike a typed key, a menu edit of the classes
                // field is not expected to hide the label.
                if (field(i)->text() != before[i])
                    expected.field = false;
            }
            break;
        }
        case 7: { // the About window: its timer fires, or a key or click dismisses it
            if (!windowsOf<AboutWnd>()) {
                steps << QStringLiteral("(no About window)");
                break;
            }
            // The window may exist and be hidden already, since dismissing it does not close it;
            // the check then confirms that it stays hidden.
            AboutWnd* about = framework::implicitInstance<AboutWnd>(workspace());
            const int how = pick(3);
            steps << QStringList{"About timer", "key in About", "click in About"}[how];
            // Calls the timer's handler directly, so the step need not wait for the real period.
            if (how == 0)
                about->Timer1_Action(about->Timer1());
            else if (how == 1)
                QTest::keyClick(about, Qt::Key_A);
            else
                QTest::mousePress(about->content(), Qt::LeftButton, {}, QPoint(5, 5));
            CHECK(!about->isVisible(), "the About window stayed");
            break;
        }
        case 9: { // type a whole model, replacing what the fields held
            // All values fit their limits: N has at most 5 characters, K 2, BIC 7 as in "99998.9"
            // and entropy 4. Each must therefore arrive in its field unchanged.
            const QStringList values{QString::number(1 + pick(99999)), QString::number(pick(12)),
                                     QString::number(pick(99999)) + "." + QString::number(pick(10)),
                                     "." + QString::number(pick(1000))};
            steps << QStringLiteral("type N %1, K %2, BIC %3, entropy %4")
                         .arg(values[0], values[1], values[2], values[3]);
            // Classes must come before BIC and entropy, because a key there empties both; typed
            // last, it would wipe what was just entered.
            for (const int i : {1, 0, 2, 3}) {
                QTest::keyClick(field(i), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field(i), Qt::Key_Backspace);
                QTest::keyClicks(field(i), values[i]);
                CHECK(field(i)->text() == values[i], "typing " + values[i]);
            }
            expected = {};
            break;
        }
        case 10: { // the Models window: open, type in a cell, delete, undo, close
            ModelsWnd* models = framework::implicitInstance<ModelsWnd>(workspace());
            QTableView* grid = models->grid();
            const int rows = grid->model()->rowCount();
            // With no rows only opening is possible, as the other actions need a row to work on.
            const int what = rows ? pick(5) : 0;
            const auto cell = [&](int row, int column) {
                const QModelIndex index = grid->model()->index(row, column);
                // A cell scrolled out of view has its rectangle outside the viewport, and the
                // click would miss it.
                grid->scrollTo(index);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                  grid->visualRect(index).center());
            };
            if (what == 0) {
                steps << QStringLiteral("open Models");
                models->Show();
            } else if (what == 1) {
                const QStringList texts{"2", "abc", ".5", "1e3", "-4", "31,892", "7"};
                std::vector<int> typed; // the columns on view: hidden ones cannot be typed in
                for (int c = 0; c <= ModelsTable::section(ModelColumn::notes); ++c) {
                    if (!grid->isColumnHidden(c))
                        typed.push_back(c);
                }
                const int row = pick(rows), column = typed[std::size_t(pick(int(typed.size())))];
                const QString text = texts[pick(texts.size())];
                steps << QStringLiteral("type %1 in Models row %2 column %3")
                             .arg(text)
                             .arg(row)
                             .arg(column);
                // Keyboard focus exists only in an active window, and the checks on focusWidget
                // below depend on it.
                models->Show();
                CHECK(QTest::qWaitForWindowActive(models),
                      "the Models window did not come forward");
                cell(row, column);
                // The first character goes to the grid and opens the editor, which takes the
                // focus; the rest must go to the editor. "31,892" is sent as "3" and then "1,892".
                QTest::keyClicks(grid, text.left(1));
                CHECK(QApplication::focusWidget() && QApplication::focusWidget() != grid,
                      "typing in a cell opened no editor");
                QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                // The focus may come back to the grid only after events are handled, so this waits
                // for it.
                QTRY_VERIFY(QApplication::focusWidget() == grid);
            } else if (what == 2) {
                steps << QStringLiteral("delete a Models row");
                cell(pick(rows), ModelsTable::section(ModelColumn::k));
                click(models->button("deleteBtn"));
                CHECK(grid->model()->rowCount() == rows - 1, "Delete rows deleted no row");
            } else if (what == 3) {
                steps << QStringLiteral("undo in Models");
                grid->setFocus();
                QTest::keySequence(grid, QKeySequence::Undo);
            } else {
                steps << QStringLiteral("close Models");
                models->close();
            }
            CHECK(windowsOf<ModelsWnd>() <= 1, "more than one Models window");
            const Comparison& comparison = workspace().table()->comparison();
            // Edits, deletions and undo must each leave one comparison row for every candidate.
            CHECK(comparison.rows.size() == workspace().table()->candidates().size(),
                  "the comparison lost step with the table");
            for (const ModelResult& result : comparison.rows)
                CHECK(result.problems.empty() || (!result.tarnex && !result.rank),
                      "a row with an unreadable cell was computed");
            w->activateWindow();
            break;
        }
        case 8: { // close the help or the About window
            const bool help = pick(2) == 0;
            steps << (help ? QStringLiteral("close help") : QStringLiteral("close About"));
            if (help && windowsOf<helpWnd>())
                framework::implicitInstance<helpWnd>(workspace())->close();
            else if (!help && windowsOf<AboutWnd>())
                framework::implicitInstance<AboutWnd>(workspace())->close();
            break;
        }
        }

        CHECK(windowsOf<ControlWnd>() == 1, "not exactly one main window");
        CHECK(windowsOf<helpWnd>() <= 1, "more than one help window");
        CHECK(windowsOf<AboutWnd>() <= 1, "more than one About window");
        CHECK(w->TarnexText()->isVisible() == expected.label, "result label");
        CHECK(w->TarnexFld()->isVisible() == expected.field, "result field");
        if (!expected.field)
            CHECK(w->TarnexFld()->text().isEmpty(), "a hidden result kept its text");
        for (int i = 0; i < 4; ++i)
            CHECK(field(i)->text().size() <= limits[i], inputNames[i] + " over its limit");
        // Steps other than Calculate leave the expected message empty, so a box opened by any of
        // them fails here.
        const QStringList newMessages = watcher.texts.mid(messagesBefore);
        const QStringList expectedMessages =
            expectedMessage.isEmpty() ? QStringList() : QStringList{expectedMessage + "\r\n"};
        CHECK(newMessages == expectedMessages,
              QStringLiteral("message boxes [%1], expected [%2]")
                  .arg(newMessages.join('|'), expectedMessages.join('|')));
    }
#undef CHECK
}

TARNEX_APP_TEST_MAIN(TestSequences)
#include "tst_sequences.moc"
