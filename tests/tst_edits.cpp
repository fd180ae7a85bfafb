/*
 * Sends drops, clipboard pastes, shortcuts, menu commands and single keys to the fields of a main
 * window and checks what each leaves behind. init() sets the window for every test and data row;
 * most tests then fill the four inputs, calculate, make one edit and compare field texts, the
 * result field's visibility and the number of beeps. The order matters, since an accepted edit
 * withdraws a result, so whatever prepares a field has to come before calculate(). The last two
 * tests turn to the result field itself: how it shows long text, and how much a user may type into
 * it.
 */
#include "appmain.h"
#include "criterion.h"
#include "menus.h"
#include "plaintext.h"
#include "system.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

// Edits of the main window's fields that arrive by other roads than a filtered
// key, and the result field's display of results of any length.
class TestEdits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    // Qt Test calls this before each test function and again before each data row, so `w` is
    // assigned anew for every case. Beep counts are still compared with one taken inside the test,
    // never with zero.
    void init() { w = freshMainWindow(); }

    void refusedDropStaysWithTheSource_data();
    void refusedDropStaysWithTheSource();
    void keyOverTheLimitChangesNothing_data();
    void keyOverTheLimitChangesNothing();
    void anyEditWithdrawsTheResult_data();
    void anyEditWithdrawsTheResult();
    void pasteWithoutTextDoesNothing();
    void longResultIsReadable_data();
    void longResultIsReadable();
    void resultFieldLimitHoldsForTheUser();

private:
    framework::TextField* field(const QString& name) const
    {
        return w->control<framework::TextField>(name);
    }
    void calculate() { click(w->calcBtn()); }
    // The order is N, classes, BIC, entropy, the same as the arguments of fill();
    // anyEditWithdrawsTheResult() compares two of these lists index by index.
    QStringList inputs() const
    {
        return {w->nFld()->text(), w->clasFld()->text(), w->bicFld()->text(),
                w->entropyFld()->text()};
    }
    // Drops text from another program on the field, as the window system
    // delivers it; returns whether the drop was accepted and with what action,
    // and the action the field answered while the text hovered over it.
    struct Dropped
    {
        bool accepted;
        Qt::DropAction action;
        Qt::DropAction whileHovering;
    };
    Dropped drop(QWidget* target, const QString& text);

    ControlWnd* w = nullptr;
};

// Plays the window system's part by sending enter, move and drop straight to the widget.
// sendEvent() returns only when the event is handled, so the mime data can live on the stack for
// all three.
TestEdits::Dropped TestEdits::drop(QWidget* target, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPointF at(target->width() - 3, target->height() / 2.0); // after the text
    // Copy and Move are both offered because a source that is told Move deletes its own text; the
    // action reported back therefore decides whether a refused text survives there.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent dropped(at, offered, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &dropped);
    // A move event that was not accepted counts as IgnoreAction, whatever action it still carries.
    return {dropped.isAccepted(), dropped.dropAction(),
            move.isAccepted() ? move.dropAction() : Qt::IgnoreAction};
}

void TestEdits::refusedDropStaysWithTheSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("after"); // empty: refused

    // The held 5 characters and the dropped 8 would make 13, while keyOverTheLimitChangesNothing()
    // shows this field refusing a tenth.
    QTest::newRow("too long for bicFld") << "bicFld"
                                         << "32062"
                                         << "32,062.5"
                                         << "";
    // 1377 and abc would make 7 characters, one more than the 6 at which nFld refuses further
    // keys.
    QTest::newRow("too long for nFld") << "nFld"
                                       << "1377"
                                       << "abc"
                                       << "";
    QTest::newRow("fits nFld") << "nFld"
                               << "1377"
                               << "5"
                               << "13775";
}

