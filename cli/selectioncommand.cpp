/*
 * Runs the selection subcommand: it reads the files of a study and writes the selection table, or
 * the shard lines from which a later run makes that table. runSelection checks the options first,
 * then gathers and walks the named paths, and then reads the files by one of two routes. Shards
 * alone are counted while they are read; everything else becomes a list of decisions held in
 * memory. The routes meet again at the diagnostics, which are sorted and printed before any
 * output. A problem, or a study without a data set, makes the exit status 1 even when the output
 * was written.
 */
#include "selectioncommand.h"

#include "cliopts.h"
#include "inputfiles.h"
#include "mplusoutput.h"
#include "number.h"
#include "savefile.h"
#include "selectionreport.h"
#include "shards.h"
#include "studyfiles.h"
#include "textlines.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#if defined(_WIN32)
#include <io.h>
// The C library of Windows spells these two names with an underscore; with the mapping, one
// terminal test serves every platform.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

// The same two values as the main command's; wrong usage gives 2 through usageError.
enum ExitCode { everythingRead = 0, someInputUnread = 1 };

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
    "Data sets in which a K of their condition is missing, a model did not terminate "
    "normally or its best log-likelihood was not replicated, two outputs answer the same "
    "question (conflicting) or an output ends before Mplus finished writing it (cut-short) are "
    "counted apart, named on standard error, and left out as --exclude says.\n"
    "\n"
    "A study larger than one machine: each job of a job array runs \"tarnex-cli selection "
    "--format jsonl\" on its share of the folders, writing one line per data set between a "
    "header of the options it was made with and a trailer that counts its lines; "
    "\"tarnex-cli selection shard-*.jsonl\" (or a folder of shards) merges them into the table "
    "one run gives, each data set once. A shard cut short, or made with other options, is "
    "refused. --true-k, --exclude and --alpha act at the merge. K and the true K are at most "
    "1,000.\n"
    "\n"
    "Examples:\n"
    "  tarnex-cli selection --path 'n{n}/sep{sep}/rep{rep}/*' --true-k 3 study/\n"
    "  tarnex-cli selection --condition n,separation --format csv study.csv\n"
    "  tarnex-cli selection --format jsonl study/n500 > shard-1.jsonl\n"
    "  tarnex-cli selection shard-*.jsonl";

