/*
 * Starts the program again and again inside one process and checks which windows exist, which is
 * active and how the event loop ends. Apart from the version check, each test begins with startUp,
 * which empties the shared workspace, runs _LateStartup and hands back the About window. The tests
 * then dismiss that window by key, mouse or timer, or close it, and look at what follows.
 * Dismissing hides it and brings up the main window, while closing removes it. The last tests run
 * the real event loop and compare its exit code.
 */
#include "aboutwnd.h"
#include "appmain.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "menus.h"
#include "version.h"
#include "windowfixture.h"

#include <QApplication>
#include <QTimer>

namespace {

// Removes every window and starts as the program does, with the About window.
AboutWnd* startUp()
{
    // The workspace outlives each test, so windows left by an earlier one must go first or the
    // window counts would be wrong.
    removeAllWindows();
    _LateStartup(workspace());
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    about->activateWindow();
    // A missed activation only warns, so tests that don't depend on it can still go on.
    if (!QTest::qWaitForWindowActive(about))
        qWarning("About window did not become active");
    return about;
}

ControlWnd* mainWindow()
{
    // implicitInstance builds a window when there is none, so the count is asked first. Otherwise
    // checking for the main window would create it, and the check could not fail.
    return windowsOf<ControlWnd>() ? framework::implicitInstance<ControlWnd>(workspace()) : nullptr;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }

    void versionData();
    void startsWithTheAboutWindowAlone();
    void dismissedAtOnce_data();
    void dismissedAtOnce();
    void timerDismissesAndStaysPending();
    void closedAboutWindowIsBuiltAnew();
    void quitEndsTheLoopWithZero_data();
    void quitEndsTheLoopWithZero();
    void closingTheSplashEndsTheProgram();
};

void TestStartup::versionData()
{
    const auto& data = framework::Application::instance()->versionData();
    QCOMPARE(data.MajorVersion, 1);
    QCOMPARE(data.MinorVersion, 1);
    QCOMPARE(data.BugVersion, 0);
    QCOMPARE(data.NonReleaseVersion, 0);
    QCOMPARE(data.StageCode, 3);
    QCOMPARE(data.ShortVersion, QStringLiteral("1.1"));
    QCOMPARE(data.PackageInfo, QStringLiteral("Tarnex"));
    // The full version joins all four numbers, 1, 1, 0 and 0, where ShortVersion has only the
    // first two.
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.1.0.0"));
    QCOMPARE(QCoreApplication::applicationVersion(), QString::fromLatin1(version::full));
}

