// tarnex-cli: compares candidate models from fit tables and Mplus outputs and
// writes the comparison for a terminal, a paper or a script. The same core as
// the Models window, so its figures are the window's.
#include "cliinputs.h"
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

enum ExitCode { everythingRead = 0, someInputUnread = 1, wrongUsage = 2 };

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
    "Examples:\n"
    "  tarnex-cli outputs/                       every .out file of a folder\n"
    "  tarnex-cli --format md fits.tsv > fits.md\n"
    "  tarnex-cli --column df=parameters --format json fits.csv\n"
    "  tarnex-cli --criteria caic,awe,nec fits.tsv\n"
    "  Rscript fit.R | tarnex-cli --bic-scale mclust -";

// The names --column takes, as the help lists them: quoted where they hold a space.
QString meaningNames()
{
    QStringList names;
    for (const Meaning meaning : allMeanings()) {
        const QString name = QString::fromUtf8(meaningName(meaning));
        if (meaning != Meaning::ignored)
            names << (name.contains(QLatin1Char(' ')) ? QLatin1Char('"') + name + QLatin1Char('"')
                                                        : name);
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or ignored");
}

// The criteria --criteria takes, by their keys.
QString criterionNames()
{
    QStringList names;
    for (const ModelColumn criterion : criteriaOnRequest())
        names << QString::fromUtf8(columnInfo(criterion).key);
    return names.join(QStringLiteral(", "));
}

void printLine(std::FILE* stream, const std::string& text)
{
    // Problems and warnings quote the files: their control characters are shown, not run.
    const std::string line = visibleControls(text, true);
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

int usageError(const QString& message)
{
    printLine(stderr, "tarnex-cli: " + message.toStdString());
    printLine(stderr, "Try 'tarnex-cli --help'.");
    return wrongUsage;
}

} // namespace

int main(int argc, char* argv[])
{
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
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("table, csv, tsv, md, tex, html or json."),
                                    QStringLiteral("format"), QStringLiteral("table"));
    const QCommandLineOption bicScale(
        QStringLiteral("bic-scale"),
        QStringLiteral("usual, or mclust: the BIC is 2 LL - p ln N, larger is better, and its "
                       "negative is used. It settles only the tables whose numbers cannot: a "
                       "table whose LL and parameters prove its scale is read on that scale "
                       "(said on standard error), and one whose numbers contradict the scale "
                       "given is not read."),
        QStringLiteral("scale"));
    const QCommandLineOption column(QStringLiteral("column"),
                                    QStringLiteral("Reads the column HEADER as the quantity: %1. "
                                                   "May be given again.")
                                        .arg(meaningNames()),
                                    QStringLiteral("HEADER=quantity"));
    const QCommandLineOption decimalComma(QStringLiteral("decimal-comma"),
                                          QStringLiteral("Reads \"1.234,5\" as 1234.5."));
    const QCommandLineOption decimalPoint(QStringLiteral("decimal-point"),
                                          QStringLiteral("Reads \"1,234.5\" as 1234.5."));
    const QCommandLineOption sampleSize(QStringLiteral("n"),
                                        QStringLiteral("N for every row of a table that has no "
                                                       "N column."),
                                        QStringLiteral("N"));
    const QCommandLineOption posteriors(
        QStringList{QStringLiteral("posteriors")},
        QStringLiteral("A file of posterior class probabilities (one row per case, one column "
                       "per class; CSV, TSV or space-aligned), for the model of the same N and "
                       "K. Where several models have them, FILE=MODEL names one: MODEL is the "
                       "model's number in the output, counted from 1 (as the problem lines and "
                       "JSON's \"model\" count). A file is never given to a model of another K "
                       "or N. Gives the entropy from the posteriors and the classification "
                       "diagnostics. May be given again."),
        QStringLiteral("FILE[=MODEL]"));
    const QCommandLineOption criteria(
        QStringLiteral("criteria"),
        QStringLiteral("Also computes these criteria, comma-separated: %1, or all. Each gets its "
                       "column and its preferred K; they need LL, and p or a BIC that gives it, "
                       "and CLC, AWE and NEC the entropy.")
            .arg(criterionNames()),
        QStringLiteral("LIST"));
    parser.addOptions({format, bicScale, column, decimalComma, decimalPoint, sampleSize,
                       posteriors, criteria});
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("Fit tables, Mplus outputs or folders of them; "
                                                "\"-\" for standard input."),
                                 QStringLiteral("[FILE|-]..."));
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText().toStdString());
        return everythingRead;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, "tarnex-cli " TARNEX_VERSION);
        return everythingRead;
    }

    const std::optional<ReportFormat> reportFormat =
        reportFormatFromName(parser.value(format).toStdString());
    if (!reportFormat)
        return usageError(QStringLiteral("unknown format \u201c%1\u201d; use table, csv, tsv, md, "
                                         "tex, html or json.")
                              .arg(parser.value(format)));
    TableOptions options;
    if (parser.value(bicScale) == QLatin1String("mclust"))
        options.bicScale = BicScale::mclust;
    else if (parser.value(bicScale) == QLatin1String("usual"))
        options.bicScale = BicScale::usual;
    else if (parser.isSet(bicScale))
        return usageError(QStringLiteral("unknown BIC scale \u201c%1\u201d; use usual or mclust.")
                              .arg(parser.value(bicScale)));
    if (parser.isSet(decimalComma) && parser.isSet(decimalPoint))
        return usageError(QStringLiteral("give --decimal-comma or --decimal-point, not both."));
    if (parser.isSet(decimalComma))
        options.decimalMark = DecimalMark::comma;
    if (parser.isSet(decimalPoint))
        options.decimalMark = DecimalMark::point;
    for (const QString& choice : parser.values(column)) {
        const qsizetype equals = choice.lastIndexOf(QLatin1Char('='));
        const auto meaning =
            equals > 0 ? meaningFromName(choice.mid(equals + 1).toStdString()) : std::nullopt;
        if (!meaning)
            return usageError(QStringLiteral("--column takes HEADER=quantity, with a quantity "
                                             "as --help lists them; not \u201c%1\u201d.")
                                  .arg(choice));
        options.meaningOf[choice.left(equals).toStdString()] = *meaning;
    }
    if (parser.isSet(sampleSize)) {
        options.n = parser.value(sampleSize).toStdString();
        if (!parseCount(options.n) || *parseCount(options.n) < 1)
            return usageError(QStringLiteral("--n takes a whole number of subjects, not "
                                             "\u201c%1\u201d.")
                                  .arg(parser.value(sampleSize)));
    }

    std::vector<Criterion> asked;
    for (const QString& list : parser.values(criteria)) {
        for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (name.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
                asked = criteriaOnRequest();
                continue;
            }
            const auto criterion = criterionOnRequest(name.trimmed().toStdString());
            if (!criterion)
                return usageError(QStringLiteral("unknown criterion \u201c%1\u201d; --criteria "
                                                 "takes %2 or all.")
                                      .arg(name.trimmed(), criterionNames()));
            asked.push_back(*criterion);
        }
    }

    CliInputs inputs =
        readCliInputs(parser.positionalArguments(), options, parser.isSet(posteriors));
    attachPosteriorFiles(parser.values(posteriors), inputs);
    if (!inputs.ambiguities.empty()) {
        for (const std::string& ambiguity : inputs.ambiguities)
            printLine(stderr, ambiguity);
        return wrongUsage;
    }
    const Comparison comparison = compare(inputs.models, asked);
    std::vector<std::string> problems = inputs.problems;
    for (const std::string& problem : cellProblems(inputs.models, comparison))
        problems.push_back(problem);
    for (const std::string& problem : problems)
        printLine(stderr, problem);
    for (const std::string& warning : inputs.warnings)
        printLine(stderr, warning);
    const std::string written = report(inputs.models, comparison, *reportFormat, inputs.leftOut);
    // A full disk, a closed output or a pipe closed early loses the output: never a success.
    const bool whole = std::fwrite(written.data(), 1, written.size(), stdout) == written.size();
    if (!whole || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("tarnex-cli: writing standard output failed");
        return someInputUnread;
    }
    return problems.empty() ? everythingRead : someInputUnread;
}
