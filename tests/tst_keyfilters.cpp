/*
 * Checks which keys the four input fields accept and what an accepted or refused key does to a
 * result already on display. Most of the work is table driven: a _data() slot lists the rows, and
 * the slot of the same name runs once per row on a new window from init(). displayOf() reduces the
 * visibility of the result's label and field to one state that the tests can compare. Refusals are
 * counted through framework::beepCount(), a running total, so the tests compare it with an earlier
 * reading.
 */
#include "modalwatcher.h"
#include "system.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

namespace {

// In hidden neither the label nor the field is visible, in shown both are, and in labelOnly the
// label stands alone. The two states without a visible field also require its text to be empty.
enum class ResultState { hidden, shown, labelOnly };

ResultState displayOf(ControlWnd* w)
{
    const bool label = w->TarnexText()->isVisible();
    const bool field = w->TarnexFld()->isVisible();
    if (label && field)
        return ResultState::shown;
    // The field is known to be hidden here, since the case with both visible has returned. Text
    // left behind in the hidden field matches no state and ends in the warning below.
    if (label && w->TarnexFld()->text().isEmpty())
        return ResultState::labelOnly;
    if (!label && !field && w->TarnexFld()->text().isEmpty())
        return ResultState::hidden;
    qWarning("result display in no known state");
    // A value outside the enumerators equals none of the expected states, so the caller's QCOMPARE
    // fails.
    return ResultState(-1);
}

} // namespace

// Lets ResultState travel through addColumn() and QFETCH, which store values by metatype.
Q_DECLARE_METATYPE(ResultState)

class TestKeyFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    void init() { w = freshMainWindow(); }

    void typing_data();
    void typing();
    void refusedKeysChangeNothing_data();
    void refusedKeysChangeNothing();
    void resultDisplayTransitions_data();
    void resultDisplayTransitions();
    void onlyTheClassesFieldEmptiesOthers();
    void editingShortcutsPassNoFilter();
    void inputMethodsCannotBypassTheFilter();

private:
    void calculate() { click(w->calcBtn()); }
    ControlWnd* w = nullptr;
};

void TestKeyFilters::typing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");

    // A refused key is left out and beeps once, while the keys around it still go in: 32,374
    // becomes 32374 with one beep.
    QTest::newRow("comma in BIC") << "bicFld"
                                  << "32,374"
                                  << "32374" << 1;
    QTest::newRow("minus in BIC") << "bicFld"
                                  << "-5"
                                  << "5" << 1;
    QTest::newRow("exponent in BIC") << "bicFld"
                                     << "1e3"
                                     << "13" << 1;
    QTest::newRow("point in N") << "nFld"
                                << "."
                                << "" << 1;
    QTest::newRow("point in classes") << "clasFld"
                                      << "3.5"
                                      << "35" << 1;
    // The filter judges single characters and not the number as a whole, so repeated points pass
    // in BIC and entropy. The rows for N and classes show a point refused there.
    QTest::newRow("points in BIC") << "bicFld"
                                   << "1.2.3"
                                   << "1.2.3" << 0;
    QTest::newRow("points in entropy") << "entropyFld"
                                       << ".7.."
                                       << ".7.." << 0;
    // The plus sign, the letter and the space are refused, which makes three beeps and leaves 137.
    QTest::newRow("letters and signs in N") << "nFld"
                                            << "+1a3 7"
                                            << "137" << 3;
    QTest::newRow("digits in classes") << "clasFld"
                                       << "0123"
                                       << "0123" << 0;
}

void TestKeyFilters::typing()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    auto* field = w->control<framework::TextField>(name);
    // The count runs on from earlier rows, so just the difference belongs to this one.
    const int before = framework::beepCount();
    type(field, keys);
    QCOMPARE(field->text(), text);
    QCOMPARE(framework::beepCount() - before, beeps);
}

void TestKeyFilters::refusedKeysChangeNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");

    for (const char* name : {"nFld", "clasFld", "bicFld", "entropyFld"}) {
        QTest::addRow("space in %s", name) << name << int(Qt::Key_Space);
        QTest::addRow("Return in %s", name) << name << int(Qt::Key_Return);
        QTest::addRow("Up in %s", name) << name << int(Qt::Key_Up);
        QTest::addRow("Home in %s", name) << name << int(Qt::Key_Home);
    }
}