void TestStartup::startsWithTheAboutWindowAlone()
{
    // The program was given stray arguments and Qt options; Qt saw none of them.
    QCOMPARE(QCoreApplication::arguments().size(), 1);
    // Qt's own -reverse and -stylesheet options would show up here, as a right-to-left layout or a
    // nonempty style sheet.
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
    QCOMPARE(qApp->styleSheet(), QString());
    AboutWnd* about = startUp();
    QCOMPARE(windowsOf<AboutWnd>(), 1);
    QCOMPARE(windowsOf<ControlWnd>(), 0);
    QCOMPARE(windowsOf<helpWnd>(), 0);
    QVERIFY(about->isVisible());
    QVERIFY(!about->menuBar());
    QCOMPARE(about->content()->size(), QSize(525, 300));
    QCOMPARE(about->windowTitle(), QString());
    // The icon comes once the first window is painted, with the sizes a window's icon is drawn at.
    QTRY_VERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(QApplication::windowIcon().availableSizes(),
             (QList<QSize>{{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    // The ratio of 1.0 is given so that the pixmap is 64 pixels wide whatever the screen's scale.
    QCOMPARE(QApplication::windowIcon().pixmap(QSize(64, 64), 1.0).size(), QSize(64, 64));
    QCOMPARE(about->StaticText2()->text(), QStringLiteral("\u00a9 2026 The Tarnex authors"));
    QVERIFY(!about->Canvas1()->backdrop().isNull());
    QVERIFY(!about->Canvas2()->backdrop().isNull());
    QCOMPARE(about->Timer1()->Period(), 4000);
    QVERIFY(about->Timer1()->isActive());
}

void TestStartup::dismissedAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("key") << "key";
    QTest::newRow("mouse press on the window") << "window";
    QTest::newRow("mouse press on a picture") << "picture";
    QTest::newRow("mouse press on the notice") << "notice";
}

void TestStartup::dismissedAtOnce()
{
    QFETCH(QString, how);
    AboutWnd* about = startUp();
    // Each press goes straight to the widget named, so the content, a picture and the notice are
    // each shown to pass it on as a dismissal. The last branch serves the "notice" row.
    if (how == QLatin1String("key"))
        QTest::keyClick(about, Qt::Key_Space);
    else if (how == QLatin1String("window"))
        QTest::mousePress(about->content(), Qt::LeftButton, {}, QPoint(400, 30));
    else if (how == QLatin1String("picture"))
        QTest::mousePress(about->Canvas2(), Qt::LeftButton, {}, QPoint(5, 5));
    else
        QTest::mousePress(about->StaticText2(), Qt::LeftButton, {}, QPoint(250, 5));

    QVERIFY(!about->isVisible());
    QCOMPARE(windowsOf<AboutWnd>(), 1); // hidden, not closed
    QVERIFY(mainWindow());
    QVERIFY(mainWindow()->isVisible());
    // Activation arrives through events after the window is shown, hence the retrying compare.
    QTRY_COMPARE(QApplication::activeWindow(), mainWindow());
}

void TestStartup::timerDismissesAndStaysPending()
{
    QElapsedTimer clock; // started before the window, whose timer counts from its construction
    clock.start();
    AboutWnd* about = startUp();

    // An early key dismisses the splash; the About command shows the same window again.
    QTest::qWait(800);
    QTest::keyClick(about, Qt::Key_A);
    ControlWnd* w = mainWindow();
    QVERIFY(w);
    choose(w, QStringLiteral("AboutItem"));
    QVERIFY(about->isVisible());
    // The same pointer shows that the window was reused, so the timer started at its construction
    // is still the one running.
    QCOMPARE(framework::implicitInstance<AboutWnd>(workspace()), about);

    // The help window comes in front; the pending timer still fires at 4000 ms.
    framework::implicitInstance<helpWnd>(workspace())->Show();
    // About 3200 ms of the period are left after the 800 ms wait, so 5000 ms leaves some slack.
    QTRY_VERIFY_WITH_TIMEOUT(!about->isVisible(), 5000);
    // Rules out that something else, such as the help window coming in front, hid the window
    // before the period was over.
    QVERIFY(clock.elapsed() >= 4000);
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QCOMPARE(windowsOf<ControlWnd>(), 1);

    // After the timer, the About window stays until a press or key.
    choose(w, QStringLiteral("AboutItem"));
    QVERIFY(about->isVisible());
    // This is what excludes a later dismissal by the timer, as the wait of 300 ms below is far
    // shorter than its 4000 ms period.
    QVERIFY(!about->Timer1()->isActive());
    QTest::qWait(300);
    QVERIFY(about->isVisible());
    QTest::mousePress(about->content(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(!about->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), w);
}

void TestStartup::closedAboutWindowIsBuiltAnew()
{
    AboutWnd* about = startUp();
    QTest::keyClick(about, Qt::Key_A);
    ControlWnd* w = mainWindow();
    choose(w, QStringLiteral("AboutItem"));
    // The count drops as soon as close returns, with no events processed in between. The old
    // pointer is not used after this.
    QVERIFY(about->close());
    QCOMPARE(windowsOf<AboutWnd>(), 0);

    choose(w, QStringLiteral("AboutItem"));
    AboutWnd* fresh = framework::implicitInstance<AboutWnd>(workspace());
    QVERIFY(fresh->isVisible());
    // A new window starts its own timer even though the main window is already there, unlike the
    // reused window in the timer test.
    QVERIFY(fresh->Timer1()->isActive());
    QCOMPARE(windowsOf<AboutWnd>(), 1);
}

void TestStartup::quitEndsTheLoopWithZero_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("helpOpen");

    QTest::newRow("close box") << "close" << false;
    QTest::newRow("close box, help open") << "close" << true;
    QTest::newRow("Exit in the main window") << "exit-main" << false;
    QTest::newRow("Exit in the main window, help open") << "exit-main" << true;
    // This case needs helpOpen to be true, since the help window's own menu is used and the
    // pointer is null otherwise.
    QTest::newRow("Exit in the help window") << "exit-help" << true;
}

void TestStartup::quitEndsTheLoopWithZero()
{
    QFETCH(QString, how);
    QFETCH(bool, helpOpen);
    AboutWnd* about = startUp(); // the About window stays, hidden, in every case
    QTest::keyClick(about, Qt::Key_A);
    ControlWnd* w = mainWindow();
    helpWnd* help = helpOpen ? framework::implicitInstance<helpWnd>(workspace()) : nullptr;

    // Runs once exec has started its loop, because a quit asked for earlier would have no loop to
    // end. Capturing by reference works as exec returns before these locals go.
    QTimer::singleShot(0, w, [&] {
        if (how == QLatin1String("close"))
            w->close();
        else if (how == QLatin1String("exit-main"))
            menuAction(w, QStringLiteral("FileQuit"))->trigger();
        else
            menuAction(help, QStringLiteral("FileQuit"))->trigger();
    });
    // The code 99 differs from the expected 0, so a loop that nobody ends fails the compare
    // instead of hanging the test.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); }); // a safety net only
    QCOMPARE(QApplication::exec(), 0);
}

void TestStartup::closingTheSplashEndsTheProgram()
{
    AboutWnd* about = startUp();
    // With this on, Qt ends the loop with 0 when the last visible window closes, and startUp has
    // left only the About window.
    QApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, about, [about] { about->close(); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    // Closing the splash must not bring up the main window, as dismissing it does.
    QCOMPARE(windowsOf<ControlWnd>(), 0);
}

TARNEX_APP_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
