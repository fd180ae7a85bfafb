/*
 * Drives the real main window through simulated mouse and key input and checks what a user would
 * see: layout, focus, typing limits, results, error boxes and exit code. Before a test function or
 * data row runs, a fresh window is put in the shared pointer, so tests do not depend on what an
 * earlier one typed. Tests fill the input fields, press or click a button, then read the widgets
 * back. Error boxes are observed through a ModalWatcher created before the click, and refused
 * keystrokes through the global beep counter, which is compared against a starting value.
 */
#include "modalwatcher.h"
#include "system.h"
#include "windowfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per
// row, so the two names must stay in step.
class TestControlWnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    // Qt Test calls this before each test function and again before each data row, so text,
    // visibility and focus left by one row cannot leak into the next.
    void init() { w = freshMainWindow(); }

    void windowSettings();
    void controlsFollowTheTable_data();
    void controlsFollowTheTable();
    void captionsFitTheirControls();
    void opensWithFocusInN();
    void tabCyclesTheInputFieldsOnly();
    void lengthLimits_data();
    void lengthLimits();
    void workedExample_data();
    void workedExample();
    void resultIgnoresTheLocale();
    void calculatesOnMouseDown();
    void missingInput_data();
    void missingInput();
    void invalidInputIsReportedLikeMissing();
    void failedCalculationChangesNothing();
    void clearEmptiesEverything();
    void pressDraggedOffStillActs();
    void noKeyRunsAButton();
    void resultFieldIsEditable();
    void closingEndsTheProgramWithZero();

private:
    ControlWnd* w = nullptr;
};

void TestControlWnd::windowSettings()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Tarnex"));
    QCOMPARE(w->content()->size(), QSize(600, 500));
    // Equal minimum and maximum sizes are what make the window fixed; the resize further down
    // checks that the limits really hold.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(w->content()->palette().color(QPalette::Window), QColor(255, 255, 255));

    // A request beyond the maximum is clamped, so the content must still measure 600 by 500
    // afterwards.
    w->resize(900, 800);
    QCOMPARE(w->content()->size(), QSize(600, 500));
}

void TestControlWnd::controlsFollowTheTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");

    // Rows hold object name, geometry and initial visibility. Just the TarnexText and TarnexFld
    // pair starts hidden, since there is no result to show yet.
    QTest::newRow("bicText") << "bicText" << QRect(40, 270, 80, 22) << true;
    QTest::newRow("clearBtn") << "clearBtn" << QRect(460, 428, 120, 40) << true;
    QTest::newRow("helpBtn") << "helpBtn" << QRect(260, 428, 80, 40) << true;
    QTest::newRow("calcBtn") << "calcBtn" << QRect(20, 428, 120, 40) << true;
    QTest::newRow("entropyText") << "entropyText" << QRect(40, 300, 80, 22) << true;
    QTest::newRow("entropyFld") << "entropyFld" << QRect(145, 300, 80, 22) << true;
    QTest::newRow("Canvas1") << "Canvas1" << QRect(20, 7, 311, 160) << true;
    QTest::newRow("nyText") << "nyText" << QRect(40, 210, 80, 20) << true;
    QTest::newRow("nFld") << "nFld" << QRect(145, 210, 80, 22) << true;
    QTest::newRow("bicFld") << "bicFld" << QRect(145, 270, 80, 22) << true;
    QTest::newRow("TarnexText") << "TarnexText" << QRect(345, 243, 100, 22) << false;
    QTest::newRow("TarnexFld") << "TarnexFld" << QRect(450, 242, 80, 22) << false;
    QTest::newRow("clasTxt") << "clasTxt" << QRect(40, 240, 80, 22) << true;
    QTest::newRow("clasFld") << "clasFld" << QRect(145, 240, 80, 22) << true;
    QTest::newRow("Label1") << "Label1" << QRect(320, 39, 210, 20) << true;
    QTest::newRow("Canvas2") << "Canvas2" << QRect(320, 56, 210, 100) << true;
}

void TestControlWnd::controlsFollowTheTable()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    auto* control = w->control<QWidget>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // isVisible() is true only when the ancestors are shown too, so the window must already be on
    // screen when this runs.
    QCOMPARE(control->isVisible(), visible);
}

