/*
 * Runs the selection command: checks the command line, has the study's files read and decided per
 * data set, and writes the results. runSelection fills two structs on the way: StudyReading, which
 * steers readStudy and collects its problems and warnings, and SelectionOptions, which the writers
 * at the end use. Options are refused before the study is read, except for a true K that clashes
 * with a table's own column, which shows only after reading. Results go to standard output;
 * problems, warnings and progress go to standard error. The helpers that write files return an
 * empty string on success and the reason otherwise.
 */
#include "selectioncommand.h"

#include "cliopts.h"
#include "inputfiles.h"
#include "mplusoutput.h"
#include "number.h"
#include "savefile.h"
#include "selectionreport.h"
#include "studyfiles.h"
#include "textlines.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <io.h>
// Windows has these two calls under underscored names; the macros let the terminal check in
// runSelection read the same on every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// The second status also covers results that could not be written, so a script cannot tell the two
// cases apart by the status alone.
enum ExitCode { everythingRead = 0, someInputUnread = 1 };

// The compiler joins these literals with nothing between them, so each piece but the last ends in
// a space or a line break. Keep that when editing, or words run together in the help.
const char* const description =
    "Writes the selection table of a simulation study: for each condition and criterion, the "
    "share of data sets (replications) in which the criterion chose each K, and with the true "
    "K the share correct, under and over, with its 95 % Wilson interval.\n"
    "\n"
    "Each FILE is an Mplus output (one model), a fit table (.csv, .tsv, .txt, .md) or the "
    "lines a shard wrote (.jsonl); folders are walked for them, data files (.dat) never read. "
    "An output's data set is the data file its input names; a table's, the column that names "
    "it (Data set, Sample, Replication, Rep, ...). Each data set is compared on its own, as "
    "tarnex-cli compares any table, and decided by Tarnex, BIC, SABIC and AIC where given, "
    "the criteria of --criteria, and LMR and BLRT where their p-values are given.\n"
    "\n"
    "Conditions come from the folders (--path) or from the columns of a table (--condition). "
    "Data sets in which a K of their condition is missing, or a model did not terminate "
    "normally or its best log-likelihood was not replicated, are counted apart and left out "
    "as --exclude says.\n"
    "\n"
    "A study larger than one machine: each job of a job array runs \"tarnex-cli selection "
    "--format jsonl\" on its share of the folders, writing one line per data set; "
    "\"tarnex-cli selection shard-*.jsonl\" merges them into the table one run gives. "
    "--true-k, --exclude and --alpha act at the merge.\n"
    "\n"
    "Examples:\n"
    "  tarnex-cli selection --path 'n{n}/sep{sep}/rep{rep}/*' --true-k 3 study/\n"
    "  tarnex-cli selection --condition n,separation --format csv study.csv\n"
    "  tarnex-cli selection --format jsonl study/n500 > shard-1.jsonl\n"
    "  tarnex-cli selection shard-*.jsonl";

bool endsWith(const QString& text, const char* ending)
{
    // Case does not count, so "Plot.PNG" is drawn as a PNG just like "plot.png".
    return text.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// The plot's file asked for as a PNG: a picture drawn with fonts needs Qt's GUI
// part (on its offscreen platform: no display is needed).
bool wantsPngPlot(int argc, char* argv[])
{
    // This reads the raw arguments because the answer decides which application object to create,
    // and that happens before the parser runs. It starts at 2 to pass over the program's name and
    // "selection".
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // Both spellings count: "--plot=a.png" gives the text after its 7 characters, and "--plot
        // a.png" gives the next argument. Any other argument gives an empty value, which has no
        // ending to match.
        const QString value = argument.startsWith(QLatin1String("--plot="))
                                  ? argument.mid(7)
                                  : argument == QLatin1String("--plot") && i + 1 < argc
                                      ? QString::fromLocal8Bit(argv[i + 1])
                                      : QString();
        if (endsWith(value, ".png"))
            return true;
    }
    return false;
}

std::string writeFile(const QString& path, const std::string& contents)
{
    // Empty on success, otherwise the reason, which runSelection prints after the file's name.
    return saveFileAtomically(path, QByteArray::fromStdString(contents)).toStdString();
}

// The picture as a PNG at twice its size, for documents that scale.
std::string writePng(const QString& path, const std::string& svg)
{
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid())
        return "the picture could not be drawn";
    // A picture with a default size of 600 by 400 becomes 1200 by 800 pixels; the renderer scales
    // the drawing to fill the image. QImage leaves new pixels uninitialised, so the white fill
    // below must come before the drawing.
    QImage image(renderer.defaultSize() * 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter has to let go of the image before it is saved, so that the drawing is finished.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded in memory first, so a failure here leaves a file already at that path
    // untouched.
    if (!image.save(&buffer, "PNG"))
        return "the picture could not be made";
    return saveFileAtomically(path, bytes).toStdString();
}

