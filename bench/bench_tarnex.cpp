// Prints how long the calculation, building and first painting each window, and
// typing take. Run by bench/run.sh; figures are medians where a step repeats.
#include "aboutwnd.h"
#include "controlwnd.h"
#include "criterion.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void calculation()
{
    constexpr int calls = 2'000'000;
    std::size_t sink = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < calls; ++i)
        sink += calcCriterion("1377", "3", "31892", ".774").resultText.size();
    const double ns = double(clock.nsecsElapsed()) / calls;
    std::printf("calcCriterion (worked example):        %8.1f ns per call  (%zu)\n", ns,
                sink / calls);
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

template <class W> void buildAndPaint(const char* name)
{
    std::vector<double> ms;
    for (int round = 0; round < 30; ++round) {
        PaintCounter counter;
        QElapsedTimer clock;
        clock.start();
        W* window = framework::implicitInstance<W>();
        window->content()->installEventFilter(&counter);
        while (counter.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        window->content()->removeEventFilter(&counter);
        if (!std::is_same_v<W, ControlWnd>) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete window; // closing it would quit
        }
    }
    std::printf("build and first paint, %-16s %8.2f ms\n", name, median(ms));
}

void keystrokes()
{
    ControlWnd* window = framework::implicitInstance<ControlWnd>();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 5000; ++i) { // 10,000 accepted keys: a digit, then Backspace
        QTest::keyClick(window->nFld(), Qt::Key_7);
        QTest::keyClick(window->nFld(), Qt::Key_Backspace);
    }
    const double us = clock.nsecsElapsed() / 1e3 / 10000;
    std::printf("accepted keystroke through a filter:   %8.2f us per key  (10,000 keys, %.1f ms)\n",
                us, clock.nsecsElapsed() / 1e6);
    delete window;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto app = _EarlyStartup(argc, argv);
    useInstalledResources();
    calculation();
    buildAndPaint<AboutWnd>("AboutWnd:");
    buildAndPaint<ControlWnd>("ControlWnd:");
    buildAndPaint<helpWnd>("helpWnd:");
    keystrokes();
    return 0;
}