// Captions are measured with each control's own font, so a font substitution or a longer text that
// would be cut off fails here. Labels may fill their width exactly; buttons must keep some room to
// spare.
void TestControlWnd::captionsFitTheirControls()
{
    const QList<QLabel*> labels{w->bicText(),    w->entropyText(), w->nyText(),
                                w->TarnexText(), w->clasTxt(),     w->Label1()};
    for (QLabel* label : labels) {
        QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width(),
                 qPrintable(label->objectName()));
        QVERIFY(label->font().bold());
    }
    for (QPushButton* button : {w->calcBtn(), w->helpBtn(), w->clearBtn()})
        QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) < button->width());
    QCOMPARE(w->Label1()->text(), QStringLiteral("by the Tarnex authors"));
    QCOMPARE(w->TarnexText()->text(), QStringLiteral("Tarnex:"));
    QCOMPARE(w->TarnexText()->palette().color(QPalette::WindowText), QColor(108, 0, 0));
    QVERIFY(!w->nFld()->font().bold());
}

void TestControlWnd::opensWithFocusInN()
{
    QCOMPARE(QApplication::focusWidget(), w->nFld());
}

void TestControlWnd::tabCyclesTheInputFieldsOnly()
{
    // A successful calculation comes first because a hidden field could not take Tab focus anyway.
    // With the result visible, the test shows that it is skipped by choice.
    fill(w, "1377", "2", "32062", ".747");
    press(w->calcBtn()); // the result field is now visible, and still no Tab stop
    release(w->calcBtn());
    QVERIFY(w->TarnexFld()->isVisible());
    w->nFld()->setFocus();

    // Starting in nFld, the list runs past entropyFld back to nFld and one step further, which
    // proves that the cycle wraps and goes on.
    const QList<QWidget*> expected{w->clasFld(), w->bicFld(), w->entropyFld(), w->nFld(),
                                   w->clasFld()};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestControlWnd::lengthLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("limit");

    QTest::newRow("nFld") << "nFld" << 6;
    QTest::newRow("clasFld") << "clasFld" << 6;
    QTest::newRow("bicFld") << "bicFld" << 9;
    QTest::newRow("entropyFld") << "entropyFld" << 9;
    QTest::newRow("TarnexFld") << "TarnexFld" << 9;
}

void TestControlWnd::lengthLimits()
{
    QFETCH(QString, name);
    QFETCH(int, limit);
    auto* field = w->control<framework::TextField>(name);
    // TarnexFld starts hidden, and a hidden widget cannot hold keyboard focus, so that row needs
    // this before typing.
    field->setVisible(true);
    field->setFocus();

    const QString full(limit, QChar('1'));
    type(field, full);
    QCOMPARE(field->text(), full);
    // The counter is global and keeps growing, so later checks are relative: one more beep after
    // the refused key, two after the refused paste.
    const int beeps = framework::beepCount();
    type(field, QStringLiteral("2"));
    QCOMPARE(field->text(), full);
    QCOMPARE(framework::beepCount(), beeps + 1);

    // A paste that would overflow is refused whole, never cut short.
    field->clear();
    // With a limit of 6, the field holds "9" and a paste of six 3s would make seven characters, so
    // it is refused and "9" stays. Five 3s then fit exactly and give "933333".
    type(field, QStringLiteral("9"));
    QApplication::clipboard()->setText(QString(limit, QChar('3')));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("9"));
    QCOMPARE(framework::beepCount(), beeps + 2);
    QApplication::clipboard()->setText(QString(limit - 1, QChar('3')));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("9") + QString(limit - 1, QChar('3')));
}

void TestControlWnd::workedExample_data()
{
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("entropy");
    QTest::addColumn<QString>("shown");

    // The expected texts agree with BIC + 2 * N * ln(K) * (1 - entropy), rounded to one decimal.
    // With K = 1 the logarithm is zero, so the BIC comes back unchanged as 32374.0. With K = 2 the
    // added term is 2 * 1377 * 0.6931 * 0.253, about 482.96, which gives 32545.0.
    QTest::newRow("1 class") << "1"
                             << "32374"
                             << "1.00"
                             << "32374.0";
    QTest::newRow("2 classes") << "2"
                               << "32062"
                               << ".747"
                               << "32545.0";
    QTest::newRow("3 classes") << "3"
                               << "31892"
                               << ".774"
                               << "32575.8";
    QTest::newRow("4 classes") << "4"
                               << "31832"
                               << ".794"
                               << "32618.5";
}

void TestControlWnd::workedExample()
{
    QFETCH(QString, k);
    QFETCH(QString, bic);
    QFETCH(QString, entropy);
    QFETCH(QString, shown);
    fill(w, "1377", k, bic, entropy);
    click(w->calcBtn());
    QCOMPARE(w->TarnexFld()->text(), shown);
    QVERIFY(w->TarnexFld()->isVisible());
    QVERIFY(w->TarnexText()->isVisible());

    click(w->calcBtn()); // the same inputs give the same text
    QCOMPARE(w->TarnexFld()->text(), shown);
}