void TestEdits::refusedDropStaysWithTheSource()
{
    QFETCH(QString, name);
    QFETCH(QString, held);
    QFETCH(QString, dropped);
    QFETCH(QString, after);

    // All four inputs are filled so that calculate() shows a result, whose staying or going is
    // part of the check.
    fill(w, "1377", "2", "32062", ".747");
    calculate();
    const int beeps = framework::beepCount();
    const auto [accepted, action, whileHovering] = drop(field(name), dropped);
    if (after.isEmpty()) {
        QVERIFY(!accepted);
        QCOMPARE(action, Qt::IgnoreAction);
        // Hovering is answered with Copy although the drop then fails, so the source is not
        // promised a Move for text the field will not take.
        QCOMPARE(whileHovering, Qt::CopyAction);
        QCOMPARE(field(name)->text(), held);
        // One beep for the whole refused text, not one for each character.
        QCOMPARE(framework::beepCount(), beeps + 1);
        QVERIFY(w->TarnexFld()->isVisible());
    } else {
        QVERIFY(accepted);
        QVERIFY(whileHovering != Qt::IgnoreAction); // what the platform proposes
        QCOMPARE(field(name)->text(), after);
        QVERIFY(!w->TarnexFld()->isVisible());
    }
}

void TestEdits::keyOverTheLimitChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("autoRepeat");
    for (const bool repeat : {false, true}) {
        for (const char* name : {"nFld", "clasFld", "bicFld", "entropyFld"})
            QTest::addRow("%s%s", name, repeat ? ", held down" : "") << name << repeat;
    }
}

void TestEdits::keyOverTheLimitChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, autoRepeat);

    // Each field is filled until it takes no more: 6 digits for N and classes, 9 characters for
    // BIC and for entropy, where the point counts as one.
    fill(w, "123456", "123456", "123456789", ".12345678");
    calculate();
    const QStringList before = inputs();
    const QString result = w->TarnexFld()->text();
    const int beeps = framework::beepCount();

    field(name)->setFocus();
    // Puts the cursor behind the text with nothing selected; over a selection the 7 would replace
    // text and could fit.
    field(name)->end(false);
    for (int i = 0; i < 3; ++i) {
        // A held key arrives as one ordinary press followed by repeats, so only the second and
        // third events carry the repeat flag.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"),
                      autoRepeat && i > 0);
        QApplication::sendEvent(field(name), &key);
    }
    // Each refused press beeps, the repeats included.
    QCOMPARE(framework::beepCount(), beeps + 3);
    QCOMPARE(inputs(), before);
    QVERIFY(w->TarnexText()->isVisible());
    QVERIFY(w->TarnexFld()->isVisible());
    QCOMPARE(w->TarnexFld()->text(), result);
}

void TestEdits::anyEditWithdrawsTheResult_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("after");

    // The row starts from 1377 with a 5 pasted behind it, so the result belongs to 13775 and undo
    // goes back to 1377.
    QTest::newRow("undo") << "nFld"
                          << "undo"
                          << "1377";
    // Here the pasted 5 is undone before calculating, so the result belongs to 1377 and redo
    // brings 13775 back.
    QTest::newRow("redo") << "nFld"
                          << "redo"
                          << "13775";
    QTest::newRow("paste") << "nFld"
                           << "paste"
                           << "13779";
    QTest::newRow("select all and paste") << "nFld"
                                          << "select all and paste"
                                          << "9";
    QTest::newRow("cut") << "nFld"
                         << "cut"
                         << "";
    QTest::newRow("menu Delete") << "nFld"
                                 << "menu Delete"
                                 << "";
    QTest::newRow("menu Paste") << "nFld"
                                << "menu Paste"
                                << "13779";
    QTest::newRow("drop") << "nFld"
                          << "drop"
                          << "13779";
    // Only a key in the classes field empties BIC and entropy.
    QTest::newRow("paste in clasFld") << "clasFld"
                                      << "paste"
                                      << "29";
    QTest::newRow("paste in entropyFld") << "entropyFld"
                                         << "paste"
                                         << ".7479";
}

