/*
 * Runs the built program as a child process under a prepared environment and judges it from
 * outside. Each data row gives a display, a platform name and a word; environment() turns the
 * first two into variables, and the child's exit status, exit code and standard error are then
 * checked. The offscreen test is the counterpart: there the child has to stay alive.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The real program started where no display can be reached: one line of its
// own, naming what failed and xvfb-run, and exit code 1, never Qt's abort.
// A platform that needs no display starts without one.
class TestDisplays : public QObject
{
    Q_OBJECT

private slots:
    void unreachableDisplay_data();
    void unreachableDisplay();
    void offscreenNeedsNoDisplay();

private:
    // The three variables are removed before any is set, so an empty argument means unset, not the
    // tester's own value; with a real DISPLAY left over, the first row would find a screen.
    static QProcessEnvironment environment(const QString& display, const QString& platform)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!platform.isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        return env;
    }
};

void TestDisplays::unreachableDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("named"); // what the message must name

    QTest::newRow("no display at all") << ""
                                       << ""
                                       << "DISPLAY";
    QTest::newRow("no X server there") << ":77"
                                       << ""
                                       << ":77";
    QTest::newRow("unknown platform") << ""
                                      << "bogus"
                                      << "bogus";
    QTest::newRow("xcb without a server") << ":77"
                                          << "xcb"
                                          << ":77";
}

void TestDisplays::unreachableDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, platform);
    QFETCH(QString, named);

    QProcess tarnex;
    tarnex.setProcessEnvironment(environment(display, platform));
    tarnex.start(QStringLiteral(TARNEX_BINARY), {});
    QVERIFY(tarnex.waitForFinished(20000));
    // An abort ends as CrashExit, so this separates an orderly exit from a crash before the code
    // is compared.
    QCOMPARE(tarnex.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tarnex.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(tarnex.readAllStandardError());
    // The newline that ends the message would leave an empty part, which must not count as a
    // second line.
    const QStringList lines = errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(QStringLiteral("Tarnex ")), qPrintable(errors));
    QVERIFY2(lines[0].contains(named), qPrintable(errors));
    QVERIFY2(lines[0].contains(QStringLiteral("xvfb-run")), qPrintable(errors));
}

void TestDisplays::offscreenNeedsNoDisplay()
{
    QProcess tarnex;
    tarnex.setProcessEnvironment(environment(QString(), QStringLiteral("offscreen")));
    tarnex.start(QStringLiteral(TARNEX_BINARY), {});
    QVERIFY(tarnex.waitForStarted());
    QVERIFY(!tarnex.waitForFinished(1500)); // still running: nothing refused it
    tarnex.kill();
    // Waits until the killed child is gone, before the QProcess that owns it is destroyed.
    tarnex.waitForFinished();
}

QTEST_GUILESS_MAIN(TestDisplays)
#include "tst_displays.moc"