void TestKeyFilters::refusedKeysChangeNothing()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    fill(w, "1377", "2", "32062", ".747");
    calculate();
    auto* field = w->control<framework::TextField>(name);
    field->setFocus();
    // Position 1 exists in all four fields, even in clasFld with its single digit, and differs
    // from 0, so a Home key that got through would show as a moved cursor.
    field->setCursorPosition(1);
    const QString before = field->text();
    const int beeps = framework::beepCount();

    QTest::keyClick(field, Qt::Key(key));
    QCOMPARE(framework::beepCount(), beeps + 1);
    QCOMPARE(field->text(), before);
    QCOMPARE(field->cursorPosition(), 1);
    QCOMPARE(displayOf(w), ResultState::shown);
    // The help text's formula, with a natural logarithm, gives 32062 + 2 * (1 - .747) * 1377 *
    // log(2) = 32544.96, shown with one decimal.
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32545.0"));
}

void TestKeyFilters::resultDisplayTransitions_data()
{
    QTest::addColumn<ResultState>("from");
    QTest::addColumn<QString>("event");
    QTest::addColumn<ResultState>("to");

    const ResultState h = ResultState::hidden, s = ResultState::shown, l = ResultState::labelOnly;
    // Each line gives one event and the state it leads to from each of the three starting states,
    // which makes 30 rows. An accepted key in clasFld hides the label too, one in another field
    // leaves the label standing, and a refused key changes nothing.
    const struct
    {
        const char* event;
        ResultState fromHidden, fromShown, fromLabelOnly;
    } table[] = {
        {"calculate succeeds", s, s, s},
        {"calculate reports a missing input", h, s, l},
        {"Left accepted in nFld", h, l, l},
        {"digit accepted in bicFld", h, l, l},
        {"Backspace accepted in entropyFld", h, l, l},
        {"Tab accepted in clasFld", h, h, h},
        {"Right accepted in clasFld", h, h, h},
        {"minus refused in nFld", h, s, l},
        {"point refused in clasFld", h, s, l},
        {"Clear", h, h, h},
    };
    for (const auto& row : table) {
        QTest::addRow("%s, from hidden", row.event) << h << row.event << row.fromHidden;
        QTest::addRow("%s, from shown", row.event) << s << row.event << row.fromShown;
        QTest::addRow("%s, from label only", row.event) << l << row.event << row.fromLabelOnly;
    }
}

void TestKeyFilters::resultDisplayTransitions()
{
    QFETCH(ResultState, from);
    QFETCH(QString, event);
    QFETCH(ResultState, to);

    fill(w, "1377", "2", "32062", ".747");
    // The starting state is reached by the user's own route: filling in leaves the result hidden,
    // calculating shows it, and an accepted Left in nFld then withdraws the number but keeps the
    // label.
    if (from != ResultState::hidden)
        calculate();
    if (from == ResultState::labelOnly)
        QTest::keyClick(w->nFld(), Qt::Key_Left);
    QCOMPARE(displayOf(w), from);

    // Created after the setup, so the message counted below comes from the event under test.
    ModalWatcher watcher(w);
    if (event == QLatin1String("calculate succeeds")) {
        calculate();
    } else if (event == QLatin1String("calculate reports a missing input")) {
        // Any edit of the user's would withdraw the result first; the program's own
        // write reaches the state this row starts from.
        w->entropyFld()->setText(QString());
        calculate();
        QCOMPARE(watcher.texts.size(), 1);
    } else if (event == QLatin1String("Left accepted in nFld")) {
        QTest::keyClick(w->nFld(), Qt::Key_Left);
    } else if (event == QLatin1String("digit accepted in bicFld")) {
        QTest::keyClick(w->bicFld(), Qt::Key_5);
    } else if (event == QLatin1String("Backspace accepted in entropyFld")) {
        QTest::keyClick(w->entropyFld(), Qt::Key_Backspace);
    } else if (event == QLatin1String("Tab accepted in clasFld")) {
        w->clasFld()->setFocus();
        QTest::keyClick(w->clasFld(), Qt::Key_Tab);
        // An accepted Tab still has to do its normal job of moving the focus on.
        QCOMPARE(QApplication::focusWidget(), w->bicFld());
    } else if (event == QLatin1String("Right accepted in clasFld")) {
        QTest::keyClick(w->clasFld(), Qt::Key_Right);
    } else if (event == QLatin1String("minus refused in nFld")) {
        QTest::keyClick(w->nFld(), Qt::Key_Minus);
    } else if (event == QLatin1String("point refused in clasFld")) {
        QTest::keyClick(w->clasFld(), Qt::Key_Period);
    } else if (event == QLatin1String("Clear")) {
        click(w->clearBtn());
    } else {
        QFAIL("unknown event");
    }
    QCOMPARE(displayOf(w), to);
    // Accepted keys in clasFld also empty BIC and entropy. Tab and Right count too, though neither
    // edits the text.
    if (event.contains(QLatin1String("clasFld")) && event.contains(QLatin1String("accepted"))) {
        QCOMPARE(w->bicFld()->text(), QString());
        QCOMPARE(w->entropyFld()->text(), QString());
    }
}