void TestEdits::anyEditWithdrawsTheResult()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(QString, after);

    fill(w, "1377", "2", "32062", ".747");
    framework::TextField* edited = field(name);
    edited->setFocus();
    // Undo and redo need a history, and building it is itself an edit. It is done before
    // calculate(), or the preparation would withdraw the result instead of the step under test.
    if (how == QLatin1String("undo") || how == QLatin1String("redo")) {
        edited->end(false);
        QApplication::clipboard()->setText(QStringLiteral("5"));
        QTest::keySequence(edited, QKeySequence::Paste); // one step to undo
        if (how == QLatin1String("redo"))
            QTest::keySequence(edited, QKeySequence::Undo);
    }
    calculate();
    QVERIFY(w->TarnexFld()->isVisible());
    edited->setFocus();
    edited->end(false);
    // Taken after the preparation, so the list holds what the other fields showed beside the
    // result.
    QStringList others = inputs();
    // A digit other than the 5 used in the preparation, so the final text tells which paste
    // produced it.
    QApplication::clipboard()->setText(QStringLiteral("9"));

    if (how == QLatin1String("undo")) {
        QTest::keySequence(edited, QKeySequence::Undo);
    } else if (how == QLatin1String("redo")) {
        QTest::keySequence(edited, QKeySequence::Redo);
    } else if (how == QLatin1String("paste")) {
        QTest::keySequence(edited, QKeySequence::Paste);
    } else if (how == QLatin1String("select all and paste")) {
        QTest::keySequence(edited, QKeySequence::SelectAll);
        QTest::keySequence(edited, QKeySequence::Paste);
    } else if (how == QLatin1String("cut")) {
        QTest::keySequence(edited, QKeySequence::SelectAll);
        QTest::keySequence(edited, QKeySequence::Cut);
    } else if (how == QLatin1String("menu Delete")) {
        QTest::keySequence(edited, QKeySequence::SelectAll);
        choose(w, QStringLiteral("EditClear"));
    } else if (how == QLatin1String("menu Paste")) {
        choose(w, QStringLiteral("EditPaste"));
    } else if (how == QLatin1String("drop")) {
        drop(edited, QStringLiteral("9"));
    }

    QCOMPARE(edited->text(), after);
    QVERIFY(w->TarnexText()->isVisible());
    QVERIFY(!w->TarnexFld()->isVisible());
    // Hiding the field is not enough: the outdated text itself has to be gone.
    QCOMPARE(w->TarnexFld()->text(), QString());
    const QStringList now = inputs();
    // The edited field is passed over by its text, which works because the text expected there
    // differs from the other three, such as 13779 beside 2, 32062 and .747.
    for (int i = 0; i < 4; ++i) {
        if (now[i] != edited->text())
            QCOMPARE(now[i], others[i]);
    }
}

void TestEdits::pasteWithoutTextDoesNothing()
{
    // A picture makes the clipboard hold something and still offer no text, which an empty
    // clipboard would not test.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    QVERIFY(QApplication::clipboard()->text().isEmpty());

    type(w->nFld(), QStringLiteral("1377"));
    // With everything selected, pasting an empty text would erase 1377; without a selection it
    // would leave no trace to check.
    QTest::keySequence(w->nFld(), QKeySequence::SelectAll);
    QTest::keySequence(w->nFld(), QKeySequence::Paste);
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));

    choose(w, QStringLiteral("EditPaste"));
    QVERIFY(!menuAction(w, QStringLiteral("EditPaste"))->isEnabled());
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
    // The command itself, should anything still reach it, does nothing either.
    framework::dispatchMenuCommand(w, *w->menuItem(QStringLiteral("EditPaste")));
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
}

void TestEdits::longResultIsReadable_data()
{
    QTest::addColumn<QStringList>("inputs"); // N, K, BIC, entropy; BIC pasted
    QTest::addColumn<bool>("elided");

    QTest::newRow("fits") << QStringList{"1377", "2", "32062", ".747"} << false;
    // With N, K and entropy all 1 the result equals the BIC written with one decimal, so 10000000
    // becomes 10000000.0, ten characters.
    QTest::newRow("ten characters") << QStringList{"1", "1", "10000000", "1"} << false;
    QTest::newRow("twelve characters")
        << QStringList{"999999", "999999", "999999999", "0"} << false;
    QTest::newRow("negative") << QStringList{"1000", "100", "1", "1341"} << false;
    // 1e308 written out has 309 digits, and the point and final zero make 311 characters; 1e300 in
    // the next row gives 301 and 303.
    QTest::newRow("311 characters") << QStringList{"1", "1", "1e308", "1"} << true;
    QTest::newRow("303 characters") << QStringList{"1", "1", "1e300", "1"} << true;
}

