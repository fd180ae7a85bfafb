// tarnex-cli: compares candidate models from fit tables and Mplus outputs and
// writes the comparison for a terminal, a paper or a script. The same core as
// the Models window, so its figures are the window's.
#include "cliinputs.h"
#include "cliopts.h"
#include "selectioncommand.h"
#include "comparison.h"
#include "number.h"
#include "report.h"
#include "savefile.h"
#include "textlines.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

// Wrong usage and open ambiguities end with wrongUsage, which the option reading shares.
// someInputUnread also stands for output that could not be written.
enum ExitCode { everythingRead = 0, someInputUnread = 1 };

// The paragraph on the exit status describes the returns of main below, so the two have to change
// together.
const char* const description =
    "Compares candidate latent class and latent profile models by Tarnex = BIC + 2 (1 - "
    "entropy) N ln K (smaller is better) and writes the comparison.\n"
    "\n"
    "Each FILE is an Mplus output (one model) or a fit table: tab-separated, CSV with \",\" "
    "or \";\", a Markdown table or a space-aligned table printed by R, its first line the "
    "header. Headers are matched by their usual names (K, Classes, nclass, G; N, Obs; BIC; "
    "Entropy; LL, LogLik; p, npar; SABIC, aBIC; AIC; LMR p; BLRT p; Model, Label; ...). A "
    "folder stands for its .out files; \"-\" or no FILE reads standard input.\n"
    "\n"
    "Nothing is guessed. Where a table is ambiguous (a column \"df\", an \"N\" column "
    "holding numbers of classes, a comma that could be a thousands separator or a decimal "
    "comma), tarnex-cli stops and names the option that settles it. What the numbers prove is "
    "taken and said on standard error: a BIC that LL and p show to be on mclust's scale "
    "(2 LL - p ln N), a column headed -2LL whose values are the LL.\n"
    "\n"
    "Formats: table (aligned for a terminal, with the preferred K and warnings), csv, tsv, "
    "md (Markdown), tex (a LaTeX booktabs table), html, json (an object with \"models\", "
    "\"preferred\", \"warnings\" and \"columns_left_out\"; numbers as JSON numbers, absent "
    "values as null). csv writes plain numbers at full precision for scripts; the others print "
    "figures as a paper does.\n"
    "\n"
    "Models with a value no model can have (an entropy outside 0 to 1, a count that is not a "
    "whole number from 1) are written with their computed values null and take no part in the "
    "comparison.\n"
    "\n"
    "Exit status: 0 when every input was read; 1 when some input, row or value could not be "
    "read (each problem on standard error, one line each, naming the file and line; the models "
    "that were read are still written), or when the output could not be written whole; 2 for "
    "wrong usage or an ambiguity to settle, and nothing is written. A pipe closed early ends "
    "tarnex-cli by SIGPIPE, as it does other tools; with SIGPIPE ignored, the failed write "
    "gives 1.\n"
    "\n"
    "LMR and BLRT p-values, where given, decide by the likelihood-ratio tests: the K before "
    "the first test that does not reject at --alpha, within each series of each data set.\n"
    "\n"
    "\"tarnex-cli selection\" writes the selection table of a simulation study: see "
    "\"tarnex-cli selection --help\".\n"
    "\n"
    "Examples:\n"
    "  tarnex-cli outputs/                       every .out file of a folder\n"
    "  tarnex-cli --format md fits.tsv > fits.md\n"
    "  tarnex-cli --column df=parameters --format json fits.csv\n"
    "  tarnex-cli --criteria caic,awe,nec fits.tsv\n"
    "  Rscript fit.R | tarnex-cli --bic-scale mclust -";

} // namespace