void TestControlWnd::resultIgnoresTheLocale()
{
    // German writes a decimal comma, so parsing "1.5" or formatting the result through the default
    // locale would show up here. The entropy above 1 is accepted and makes the added term
    // negative: 1000 - 69.3 gives 930.7.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fill(w, "100", "2", "1000", "1.5");
    click(w->calcBtn());
    // The default locale is process-wide and QCOMPARE returns from the function on failure, so it
    // is reset before the comparison to keep later tests unaffected.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("930.7"));
}

void TestControlWnd::calculatesOnMouseDown()
{
    fill(w, "1377", "3", "31892", ".774");
    // Press and release are sent separately so the result can be read while the button is still
    // held down.
    press(w->calcBtn());
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32575.8"));
    QVERIFY(w->calcBtn()->isDown());
    release(w->calcBtn());
    QVERIFY(!w->calcBtn()->isDown());
}

void TestControlWnd::missingInput_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("message");

    // Fields are checked in the order N, K, BIC, entropy, and the first empty one is reported. The
    // last row shows that a filled later field does not change this.
    QTest::newRow("all empty") << QStringList{"", "", "", ""} << "nFld"
                               << "Please enter the number of subjects.";
    QTest::newRow("only N") << QStringList{"1377", "", "", ""} << "clasFld"
                            << "Please enter the number of classes/profiles.";
    QTest::newRow("N and K") << QStringList{"1377", "2", "", ""} << "bicFld"
                             << "Please enter the BIC value.";
    QTest::newRow("N, K and BIC") << QStringList{"1377", "2", "32062", ""} << "entropyFld"
                                  << "Please enter the entropy value.";
    QTest::newRow("only entropy") << QStringList{"", "", "", ".7"} << "nFld"
                                  << "Please enter the number of subjects.";
}

void TestControlWnd::missingInput()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, reported);
    QFETCH(QString, message);
    fill(w, texts[0], texts[1], texts[2], texts[3]);
    w->TarnexFld()->setVisible(true); // the focus waits somewhere else while the box is up
    w->TarnexFld()->setFocus();

    ModalWatcher watcher(w);
    click(w->calcBtn());

    // Comparing the whole list also proves that exactly one box appeared, even when several fields
    // are empty.
    QCOMPARE(watcher.texts, QStringList{message + QStringLiteral("\r\n")});
    // value(0) yields a null pointer if no box was recorded, so the comparison fails cleanly
    // instead of reading out of range. The focus must not move to the reported field until the box
    // has closed.
    QCOMPARE(watcher.focusWhileShown.value(0), w->TarnexFld());
    // The focus may arrive only after further events are processed, so this polls instead of
    // comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), w->control<QWidget>(reported));
    const QList<framework::TextField*> inputs{w->nFld(), w->clasFld(), w->bicFld(),
                                              w->entropyFld()};
    for (int i = 0; i < inputs.size(); ++i)
        QCOMPARE(inputs[i]->text(), texts[i]);
    // The calculation starts on the press, so the box opens before the release; the button must
    // not be left looking pressed.
    QVERIFY(!w->calcBtn()->isDown());
}