void TestEdits::longResultIsReadable()
{
    QFETCH(QStringList, inputs);
    QFETCH(bool, elided);

    // The classes come first because a key typed there empties BIC and entropy.
    type(w->clasFld(), inputs[1]);
    type(w->nFld(), inputs[0]);
    QApplication::clipboard()->setText(inputs[2]); // an exponent can only be pasted
    QTest::keySequence(w->bicFld(), QKeySequence::Paste);
    type(w->entropyFld(), inputs[3]);
    // The expected text comes from the same calculation the program offers, called directly, so
    // this test judges the display and not the arithmetic.
    const CriterionOutcome expected =
        calcCriterion(inputs[0].toStdString(), inputs[1].toStdString(), inputs[2].toStdString(),
                      inputs[3].toStdString());
    if (expected.rejected)
        QSKIP("input out of the number range on this platform");

    const int beeps = framework::beepCount();
    calculate();
    framework::TextField* result = w->TarnexFld();
    const QString text = QString::fromStdString(expected.resultText);
    QCOMPARE(result->text(), text);          // whole, so that Copy copies all of it
    QCOMPARE(framework::beepCount(), beeps); // the program's write is no refused key
    QCOMPARE(result->isTextElided(), elided);
    // The font size has to stay between 9 and 12 pixels however long the text is; what still does
    // not fit is elided.
    QVERIFY(result->font().pixelSize() >= 9);
    QVERIFY(result->font().pixelSize() <= 12);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(result);
    QVERIFY(accessible);
    // An elided result must be readable whole elsewhere, in the tooltip and the accessible
    // description. One that fits gets neither, and its width in the current font has to be smaller
    // than the field.
    if (elided) {
        QCOMPARE(result->toolTip(), framework::plainToolTip(text)); // shown as it stands
        QCOMPARE(accessible->text(QAccessible::Description), text);
        // Shown with an ellipsis, not cut silently: the painted field differs from
        // one that shows the tail.
        const QImage shown = result->grab().toImage();
        result->setFocus(); // while edited, the field scrolls as usual
        const QImage scrolled = result->grab().toImage();
        QVERIFY(shown != scrolled);
    } else {
        QCOMPARE(result->toolTip(), QString());
        QVERIFY(accessible->text(QAccessible::Description) != text);
        QVERIFY(QFontMetrics(result->font()).horizontalAdvance(text) < result->width());
    }
}

void TestEdits::resultFieldLimitHoldsForTheUser()
{
    // This gives a result of ten characters, one more than a user can type up to, as the steps
    // below show.
    fill(w, "1", "1", "99999999", "1");
    calculate();
    framework::TextField* result = w->TarnexFld();
    QCOMPARE(result->text(), QStringLiteral("99999999.0"));

    click(result);
    result->end(false);
    int beeps = framework::beepCount();
    type(result, QStringLiteral("777"));
    QCOMPARE(result->text(), QStringLiteral("99999999.0"));
    QCOMPARE(framework::beepCount(), beeps + 3);

    // Counted anew from here: deleting and replacing must stay silent, so the single beep at the
    // end belongs to the last 7.
    beeps = framework::beepCount();
    QTest::keyClick(result, Qt::Key_Backspace);
    QCOMPARE(result->text(), QStringLiteral("99999999."));
    QCOMPARE(framework::beepCount(), beeps);
    result->setSelection(0, 1); // replacing one character keeps the length
    type(result, QStringLiteral("5"));
    QCOMPARE(result->text(), QStringLiteral("59999999."));
    // The field holds 9 characters again, and a tenth is refused although the program itself had
    // written ten.
    type(result, QStringLiteral("7"));
    QCOMPARE(result->text(), QStringLiteral("59999999."));
    QCOMPARE(framework::beepCount(), beeps + 1);
}

TARNEX_APP_TEST_MAIN(TestEdits)
#include "tst_edits.moc"
