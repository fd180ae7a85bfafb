// Prints how long the calculation, building and first painting each window, and
// typing take. Run by bench/run.sh; figures are medians where a step repeats.
#include "aboutwnd.h"
#include "autosave.h"
#include "controlwnd.h"
#include "criterion.h"
#include "elbowplot.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "modelstable.h"
#include "modelswnd.h"
#include "sessionfile.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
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
    double first = 0;
    for (int round = 0; round < 30; ++round) {
        PaintCounter counter;
        QElapsedTimer clock;
        clock.start();
        W* window = framework::implicitInstance<W>();
        window->content()->installEventFilter(&counter);
        while (counter.paints == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        if (round == 0)
            first = ms.back();
        window->content()->removeEventFilter(&counter);
        if (!std::is_same_v<W, ControlWnd>) {
            window->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete window; // closing it would quit
        }
    }
    std::printf("build and first paint, %-16s %8.2f ms  (the very first: %.2f ms)\n", name,
                median(ms), first);
}

// A table of 1,000 models (10 labels, 4 sample sizes, K = 1 to 25): one cell
// edited as the grid's editor does it, then the grid and the plot repainted.
void largeTableEdit()
{
    std::vector<Candidate> rows;
    for (int i = 0; i < 1000; ++i) {
        Candidate c;
        c.label = "specification " + std::to_string(i % 10);
        c.n = std::to_string(500 + 250 * (i / 250));
        c.k = std::to_string(1 + (i / 10) % 25);
        c.bic = std::to_string(30000 - 13 * ((i / 10) % 25) + i % 7) + ".5";
        c.entropy = "." + std::to_string(700 + i % 250);
        c.ll = std::to_string(-14000 - i % 100) + ".25";
        rows.push_back(c);
    }
    modelsTable()->replaceAll(rows);
    ModelsWnd* window = framework::implicitInstance<ModelsWnd>();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    for (int round = 0; round < 40; ++round) {
        QElapsedTimer clock;
        clock.start();
        modelsTable()->setData(modelsTable()->index(round * 7 % 1000, ModelsTable::entropy),
                               QStringLiteral(".%1").arg(800 + round), Qt::EditRole);
        window->grid()->viewport()->repaint();
        window->plot()->repaint();
        window->summaryText()->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("1,000 models: one cell edited, recomputed and repainted (grid, plot): %.2f ms\n",
                median(ms));
    QElapsedTimer clock;
    clock.start();
    writeSession(autosavePath(), modelsTable()->candidates());
    std::printf("1,000 models: saved between runs, once the edits pause:  %.2f ms\n",
                clock.nsecsElapsed() / 1e6);
    window->close();
    modelsTable()->replaceAll({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // The models this measures are kept in a folder of its own, not the user's.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    const auto app = _EarlyStartup(argc, argv);
    useInstalledResources();
    calculation();
    buildAndPaint<AboutWnd>("AboutWnd:");
    buildAndPaint<ControlWnd>("ControlWnd:");
    buildAndPaint<helpWnd>("helpWnd:");
    modelsTable()->replaceAll({});
    for (const auto& [k, bic, entropy] : {std::tuple{"1", "32374", "1.00"},
                                          {"2", "32062", ".747"},
                                          {"3", "31892", ".774"},
                                          {"4", "31832", ".794"}})
        modelsTable()->addCalculated("1377", k, bic, entropy);
    buildAndPaint<ModelsWnd>("ModelsWnd:");
    largeTableEdit();
    keystrokes();
    return 0;
}
