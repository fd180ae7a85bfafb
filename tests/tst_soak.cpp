#include "aboutwnd.h"
#include "appmain.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "memory.h"
#include "windowfixture.h"

// Opening and closing windows and calculating again and again must not let the
// process grow. Leaks proper are LeakSanitizer's to find in the sanitized build,
// where the resident size says little (freed memory is held in quarantine).
class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    void windowsOpenedAndClosed();
    void calculations();

private:
    static void closeAndDelete(QWidget* window)
    {
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void checkGrowth(qint64 before, qint64 boundKb, const char* what);
};

void TestSoak::checkGrowth(qint64 before, qint64 boundKb, const char* what)
{
    const qint64 growth = residentKb() - before;
    qInfo("%s: resident memory grew by %lld kB", what, growth);
#ifndef TARNEX_SANITIZED
    QVERIFY2(growth < boundKb, qPrintable(QStringLiteral("grew by %1 kB").arg(growth)));
#else
    Q_UNUSED(boundKb)
#endif
}

void TestSoak::windowsOpenedAndClosed()
{
    ControlWnd* w = freshMainWindow();
    const auto cycle = [w] {
        click(w->helpBtn());
        closeAndDelete(framework::implicitInstance<helpWnd>(workspace()));
        closeAndDelete(framework::implicitInstance<AboutWnd>(workspace()));
    };
    for (int i = 0; i < 50; ++i) // warm up caches and pools
        cycle();
    const qint64 before = residentKb();
    for (int i = 0; i < 500; ++i)
        cycle();
    QCOMPARE(windowsOf<helpWnd>(), 0);
    QCOMPARE(windowsOf<AboutWnd>(), 0);
    // About 1 kB stays behind for each window shown on the offscreen platform
    // (its own per-window data); nothing of ours is left, as LeakSanitizer confirms.
    checkGrowth(before, 3 * 1024, "500 help and About windows");
}

void TestSoak::calculations()
{
    ControlWnd* w = freshMainWindow();
    fill(w, "1377", "3", "31892", ".774");
    for (int i = 0; i < 100; ++i)
        click(w->calcBtn());
    const qint64 before = residentKb();
    for (int i = 0; i < 10000; ++i)
        click(w->calcBtn());
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32575.8"));
    checkGrowth(before, 1024, "10,000 calculations");
}

TARNEX_APP_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