void TestControlWnd::invalidInputIsReportedLikeMissing()
{
    fill(w, "", "2", "32062", ".747");
    // The text arrives by paste and, at five characters, fits the limit of 6. It is kept in the
    // field as it is, and the calculation is what rejects the comma, with a "valid" wording
    // instead of the one for an empty field.
    QApplication::clipboard()->setText(QStringLiteral("1,377"));
    w->nFld()->setFocus();
    QTest::keyClick(w->nFld(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->nFld()->text(), QStringLiteral("1,377"));
    // Focus is parked in another field so that its return to nFld can be credited to the error
    // handling.
    w->entropyFld()->setFocus();

    ModalWatcher watcher(w);
    click(w->calcBtn());
    QCOMPARE(watcher.texts, QStringList{"Please enter a valid number of subjects.\r\n"});
    QTRY_COMPARE(QApplication::focusWidget(), w->nFld());
    QVERIFY(!w->TarnexFld()->isVisible());
}

void TestControlWnd::failedCalculationChangesNothing()
{
    fill(w, "1377", "2", "32062", ".747");
    // This first run succeeds and shows label and result. Editing the entropy then hides and
    // empties the result but leaves the label, and that mixed state is what the failing run below
    // must preserve.
    click(w->calcBtn());
    w->entropyFld()->setFocus();
    QTest::keyClick(w->entropyFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->entropyFld(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->entropyFld(), Qt::Key_Delete); // accepted, so only "label only" stays
    QCOMPARE(w->entropyFld()->text(), QString());
    QVERIFY(w->TarnexText()->isVisible());
    QVERIFY(!w->TarnexFld()->isVisible());

    ModalWatcher watcher(w);
    click(w->calcBtn());
    QCOMPARE(watcher.texts.size(), 1);
    QVERIFY(w->TarnexText()->isVisible());
    QVERIFY(!w->TarnexFld()->isVisible());
    QCOMPARE(w->TarnexFld()->text(), QString());
    QCOMPARE(w->nFld()->text(), QStringLiteral("1377"));
    QCOMPARE(w->bicFld()->text(), QStringLiteral("32062"));
}

void TestControlWnd::clearEmptiesEverything()
{
    // Clearing must also work with nothing to clear, and still leave the focus in nFld.
    click(w->clearBtn()); // on an empty window
    QCOMPARE(QApplication::focusWidget(), w->nFld());
    QVERIFY(!w->TarnexText()->isVisible());

    fill(w, "1377", "2", "32062", ".747");
    click(w->calcBtn());
    w->entropyFld()->setFocus();
    // Counted after the calculation, so the final check covers the clear alone: emptying the
    // fields must not sound like a refused edit.
    const int beeps = framework::beepCount();
    click(w->clearBtn());
    for (auto* field : {w->nFld(), w->clasFld(), w->bicFld(), w->entropyFld(), w->TarnexFld()})
        QCOMPARE(field->text(), QString());
    QVERIFY(!w->TarnexText()->isVisible());
    QVERIFY(!w->TarnexFld()->isVisible());
    QCOMPARE(QApplication::focusWidget(), w->nFld());
    QCOMPARE(framework::beepCount(), beeps);
}

void TestControlWnd::pressDraggedOffStillActs()
{
    fill(w, "1377", "4", "31832", ".794");
    press(w->calcBtn());
    QTest::mouseMove(w->content(), QPoint(300, 350));
    // The release goes to the content area at a point no control covers, so the button never
    // receives it. The result must be there regardless, because the press alone triggers the
    // action; the clear button is held to the same rule below.
    QTest::mouseRelease(w->content(), Qt::LeftButton, {}, QPoint(300, 350));
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32618.5"));

    press(w->clearBtn());
    QTest::mouseRelease(w->content(), Qt::LeftButton, {}, QPoint(300, 350));
    QCOMPARE(w->nFld()->text(), QString());
}

void TestControlWnd::noKeyRunsAButton()
{
    // Without a focus policy the buttons cannot be reached by Tab or take focus on a click, so
    // Space has no button to activate.
    for (QPushButton* button : {w->calcBtn(), w->helpBtn(), w->clearBtn()})
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    fill(w, "1377", "2", "32062", ".747");
    const int beeps = framework::beepCount();
    QTest::keyClick(w->entropyFld(), Qt::Key_Return);
    QTest::keyClick(w->entropyFld(), Qt::Key_Space);
    // Return and Space are each refused by the field with one beep, and neither starts a
    // calculation nor alters the text.
    QCOMPARE(framework::beepCount(), beeps + 2);
    QVERIFY(!w->TarnexFld()->isVisible());
    QCOMPARE(w->entropyFld()->text(), QStringLiteral(".747"));
}

void TestControlWnd::resultFieldIsEditable()
{
    fill(w, "1377", "2", "32062", ".747");
    click(w->calcBtn());
    QVERIFY(!w->TarnexFld()->isReadOnly());
    // The field is no Tab stop, but a mouse click must still give it focus.
    QTest::mouseClick(w->TarnexFld(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w->TarnexFld());
    QTest::keyClick(w->TarnexFld(), Qt::Key_End);
    // End puts the cursor behind the result, and the eighth character is within the limit of 9. A
    // letter is accepted here.
    type(w->TarnexFld(), QStringLiteral("x"));
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32545.0x"));
}

void TestControlWnd::closingEndsTheProgramWithZero()
{
    // The zero timer fires once exec() is running, so the window closes inside the event loop. If
    // closing did not end the loop, the second timer would end it with 99 and the comparison would
    // fail instead of hanging.
    QTimer::singleShot(0, w, [this] { w->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); }); // a safety net only
    QCOMPARE(QApplication::exec(), 0);
}

// Supplies main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestControlWnd)
#include "tst_controlwnd.moc"