bool writeOut(const std::string& text)
{
    // Output to stdout is buffered, so fwrite can take every byte and the disk still turn out to
    // be full. The flush brings such a failure out while it can still change the exit status. An
    // empty text counts as written whole.
    const bool whole = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return whole && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace

// Needs at least two arguments, since the copy below starts at argv + 2. The order matters:
// application object, then locale, then parser, then the checks that fill study and options, and
// only then the reading.
int runSelection(int argc, char* argv[])
{
    // argv[1] is "selection": the parser sees the program's name and the rest.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    // Qt keeps a reference to this count and the pointer to the arguments for as long as the
    // application lives. Both are declared before app, so they are destroyed after it; do not move
    // them below it or change the vector later.
    int count = int(arguments.size());
    std::unique_ptr<QCoreApplication> app;
    if (wantsPngPlot(argc, argv)) {
        // Drawn off screen, and Qt's remarks on the session it has none of kept off standard error.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Debug, info and warning messages are dropped, while critical and fatal ones still reach
        // the user. The handler is installed before the application is created, so that remarks
        // made during its start are caught too.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                printLine(stderr, "tarnex-cli: " + text.toStdString());
        });
        app = std::make_unique<QGuiApplication>(count, arguments.data());
    } else {
        app = std::make_unique<QCoreApplication>(count, arguments.data());
    }
    reportWritesPastFileSizeLimit();
    // On Unix, Qt's application constructor takes the locale from the environment, where a decimal
    // comma may be in force. Going back to "C" afterwards keeps the C library's number reading and
    // printing on the decimal point.
    std::setlocale(LC_ALL, "C");
    QCoreApplication::setApplicationName(QStringLiteral("tarnex-cli selection"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("table, csv, json, markdown, latex, or jsonl "
                                                   "(a shard's lines, one per data set)."),
                                    QStringLiteral("format"), QStringLiteral("table"));
    const QCommandLineOption trueK(QStringLiteral("true-k"),
                                   QStringLiteral("The K that generated every data set."),
                                   QStringLiteral("K"));
    const QCommandLineOption condition(
        QStringLiteral("condition"),
        QStringLiteral("The columns of a table that give its conditions, comma-separated."),
        QStringLiteral("COL[,COL...]"));
    const QCommandLineOption path(
        QStringLiteral("path"),
        QStringLiteral("Names fields of each file's path, matched against its trailing part: "
                       "'n{n}/sep{sep}/rep{rep}/*'. {rep} is the replication and {K} the number "
                       "of classes; {true_k} is the true K; every other field is a condition. "
                       "* stands for any part of a name."),
        QStringLiteral("PATTERN"));
    const QCommandLineOption exclude(
        QStringLiteral("exclude"),
        QStringLiteral("The data sets left out: incomplete, not-replicated, not-terminated "
                       "(all three unless given), comma-separated, or none."),
        QStringLiteral("LIST"), QStringLiteral("incomplete,not-replicated,not-terminated"));
    const QCommandLineOption alpha = alphaOption();
    const QCommandLineOption perDataSet(
        QStringLiteral("per-data-set"),
        QStringLiteral("Also writes each data set's condition, K, flags and choices to FILE.csv."),
        QStringLiteral("FILE.csv"));
    const QCommandLineOption plot(
        QStringLiteral("plot"),
        QStringLiteral("Also draws, for each condition, the share correct by criterion (or, "
                       "without a true K, the share choosing each K), as FILE.svg or FILE.png."),
        QStringLiteral("FILE"));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("How many files are read at once (the number of cores)."),
        QStringLiteral("N"));
    const TableOptionSet tableOptions = tableOptionSet();
    parser.addOptions({format, trueK, condition, path, exclude, alpha, perDataSet, plot, jobs});
    addTableOptions(parser, tableOptions);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Mplus outputs, fit tables, shards' lines, or "
                                                "folders of them."),
                                 QStringLiteral("FILE|FOLDER..."));
    // A value here means that the run ends now, with that exit status.
    if (const std::optional<int> done = parsedOrDone(parser))
        return *done;

    const std::optional<SelectionFormat> outputFormat =
        selectionFormatFromName(parser.value(format).toStdString());
    if (!outputFormat)
        return usageError(QStringLiteral("unknown format \u201c%1\u201d; use table, csv, json, "
                                         "markdown, latex or jsonl.")
                              .arg(parser.value(format)));
    StudyReading study;
    // The table options go straight into study, because the threads that read tables take them
    // from there.
    if (const QString problem =
            readTableOptions(parser, tableOptions, study.tableOptions, study.asked);
        !problem.isEmpty())
        return usageError(problem);
    SelectionOptions options;
    if (parser.isSet(trueK)) {
        const CountReading k = readWholeCount(parser.value(trueK).toStdString());
        if (!k.value)
            return usageError(QStringLiteral("--true-k takes a number of classes, not \u201c%1\u201d.")
                                  .arg(parser.value(trueK)));
        options.trueK = k.value;
    }
    if (const QString problem = readAlpha(parser, alpha, options.alpha); !problem.isEmpty())
        return usageError(problem);
    // When the option is not given, value() returns the default list declared above, so all three
    // exclusions pass through the same reading as a list the user typed.
    const auto excluded = exclusionsFromText(parser.value(exclude).toStdString());
    if (!excluded)
        return usageError(QStringLiteral("--exclude takes incomplete, not-replicated, "
                                         "not-terminated or none, not \u201c%1\u201d.")
                              .arg(parser.value(exclude)));
    options.excluded = *excluded;
    // Empty parts are skipped and spaces trimmed: "n, separation" gives the columns "n" and
    // "separation", and an option that was not given gives none.
    for (const QString& column : parser.value(condition).split(QLatin1Char(','), Qt::SkipEmptyParts))
        study.conditionColumns.push_back(column.trimmed().toStdString());
    if (parser.isSet(path)) {
        study.pattern = pathPattern(parser.value(path));
        if (!study.pattern.problem.isEmpty())
            return usageError(study.pattern.problem);
    }
    // A true K may come from this option, the path or a table's column. Two of these are known by
    // now and compared here; the column is known only once a table has been read.
    if (options.trueK && study.pattern.fields.contains(QStringLiteral("true_k")))
        return usageError(QStringLiteral("give the true K with --true-k or as {true_k} in "
                                         "--path, not both."));
    // Lets the reading threads notice a table whose true_k column competes with the option; they
    // report it through trueKClash.
    study.trueKGiven = options.trueK.has_value();
    if (parser.isSet(plot) && !endsWith(parser.value(plot), ".svg") &&
        !endsWith(parser.value(plot), ".png"))
        return usageError(QStringLiteral("--plot writes FILE.svg or FILE.png."));
    // hardware_concurrency() may return 0 when the number of cores is unknown, so at least one
    // thread is asked for.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (parser.isSet(jobs)) {
        const CountReading n = readWholeCount(parser.value(jobs).toStdString());
        if (!n.value || *n.value > 1024)
            return usageError(QStringLiteral("--jobs takes a number of files read at once, not "
                                             "\u201c%1\u201d.")
                                  .arg(parser.value(jobs)));
        threads = unsigned(*n.value);
    }
    if (parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("name the files or folders of the study."));

    // Paths that are missing and folders with nothing to read are added to study.problems here,
    // ahead of those found while reading.
    const QStringList files = studyFiles(parser.positionalArguments(), study.problems);
    // The progress line is rewritten with carriage returns, which would clutter a log, so it
    // appears only when standard error is a terminal.
    const bool progress = isatty(fileno(stderr)) != 0;
    const std::vector<DataSetDecision> dataSets = readStudy(files, study, threads, progress);
    // Checked before anything is written, so a clash leaves standard output without a table built
    // on an ambiguous true K.
    if (study.trueKClash)
        return usageError(QStringLiteral("a table has a true_k column: give the true K there or "
                                         "with --true-k, not both."));
    // Problems make the exit status 1 at the end, while warnings are only shown. Neither stops the
    // data sets that were read from being reported.
    for (const std::string& problem : study.problems)
        printLine(stderr, problem);
    for (const std::string& warning : study.warnings)
        printLine(stderr, warning);

    // Later steps only ever turn this to false, so a failed picture or per-data-set file does not
    // hide behind a table that was written well.
    bool written = true;
    if (*outputFormat == SelectionFormat::jsonl) {
        // A shard's lines come from the decisions themselves, without a selection table; the
        // merging run builds that from the lines of every shard.
        written = writeOut(dataSetLines(dataSets, options, study.asked));
    } else {
        const SelectionTable table = selectionTable(dataSets, options);
        written = writeOut(selectionReport(table, *outputFormat));
        if (parser.isSet(plot)) {
            // The picture is drawn as SVG in either case, from the same table as the report; for a
            // PNG, writePng then turns that SVG into pixels.
            const std::string picture = selectionPicture(table);
            const std::string failed = endsWith(parser.value(plot), ".png")
                                           ? writePng(parser.value(plot), picture)
                                           : writeFile(parser.value(plot), picture);
            if (!failed.empty()) {
                printLine(stderr, parser.value(plot).toStdString() + ": " + failed);
                written = false;
            }
        }
    }
    // Written for every output format, jsonl included.
    if (parser.isSet(perDataSet)) {
        if (const std::string failed =
                writeFile(parser.value(perDataSet), dataSetTable(dataSets, options));
            !failed.empty()) {
            printLine(stderr, parser.value(perDataSet).toStdString() + ": " + failed);
            written = false;
        }
    }
    if (!written) {
        std::perror("tarnex-cli: writing the output failed");
        return someInputUnread;
    }
    // The results are already out by now, so status 1 can go with a complete-looking table that
    // lacks the inputs named in the problems.
    return study.problems.empty() ? everythingRead : someInputUnread;
}