void TestKeyFilters::onlyTheClassesFieldEmptiesOthers()
{
    // The keys act at the end of each text: Backspace turns 31892 into 3189, the 4 turns .774 into
    // .7744, and Delete finds nothing to remove in nFld. None of them empties another field.
    fill(w, "1377", "3", "31892", ".774");
    QTest::keyClick(w->bicFld(), Qt::Key_Backspace);
    QTest::keyClick(w->entropyFld(), Qt::Key_4);
    QTest::keyClick(w->nFld(), Qt::Key_Delete);
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
    QCOMPARE(w->clasFld()->text(), QStringLiteral("3"));
    QCOMPARE(w->bicFld()->text(), QStringLiteral("3189"));
    QCOMPARE(w->entropyFld()->text(), QStringLiteral(".7744"));

    // Backspace in an empty place still counts as an accepted key.
    w->clasFld()->setCursorPosition(0);
    // The cursor is at the start, so the 3 stays, yet BIC and entropy are emptied. The accepted
    // key sets this off, not a change of text; N is spared.
    QTest::keyClick(w->clasFld(), Qt::Key_Backspace);
    QCOMPARE(w->clasFld()->text(), QStringLiteral("3"));
    QCOMPARE(w->bicFld()->text(), QString());
    QCOMPARE(w->entropyFld()->text(), QString());
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
}

void TestKeyFilters::editingShortcutsPassNoFilter()
{
    fill(w, "1377", "2", "32062", ".747");
    calculate();

    // A typed minus would be refused with a beep, so this text shows that pasting goes round the
    // key filter: 1377 becomes 1377-7 in silence.
    QApplication::clipboard()->setText(QStringLiteral("-7"));
    w->nFld()->setFocus();
    const int beeps = framework::beepCount();
    QTest::keyClick(w->nFld(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377-7"));
    QCOMPARE(framework::beepCount(), beeps);
    // Not filtered, but the result no longer belongs to the inputs.
    QCOMPARE(displayOf(w), ResultState::labelOnly);
    QCOMPARE(w->bicFld()->text(), QStringLiteral("32062"));

    // Undo brings back the inputs the result was calculated from, but the withdrawn result does
    // not return with them.
    QTest::keyClick(w->nFld(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
    QCOMPARE(framework::beepCount(), beeps);
    QCOMPARE(displayOf(w), ResultState::labelOnly);
}

void TestKeyFilters::inputMethodsCannotBypassTheFilter()
{
    type(w->nFld(), QStringLiteral("12"));
    QVERIFY(!w->nFld()->testAttribute(Qt::WA_InputMethodEnabled));
    // The event is sent straight to the field, so the check does not rest on the attribute alone:
    // even a commit that is delivered must leave 12 as it was.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("-x"));
    QApplication::sendEvent(w->nFld(), &commit);
    QCOMPARE(w->nFld()->text(), QStringLiteral("12"));
}

QTEST_MAIN(TestKeyFilters)
#include "tst_keyfilters.moc"
