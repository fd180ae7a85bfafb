// Prints how long the calculation, building and first painting each window, and
// typing take. Run by bench/run.sh; figures are medians where a step repeats.
#include "aboutwnd.h"
#include "autosave.h"
#include "controlwnd.h"
#include "criterion.h"
#include "elbowplot.h"
#include "fittable.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "inputfiles.h"
#include "modelstable.h"
#include "modelswnd.h"
#include "mplusoutput.h"
#include "number.h"
#include "sessionfile.h"
#include "startup.h"
#include "workspace.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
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

template <class W> void buildAndPaint(Workspace& workspace, const char* name)
{
    std::vector<double> ms;
    double first = 0;
    for (int round = 0; round < 30; ++round) {
        PaintCounter counter;
        QElapsedTimer clock;
        clock.start();
        W* window = framework::implicitInstance<W>(workspace);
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

// A table of models (10 labels and K = 1 to 25 for each sample size, 250
// models per N, no two alike): one cell edited as the grid's editor does it, then what the
// event loop does next, done at once: the queued work, and one repaint of what
// the edit changed (grid, summary, plot).
void largeTableEdit(Workspace& workspace, int count)
{
    std::vector<Candidate> rows;
    for (int i = 0; i < count; ++i) {
        Candidate c;
        c.label = "variant " + std::to_string(i % 10);
        c.n = std::to_string(500 + 250 * (i / 250));
        c.k = std::to_string(1 + (i / 10) % 25);
        // Figures that hang together, as a package prints them: LL rises with K,
        // and BIC = -2 LL + p ln N for a whole number of parameters p.
        const int k = 1 + (i / 10) % 25, variant = i % 10, n = 500 + 250 * (i / 250);
        const double ll = -14000 + 400.0 * (1 - 1.0 / k) - variant;
        const double bic = -2 * ll + (10 * k + variant) * std::log(double(n));
        c.bic = formatFixed(bic, 2);
        c.entropy = "." + std::to_string(700 + i % 250);
        c.ll = formatFixed(ll, 2);
        rows.push_back(c);
    }
    workspace.table()->replaceAll(rows);
    ModelsWnd* window = framework::implicitInstance<ModelsWnd>(workspace);
    QCoreApplication::processEvents();
    std::vector<double> ms, edit;
    for (int round = 0; round < 40; ++round) {
        QElapsedTimer clock;
        clock.start();
        workspace.table()->setData(
            workspace.table()->index(round * 7 % count, ModelsTable::section(ModelColumn::entropy)),
            QStringLiteral(".%1").arg(800 + round), Qt::EditRole);
        edit.push_back(clock.nsecsElapsed() / 1e6);
        QCoreApplication::sendPostedEvents(window, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::vector<double> plot;
    for (int round = 0; round < 20; ++round) {
        QElapsedTimer clock;
        clock.start();
        window->plot()->repaint();
        plot.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%6d models: one cell edited, recomputed and repainted: %6.2f ms  (the edit "
                "%.2f; the plot alone %.2f)\n",
                count, median(ms), median(edit), median(plot));
    if (count == 1000) {
        QElapsedTimer clock;
        clock.start();
        writeSession(autosavePath(), workspace.table()->candidates());
        std::printf("1,000 models: saved between runs, once the edits pause:  %.2f ms\n",
                    clock.nsecsElapsed() / 1e6);
    }
    window->close();
    workspace.table()->replaceAll({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A fit table as a paper prints it: thousands separators, a Unicode minus and a
// bound p-value in every row, so every row carries conversions.
std::string markedUpTable(int rows)
{
    std::string table = "Model\tClasses\tN\tLogLik\tAIC\tBIC\tSABIC\tEntropy\tBLRT_p\n";
    for (int i = 0; i < rows; ++i)
        table += std::to_string(i % 3) + "\t" + std::to_string(1 + i % 6) +
                 "\t1,377\t\xe2\x88\x92" + std::to_string(2000 + i % 500) + ".25\t4447.5\t4500." +
                 std::to_string(i % 10) + "\t4465.1\t0." + std::to_string(700 + i % 300) +
                 "\t<.001\n";
    return table;
}

// The readers of outside text: fit tables of 10,000 rows (the median of 20
// reads) and of 100,000 rows (one read, as a paste would), and an Mplus output
// padded to 1 MB with the parameter estimates such files carry.
void readers()
{
    QElapsedTimer clock;
    const std::string table = markedUpTable(10'000);
    std::vector<double> seconds;
    for (int round = 0; round < 20; ++round) {
        clock.start();
        const TableReading reading = readFitTable(table);
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        if (reading.rows.size() != 10'000)
            std::printf("the fit table lost rows: %zu read\n", reading.rows.size());
    }
    std::printf("fit table, 10,000 rows (%.2f MB):        %8.1f MB/s  (median of 20)\n",
                table.size() / 1e6, table.size() / 1e6 / median(seconds));
    const std::string large = markedUpTable(100'000);
    clock.start();
    const TableReading reading = readFitTable(large);
    std::printf("fit table, 100,000 rows (%.1f MB):        %8.1f MB/s  (one read, %zu models)\n",
                large.size() / 1e6, large.size() / 1e6 / (clock.nsecsElapsed() / 1e9),
                reading.rows.size());

    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    fixture.open(QIODevice::ReadOnly);
    std::string output = fixture.readAll().toStdString();
    std::string estimates = "\nMODEL RESULTS\n\n";
    while (estimates.size() < 1'000'000)
        estimates += "    Y1                 1.234      0.056     22.036      0.000\n";
    output.insert(output.find("FINAL CLASS COUNTS"), estimates);
    std::vector<double> ms;
    for (int round = 0; round < 20; ++round) {
        clock.start();
        const MplusReading read = readMplusOutput(output, "padded.out");
        ms.push_back(clock.nsecsElapsed() / 1e6);
        if (!read.read())
            std::printf("the padded Mplus output could not be read: %s\n", read.problem.c_str());
    }
    std::printf("Mplus output of %.1f MB:                    %8.2f ms  (%.0f MB/s)\n",
                output.size() / 1e6, median(ms), output.size() / 1e3 / median(ms));
}

// The Mplus reader on one core over the outputs of a study tree already in
// memory (TARNEX_BENCH_TREE names the tree bench/make_tree.py made): the
// median of five passes over up to 5,000 of its files.
void mplusTree()
{
    const QByteArray tree = qgetenv("TARNEX_BENCH_TREE");
    if (tree.isEmpty())
        return;
    std::vector<std::string> outputs;
    std::size_t bytes = 0;
    QDirIterator walk(QString::fromLocal8Bit(tree), {QStringLiteral("*.out")}, QDir::Files,
                      QDirIterator::Subdirectories);
    while (walk.hasNext() && outputs.size() < 5000) {
        QFile file(walk.next());
        file.open(QIODevice::ReadOnly);
        outputs.push_back(file.readAll().toStdString());
        bytes += outputs.back().size();
    }
    QElapsedTimer clock;
    std::vector<double> seconds;
    std::size_t read = 0;
    for (int round = 0; round < 5; ++round) {
        clock.start();
        read = 0;
        for (const std::string& output : outputs)
            read += readMplusOutput(output, "lpa.out", "/study").read();
        seconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::printf("Mplus outputs of a study tree, %zu files (%.0f MB, %zu read), one core: %7.0f MB/s\n",
                outputs.size(), bytes / 1e6, read, bytes / 1e6 / median(seconds));
}

// This process's resident memory now and at its peak, in MB (Linux).
std::pair<double, double> residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double now = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                now = line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return {now, peak};
}

// A million cases of ten classes: each case's posteriors, printed with the
// decimals given, written a megabyte at a time. `line` makes a record of them.
template <typename Record>
void writePosteriors(const QString& path, const std::string& header, int decimals, Record line)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    std::string chunk = header;
    std::uint64_t state = 88172645463325252u;
    const double unit = std::pow(10.0, decimals);
    std::vector<std::string> shares(10);
    for (int i = 0; i < 1'000'000; ++i) {
        double left = 1;
        for (int c = 0; c < 9; ++c) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            const double share = std::floor(left * double(state % 1000) / 1000 * unit) / unit;
            shares[std::size_t(c)] = formatFixed(share, decimals);
            left -= share;
        }
        shares[9] = formatFixed(std::max(0.0, left), decimals);
        chunk += line(i, shares);
        if (chunk.size() > (1 << 20)) {
            out.write(chunk.data(), qint64(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), qint64(chunk.size()));
}

// The peak resident memory set back to what is in use now (Linux: writing 5
// to clear_refs), and that figure.
double memoryNow()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    return residentMemory().first;
}

// Times one reading of a file (`read` says whether it gave what it should),
// and how far the memory grows at its peak.
template <typename Read> void timeReading(const char* what, const QString& file, Read read)
{
    const double megabytes = double(QFileInfo(file).size()) / 1e6;
    const double before = memoryNow();
    QElapsedTimer clock;
    clock.start();
    const bool whole = read();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double peak = residentMemory().second;
    std::printf("%s (%.0f MB): %6.1f MB/s, memory grew %.1f MB at its peak  (%s)\n", what,
                megabytes, megabytes / seconds, peak - before, whole ? "read" : "NOT READ");
}

// A million cases of ten classes with six decimals (about 100 MB), read from
// a file a piece at a time: the speed, and how far the memory grows.
void posteriorFile()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("posteriors.csv"));
    writePosteriors(path, "V1,V2,V3,V4,V5,V6,V7,V8,V9,V10\n", 6,
                    [](int, const std::vector<std::string>& shares) {
                        std::string line;
                        for (std::size_t c = 0; c < shares.size(); ++c)
                            line += shares[c] + (c + 1 < shares.size() ? "," : "\n");
                        return line;
                    });
    timeReading("posteriors, 1,000,000 cases x 10 classes", path, [&] {
        return readPosteriorFile(path).reading.quality.has_value();
    });
}

// The same million cases as an Mplus save file beside its output (two data
// fields, CPROB1-10 and C as F10.3, an ID as I7: 139 MB), read when the output
// is: the output, its SAVEDATA INFORMATION, then the file's fixed-width records.
void mplusSaveFile()
{
    const QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("cprobs.dat"));
    writePosteriors(saved, "", 3, [](int i, const std::vector<std::string>& shares) {
        const auto field = [](const std::string& text, std::size_t width) {
            return std::string(width - std::min(width, text.size()), ' ') + text;
        };
        std::string line = field("1.250", 10) + field("*", 10);
        for (const std::string& share : shares)
            line += field(share, 10);
        return line + field("1.000", 10) + field(std::to_string(i + 1), 7) + "\r\n";
    });
    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    fixture.open(QIODevice::ReadOnly);
    QByteArray output = fixture.readAll();
    output.replace("c(3)", "c(10)");
    output.replace("Number of observations                                         850",
                   "Number of observations                                     1000000");
    output += "\nSAVEDATA INFORMATION\n\n  Order and format of variables\n\n    Y1   F10.3\n"
              "    Y2   F10.3\n";
    for (int c = 1; c <= 10; ++c)
        output += "    CPROB" + QByteArray::number(c) + "   F10.3\n";
    output += "    C    F10.3\n    ID   I7\n\n  Save file\n    cprobs.dat\n\n"
              "  Save file format\n    13F10.3 I7\n\n";
    const QString path = folder.filePath(QStringLiteral("lca10.out"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(output);
    out.close();
    OutputFile read;
    timeReading("Mplus save file, 1,000,000 cases x 10 classes, fixed width", saved, [&] {
        read = readOutputFile(path);
        return read.reading.read() && read.reading.model->classification &&
               !read.reading.model->classification->fromOutputTables;
    });
    for (const std::string& warning : read.reading.warnings)
        std::printf("  %s\n", warning.c_str());
}

void keystrokes(Workspace& workspace)
{
    ControlWnd* window = framework::implicitInstance<ControlWnd>(workspace);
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
    Workspace workspace;
    calculation();
    buildAndPaint<AboutWnd>(workspace, "AboutWnd:");
    buildAndPaint<ControlWnd>(workspace, "ControlWnd:");
    buildAndPaint<helpWnd>(workspace, "helpWnd:");
    workspace.table()->replaceAll({});
    for (const auto& [k, bic, entropy] : {std::tuple{"1", "32374", "1.00"},
                                          {"2", "32062", ".747"},
                                          {"3", "31892", ".774"},
                                          {"4", "31832", ".794"}})
        workspace.table()->addCalculated("1377", k, bic, entropy);
    buildAndPaint<ModelsWnd>(workspace, "ModelsWnd:");
    largeTableEdit(workspace, 1000);
    largeTableEdit(workspace, 10000);
    posteriorFile();
    mplusSaveFile();
    readers();
    mplusTree();
    keystrokes(workspace);
    return 0;
}