// The steps depend on their order: every usage check comes before the first input is read, the
// posteriors come after the models they are matched to, and the comparison comes after both. Wrong
// usage therefore costs no reading and puts nothing on standard output.
int main(int argc, char* argv[])
{
    // "tarnex-cli selection ..." is the selection table of a study; a file of
    // that name is given as "./selection".
    if (argc > 1 && std::string_view(argv[1]) == "selection")
        return runSelection(argc, argv);
    // Made only after the branch above, because runSelection makes an application object of its
    // own and Qt allows one at a time.
    QCoreApplication app(argc, argv);
    reportWritesPastFileSizeLimit(); // a file-size limit makes a failed write, exit 1
    // Qt takes the user's locale for the C library; the output must not depend on it.
    std::setlocale(LC_ALL, "C");
    QCoreApplication::setApplicationName(QStringLiteral("tarnex-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNEX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(description));
    parser.addHelpOption();
    parser.addVersionOption();
    // With the default, the value is "table" when the option is absent, so the check of the format
    // needs no separate case.
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("table, csv, tsv, md, tex, html or json."),
                                    QStringLiteral("format"), QStringLiteral("table"));
    // The same objects serve twice: to add the options to the parser, and after parsing to look up
    // their values.
    const TableOptionSet tableOptions = tableOptionSet();
    const QCommandLineOption posteriors(
        QStringList{QStringLiteral("posteriors")},
        QStringLiteral("A file of posterior class probabilities (one row per case, one column "
                       "per class; CSV, TSV or space-aligned), for the model of the same N and "
                       "K. Where several models have them, FILE=MODEL names one: MODEL is the "
                       "model's number in the output, counted from 1 (as the problem lines and "
                       "JSON's \"model\" count). A file is never given to a model of another K "
                       "or N. Gives the entropy from the posteriors and the classification "
                       "diagnostics. May be given again; \"-\" reads standard input."),
        QStringLiteral("FILE[=MODEL]"));
    const QCommandLineOption alpha = alphaOption();
    parser.addOption(format);
    addTableOptions(parser, tableOptions);
    parser.addOptions({posteriors, alpha});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Fit tables, Mplus outputs or folders of them; "
                                                "\"-\" for standard input."),
                                 QStringLiteral("[FILE|-]..."));
    // The parser has no values before this call, so no option may be read above it. --help and
    // --version end here with 0, a command line that cannot be parsed with 2.
    if (const std::optional<int> done = parsedOrDone(parser))
        return *done;

    const std::optional<ReportFormat> reportFormat =
        reportFormatFromName(parser.value(format).toStdString());
    if (!reportFormat)
        return usageError(QStringLiteral("unknown format \u201c%1\u201d; use table, csv, tsv, md, "
                                         "tex, html or json.")
                              .arg(parser.value(format)));
    // Both are filled by the call below. The options then steer how tables are read, while the
    // criteria wait until the comparison.
    TableOptions options;
    std::vector<Criterion> asked;
    if (const QString problem = readTableOptions(parser, tableOptions, options, asked);
        !problem.isEmpty())
        return usageError(problem);
    // Without --alpha this start value is still replaced, by the 0.05 that the option has as its
    // default text.
    double level = defaultAlpha;
    if (const QString problem = readAlpha(parser, alpha, level); !problem.isEmpty())
        return usageError(problem);

    // Standard input can be read once: as the table or as one file of posteriors.
    const QStringList positional = parser.positionalArguments();
    // Naming no FILE counts as one use of standard input. "tarnex-cli --posteriors -" makes 1 + 1
    // = 2 and is refused, while "tarnex-cli fits.tsv --posteriors -" makes 0 + 1 = 1 and goes on.
    // A second reader would find the stream already at its end.
    const qsizetype standardInputs =
        (positional.isEmpty() ? 1 : positional.count(QStringLiteral("-"))) +
        parser.values(posteriors).count(QStringLiteral("-"));
    if (standardInputs > 1)
        return usageError(QStringLiteral("standard input (\"-\") can be read only once: give "
                                         "the table or one file of posteriors there, and the "
                                         "others as files."));
    // Both calls add to the same inputs, so the checks that follow see the ambiguities and
    // problems of tables and posteriors together.
    CliInputs inputs = readCliInputs(positional, options, parser.isSet(posteriors));
    attachPosteriorFiles(parser.values(posteriors), inputs);
    // An ambiguity outranks the problems: only the ambiguities are printed, no comparison is made,
    // and the status is 2 even when other inputs could not be read.
    if (!inputs.ambiguities.empty()) {
        for (const std::string& ambiguity : inputs.ambiguities)
            printLine(stderr, ambiguity);
        return wrongUsage;
    }
    // Compared only now, because an entropy that came from a posterior file has to be in the
    // models before the criteria are computed from it.
    const Comparison comparison = compare(inputs.models, asked, level);
    // Values that cannot be used come to light only with the comparison. They join the problems of
    // the reading here, so that both kinds are printed first and both decide the exit status.
    std::vector<std::string> problems = inputs.problems;
    for (const std::string& problem : cellProblems(inputs.models, comparison))
        problems.push_back(problem);
    for (const std::string& problem : problems)
        printLine(stderr, problem);
    // Warnings are printed after the problems and leave the exit status alone.
    for (const std::string& warning : inputs.warnings)
        printLine(stderr, warning);
    // The report is complete in memory before its first byte is written, so an exception while it
    // is made leaves standard output empty.
    const std::string written = report(inputs.models, comparison, *reportFormat, inputs.leftOut);
    // A full disk, a closed output or a pipe closed early loses the output: never a success.
    const bool whole = std::fwrite(written.data(), 1, written.size(), stdout) == written.size();
    // fwrite may only have filled the C library's buffer, so a full disk can show first at fflush.
    // The tests stop at the first failure, and perror follows at once, before another call can
    // change errno.
    if (!whole || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("tarnex-cli: writing standard output failed");
        return someInputUnread;
    }
    // Problems do not hold the report back: it has been written by now, and the status tells a
    // script that something is missing from it.
    return problems.empty() ? everythingRead : someInputUnread;
}