// Case is ignored, so "PLOT.PNG" counts as a PNG too.
bool endsWith(const QString& text, const char* ending)
{
    return text.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// The plot's file asked for as a PNG: a picture drawn with fonts needs Qt's GUI
// part (on its offscreen platform: no display is needed).
bool wantsPngPlot(int argc, char* argv[])
{
    // Reads the raw arguments, because the kind of application object has to be chosen before the
    // parser can run. The loop starts at 2, past the program's name and "selection".
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // "--plot=" has 7 characters, so mid(7) leaves the file's name. In the separate form the
        // name is the next argument, and the bound keeps a trailing "--plot" from reading past the
        // end. Any other argument gives an empty text, which has no ending.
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

// An empty result is success, as with writePng, so the caller can treat the two alike.
std::string writeFile(const QString& path, const std::string& contents)
{
    return saveFileAtomically(path, QByteArray::fromStdString(contents)).toStdString();
}

// The picture as a PNG at twice its size, for documents that scale.
std::string writePng(const QString& path, const std::string& svg)
{
    // A text that is no readable SVG leaves the renderer invalid. This is tested before the image
    // takes its size from it.
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid())
        return "the picture could not be drawn";
    // Twice the size in each direction: a picture of 600 by 400 becomes 1200 by 800 pixels.
    QImage image(renderer.defaultSize() * 2, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so whatever the picture leaves undrawn would show as
    // noise without the fill.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    // The drawing has to be finished before the image is saved, while the painter itself lives to
    // the end of the function.
    painter.end();
    // Encoded in memory first, so a failed encoding never reaches the file at path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return "the picture could not be made";
    return saveFileAtomically(path, bytes).toStdString();
}

bool writeOut(const std::string& text)
{
    // A short write already means failure. The flush brings out errors that buffering would hold
    // back until the program ends, when nothing could report them.
    const bool whole = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return whole && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// The options that decide a shard's lines, as given: shards of one study must agree on them.
ShardMaking shardMaking(const QCommandLineParser& parser, const TableOptionSet& table,
                        const QCommandLineOption& condition, const QCommandLineOption& path)
{
    // The entries keep a fixed order, and an option that was not given is recorded as an empty
    // text. --true-k, --exclude and --alpha are left out because they act at the merge, so shards
    // may differ in them.
    ShardMaking making;
    const auto record = [&](const QCommandLineOption& option, const char* name) {
        // A repeated option is joined with a control character instead of a comma, so "a,b" given
        // once stays different from "a" and "b" given separately.
        making.emplace_back(name, parser.values(option).join(QLatin1Char('\x1f')).toStdString());
    };
    record(table.criteria, "--criteria");
    record(table.bicScale, "--bic-scale");
    record(table.column, "--column");
    record(table.sampleSize, "-n");
    // A flag has no value to join, so its presence is recorded as "yes".
    making.emplace_back("--decimal-comma", parser.isSet(table.decimalComma) ? "yes" : "");
    making.emplace_back("--decimal-point", parser.isSet(table.decimalPoint) ? "yes" : "");
    record(condition, "--condition");
    record(path, "--path");
    return making;
}

// The paths a file lists, one a line, after those named; what stops the reading.
std::string listedPaths(const QString& list, std::vector<std::filesystem::path>& named)
{
    const bool standardInput = list == QLatin1String("-");
    // Opened as binary, so the bytes of a path arrive unchanged; the carriage return of a Windows
    // line ending is removed by hand below.
    std::FILE* file = standardInput ? stdin : std::fopen(QFile::encodeName(list).constData(), "rb");
    const std::string name = standardInput ? "standard input" : list.toStdString();
    if (!file)
        return name + ": cannot be read (" + std::strerror(errno) + ") (--shards-from)";
    std::string line;
    // c is an int because EOF lies outside the values of a byte; in a char it could be mistaken
    // for one. Reading byte by byte also sets no limit on the length of a path.
    for (int c; (c = std::fgetc(file)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A blank line names nothing and is passed over.
        if (!line.empty())
            named.emplace_back(line);
        line.clear();
    }
    // The last line counts even when no newline ends it.
    if (!line.empty())
        named.emplace_back(line);
    // fgetc gives EOF at the end and on an error alike, and only ferror tells them apart. It has
    // to be asked before fclose, after which the stream may not be touched.
    const bool failed = std::ferror(file) != 0;
    // Standard input was not opened here, so it is left open.
    if (!standardInput)
        std::fclose(file);
    return failed ? name + ": could not be read to its end (--shards-from)" : std::string();
}

} // namespace

int runSelection(int argc, char* argv[])
{
    // argv[1] is "selection": the parser sees the program's name and the rest.
    std::vector<char*> arguments{argv[0]};
    // "tarnex-cli selection a.csv" becomes the program's name and "a.csv". If "selection" stayed,
    // the parser would take it for the first FILE.
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    // Qt keeps a reference to count and the pointer to the arguments for as long as the
    // application object lives. Both are declared before app, so they are destroyed after it.
    int count = int(arguments.size());
    std::unique_ptr<QCoreApplication> app;
    if (wantsPngPlot(argc, argv)) {
        // Drawn off screen, and Qt's remarks on the session it has none of kept off standard error.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Installed before the application object, so that remarks made during its construction
        // are filtered as well. Critical and fatal messages still get through.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                printLine(stderr, "tarnex-cli: " + text.toStdString());
        });
        app = std::make_unique<QGuiApplication>(count, arguments.data());
    } else {
        app = std::make_unique<QCoreApplication>(count, arguments.data());
    }
    reportWritesPastFileSizeLimit();
    // Comes after the application object, whose construction can set the C library to the user's
    // locale. In the other order a decimal comma could return to the figures.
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
    // The default spells out all five names, so an absent --exclude takes the same way through
    // exclusionsFromText as a given one.
    const QCommandLineOption exclude(
        QStringLiteral("exclude"),
        QStringLiteral("The data sets left out: incomplete, not-replicated, not-terminated, "
                       "conflicting (two outputs of one K and label), cut-short (an output "
                       "Mplus had not finished writing); all five unless given, "
                       "comma-separated, or none."),
        QStringLiteral("LIST"),
        QStringLiteral("incomplete,not-replicated,not-terminated,conflicting,cut-short"));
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
    const QCommandLineOption shardsFrom(
        QStringLiteral("shards-from"),
        QStringLiteral("Also reads the files FILE lists, one path a line (\"-\": standard "
                       "input): shards too many for a command line."),
        QStringLiteral("FILE"));
    const QCommandLineOption jobs(
        QStringLiteral("jobs"),
        QStringLiteral("How many files are read at once (the number of cores)."),
        QStringLiteral("N"));
    const TableOptionSet tableOptions = tableOptionSet();
    parser.addOptions(
        {format, trueK, condition, path, exclude, alpha, perDataSet, plot, shardsFrom, jobs});
    addTableOptions(parser, tableOptions);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Mplus outputs, fit tables, shards' lines, or "
                                                "folders of them."),
                                 QStringLiteral("FILE|FOLDER..."));
    // No option may be read above this line, since the parser has no values until it has run.
    if (const std::optional<int> done = parsedOrDone(parser))
        return *done;

    const std::optional<SelectionFormat> outputFormat =
        selectionFormatFromName(parser.value(format).toStdString());
    if (!outputFormat)
        return usageError(QStringLiteral("unknown format \u201c%1\u201d; use table, csv, json, "
                                         "markdown, latex or jsonl.")
                              .arg(parser.value(format)));
    // Carries the settings into the reading and its findings out of it: the table options,
    // condition columns and path pattern go in, and problems, warnings and shards are collected in
    // it.
    StudyReading study;
    if (const QString problem =
            readTableOptions(parser, tableOptions, study.tableOptions, study.asked);
        !problem.isEmpty())
        return usageError(problem);
    SelectionOptions options;
    if (parser.isSet(trueK)) {
        const CountReading k = readWholeCount(parser.value(trueK).toStdString());
        // readWholeCount has already refused 0, negative and fractional values, so only the upper
        // limit is left to test. The message and the help write that limit as 1,000 and must
        // change with largestStudyK.
        if (!k.value || *k.value > largestStudyK)
            return usageError(QStringLiteral("--true-k takes a number of classes from 1 to 1,000, "
                                             "not \u201c%1\u201d.")
                                  .arg(parser.value(trueK)));
        options.trueK = k.value;
    }
    if (const QString problem = readAlpha(parser, alpha, options.alpha); !problem.isEmpty())
        return usageError(problem);
    const auto excluded = exclusionsFromText(parser.value(exclude).toStdString());
    if (!excluded)
        return usageError(QStringLiteral("--exclude takes incomplete, not-replicated, "
                                         "not-terminated, conflicting, cut-short or none, not "
                                         "\u201c%1\u201d.")
                              .arg(parser.value(exclude)));
    options.excluded = *excluded;
    // "n, separation" gives the columns "n" and "separation"; without the option the list stays
    // empty.
    for (const QString& column : parser.value(condition).split(QLatin1Char(','), Qt::SkipEmptyParts))
        study.conditionColumns.push_back(column.trimmed().toStdString());
    if (parser.isSet(path)) {
        study.pattern = pathPattern(parser.value(path));
        if (!study.pattern.problem.isEmpty())
            return usageError(study.pattern.problem);
    }
    // Two sources of the true K could disagree. A {true_k} in the pattern is known already and is
    // refused here, before any file is read; a true_k column shows only once the tables are read.
    if (options.trueK && study.pattern.fields.contains(QStringLiteral("true_k")))
        return usageError(QStringLiteral("give the true K with --true-k or as {true_k} in "
                                         "--path, not both."));
    // Tells the reading that --true-k was given; a clash with a table's own column comes back as
    // trueKClash.
    study.trueKGiven = options.trueK.has_value();
    // Tested before the reading, so that a large study is not read for a picture that could not be
    // written. Later code relies on it: a name that does not end in .png is an SVG.
    if (parser.isSet(plot) && !endsWith(parser.value(plot), ".svg") &&
        !endsWith(parser.value(plot), ".png"))
        return usageError(QStringLiteral("--plot writes FILE.svg or FILE.png."));
    // hardware_concurrency gives 0 when the number of cores is unknown; the max keeps at least one
    // thread.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    if (parser.isSet(jobs)) {
        const CountReading n = readWholeCount(parser.value(jobs).toStdString());
        // The value lies between 1 and 1024 after this test, so the cast to unsigned loses
        // nothing.
        if (!n.value || *n.value > 1024)
            return usageError(QStringLiteral("--jobs takes a number of files read at once, not "
                                             "\u201c%1\u201d.")
                                  .arg(parser.value(jobs)));
        threads = unsigned(*n.value);
    }
    const ShardMaking making = shardMaking(parser, tableOptions, condition, path);
    // A task of a job array that got no folder writes a shard of no data set.
    std::vector<std::filesystem::path> named;
    // The paths named as arguments come first, and those from the lists follow in the order of the
    // lists.
    for (const QString& argument : parser.positionalArguments())
        named.emplace_back(QFile::encodeName(argument).toStdString());
    for (const QString& list : parser.values(shardsFrom)) {
        // A list that cannot be read to its end stops the run, even though some of its paths may
        // be in named already: a table made from those alone would look complete.
        if (const std::string problem = listedPaths(list, named); !problem.empty()) {
            printLine(stderr, problem);
            return someInputUnread;
        }
    }
    // Decided before the usage error below, which takes the same empty list as a mistake for the
    // other formats. With --shards-from neither applies: a list without paths goes on and ends as
    // a study in which no data set was found.
    if (named.empty() && *outputFormat == SelectionFormat::jsonl && !parser.isSet(shardsFrom))
        return writeOut(dataSetLines({}, options, study.asked, making)) ? everythingRead
                                                                        : someInputUnread;
    if (named.empty() && !parser.isSet(shardsFrom))
        return usageError(QStringLiteral("name the files or folders of the study."));

    StudyWalk walk = walkStudy(named);
    // The study's problems start with those of the walk, so a folder that could not be walked
    // counts toward the exit status as well.
    study.problems = std::move(walk.problems);
    if (walk.shardsPassedOver > 0)
        study.warnings.push_back({"tarnex-cli", 0,
                                  std::to_string(walk.shardsPassedOver) +
                                      " shard files (.jsonl) inside folders of outputs or tables "
                                      "are not read: name a shard, or a folder of shards alone, "
                                      "to merge it"});
    // True only when standard error is a terminal, so a run whose messages go to a log does not
    // ask readStudy for progress.
    const bool progress = isatty(fileno(stderr)) != 0;
    // The three flags record what was given on the command line. The options alone cannot tell:
    // --alpha and --exclude have default texts, so a level of 0.05 may be a choice or the default.
    MergeGiven given{options, parser.isSet(alpha), parser.isSet(exclude), parser.isSet(trueK)};
    // Shards alone, for a table: counted as they are read, a few bytes a data set.
    const bool counting =
        !walk.files.empty() && *outputFormat != SelectionFormat::jsonl &&
        !parser.isSet(perDataSet) &&
        std::all_of(walk.files.begin(), walk.files.end(),
                    [](const StudyFile& file) { return file.kind == StudyFileKind::shard; });
    // Only one of these two is filled: counted on the counting route, dataSets on the other. Shard
    // lines and --per-data-set need the single decisions, so both rule counting out. A study
    // without files is ruled out separately, because all_of is true of an empty list.
    std::vector<DataSetDecision> dataSets;
    std::optional<SelectionTable> counted;
    std::size_t found = 0;
    bool refused = false;
    if (counting) {
        // An empty result means that the shards were refused.
        counted = countShards(walk.files, given, study, threads, found);
        refused = !counted;
    } else {
        dataSets = readStudy(walk.files, study, threads, progress);
        found = dataSets.size();
        // Known only after the tables have been read. It ends as wrong usage, before any
        // diagnostic or output is written.
        if (study.trueKClash)
            return usageError(QStringLiteral("a table has a true_k column: give the true K there "
                                             "or with --true-k, not both."));
        // Holds pointers into study.shards, which must stay unchanged until settleShards has
        // returned.
        std::vector<std::pair<std::string, const ShardReading*>> shards;
        for (const auto& [name, shard] : study.shards)
            shards.emplace_back(name, &shard);
        ShardSettling settled = settleShards(shards, given);
        // From here on the settled options replace those of the command line, so the table, the
        // lines and the per-data-set file are all made with the same ones.
        options = settled.options;
        refused = settled.refused;
        study.problems.insert(study.problems.end(), settled.problems.begin(),
                              settled.problems.end());
        study.warnings.insert(study.warnings.end(), settled.notes.begin(), settled.notes.end());
    }
    // The files may be read by several threads; sorting keeps the order in which they finished out
    // of the messages.
    sortDiagnostics(study.problems);
    sortDiagnostics(study.warnings);
    for (const Diagnostic& problem : study.problems)
        printLine(stderr, diagnosticLine(problem));
    for (const Diagnostic& warning : study.warnings)
        printLine(stderr, diagnosticLine(warning));
    // Placed after the diagnostics, so that the reasons are seen, and before any output, so that a
    // refused merge writes no table.
    if (refused)
        return someInputUnread;
    // An empty study does not stop here: its output is still written, but the exit status becomes
    // 1.
    const bool none = found == 0;
    if (none)
        printLine(stderr, "tarnex-cli: no data set was found in the files given");

    bool written = true;
    if (*outputFormat == SelectionFormat::jsonl) {
        written = writeOut(dataSetLines(dataSets, options, study.asked, making));
    } else {
        // Both routes give the same type, so the report and the picture do not depend on which one
        // was taken.
        const SelectionTable table = counted ? *counted : selectionTable(dataSets, options);
        written = writeOut(selectionReport(table, *outputFormat));
        if (parser.isSet(plot)) {
            const std::string picture = selectionPicture(table);
            // One SVG serves both endings: it is drawn into pixels for a .png and written as it is
            // for a .svg.
            const std::string failed = endsWith(parser.value(plot), ".png")
                                           ? writePng(parser.value(plot), picture)
                                           : writeFile(parser.value(plot), picture);
            if (!failed.empty()) {
                printLine(stderr, parser.value(plot).toStdString() + ": " + failed);
                // The table is already on standard output by now; a failed picture only changes
                // the exit status, and the per-data-set file is still tried.
                written = false;
            }
        }
    }
    if (parser.isSet(perDataSet)) {
        // --per-data-set switches counting off, so dataSets holds the decisions here.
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
    // Warnings do not count. A study with warnings alone ends with 0; one problem, or no data set
    // at all, gives 1.
    return study.problems.empty() && !none ? everythingRead : someInputUnread;
}
