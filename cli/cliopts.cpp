/*
 * Builds the options that both commands share and turns their texts into table options, criteria
 * and a significance level. The options must be added to the parser and the command line parsed by
 * parsedOrDone before the reading functions are called. Those report through their result: an
 * empty text is success, and the first error ends the reading with the values set until then left
 * in place. Messages go through printLine and usageError, which also gives the exit status of
 * wrong usage.
 */
#include "cliopts.h"

#include "number.h"
#include "textlines.h"

#include <QCoreApplication>

namespace {

// The names --column takes, as the help lists them: quoted where they hold a space.
QString meaningNames()
{
    QStringList names;
    // The ignored meaning is passed over here and put last by hand, so that the list can end in
    // "or ignored".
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
    // Taken from the same function that "all" uses in readTableOptions, so the help and the error
    // message list what "all" selects.
    QStringList names;
    for (const ModelColumn criterion : criteriaOnRequest())
        names << QString::fromUtf8(columnInfo(criterion).key);
    return names.join(QStringLiteral(", "));
}

} // namespace

TableOptionSet tableOptionSet()
{
    // The entries fill the fields of TableOptionSet by position: bicScale, column, decimalComma,
    // decimalPoint, sampleSize, criteria. They all have one type, so two swapped entries would
    // still compile and each option would be read as the other.
    return {
        QCommandLineOption(
            QStringLiteral("bic-scale"),
            QStringLiteral("usual, or mclust: the BIC is 2 LL - p ln N, larger is better, and its "
                           "negative is used. It settles only the tables whose numbers cannot: a "
                           "table whose LL and parameters prove its scale is read on that scale "
                           "(said on standard error), and one whose numbers contradict the scale "
                           "given is not read."),
            QStringLiteral("scale")),
        QCommandLineOption(QStringLiteral("column"),
                           QStringLiteral("Reads the column HEADER (or #N, the Nth column, for "
                                          "one without a header) as the quantity: %1. May be "
                                          "given again.")
                               .arg(meaningNames()),
                           QStringLiteral("HEADER=quantity")),
        QCommandLineOption(QStringLiteral("decimal-comma"),
                           QStringLiteral("Reads \"1.234,5\" as 1234.5.")),
        QCommandLineOption(QStringLiteral("decimal-point"),
                           QStringLiteral("Reads \"1,234.5\" as 1234.5.")),
        QCommandLineOption(QStringLiteral("n"),
                           QStringLiteral("N for every row of a table that has no N column."),
                           QStringLiteral("N")),
        QCommandLineOption(
            QStringLiteral("criteria"),
            QStringLiteral("Also computes these criteria, comma-separated: %1, or all. Each gets "
                           "its column and its preferred K; they need LL, and p or a BIC that "
                           "gives it, and CLC, AWE and NEC the entropy.")
                .arg(criterionNames()),
            QStringLiteral("LIST")),
    };
}

void addTableOptions(QCommandLineParser& parser, const TableOptionSet& set)
{
    // The parser finds an option by its names when its value is asked for, so the set added here
    // and the one given to readTableOptions must carry the same names.
    parser.addOptions({set.bicScale, set.column, set.decimalComma, set.decimalPoint, set.sampleSize,
                       set.criteria});
}

QString readTableOptions(const QCommandLineParser& parser, const TableOptionSet& set,
                         TableOptions& options, std::vector<Criterion>& asked)
{
    // The option has no default, so its value is empty when it is absent and fits neither name.
    // The isSet test tells that case from a wrong name and leaves the scale as it came.
    if (parser.value(set.bicScale) == QLatin1String("mclust"))
        options.bicScale = BicScale::mclust;
    else if (parser.value(set.bicScale) == QLatin1String("usual"))
        options.bicScale = BicScale::usual;
    else if (parser.isSet(set.bicScale))
        return QStringLiteral("unknown BIC scale \u201c%1\u201d; use usual or mclust.")
            .arg(parser.value(set.bicScale));
    if (parser.isSet(set.decimalComma) && parser.isSet(set.decimalPoint))
        return QStringLiteral("give --decimal-comma or --decimal-point, not both.");
    // With neither option given, decimalMark keeps the value it came with.
    if (parser.isSet(set.decimalComma))
        options.decimalMark = DecimalMark::comma;
    if (parser.isSet(set.decimalPoint))
        options.decimalMark = DecimalMark::point;
    for (const QString& choice : parser.values(set.column)) {
        // Splitting at the last equals sign lets a header contain one: "a=b=quantity" is the
        // column "a=b". A sign at position 0 leaves no header, and is refused like an unknown
        // quantity.
        const qsizetype equals = choice.lastIndexOf(QLatin1Char('='));
        const auto meaning =
            equals > 0 ? meaningFromName(choice.mid(equals + 1).toStdString()) : std::nullopt;
        if (!meaning)
            return QStringLiteral("--column takes HEADER=quantity, with a quantity as --help "
                                  "lists them; not \u201c%1\u201d.")
                .arg(choice);
        options.meaningOf[choice.left(equals).toStdString()] = *meaning;
    }
    if (parser.isSet(set.sampleSize)) {
        // The text is stored as given; the count is parsed only to test it. "0", "-3" and plain
        // words are all refused.
        options.n = parser.value(set.sampleSize).toStdString();
        if (!parseCount(options.n) || *parseCount(options.n) < 1)
            return QStringLiteral("--n takes a whole number of subjects, not \u201c%1\u201d.")
                .arg(parser.value(set.sampleSize));
    }
    for (const QString& list : parser.values(set.criteria)) {
        // Empty parts are dropped, so "caic,,awe," gives two names, and spaces around a name do
        // not matter.
        for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (name.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
                // Assigned rather than appended, so a criterion named before "all" is not listed
                // twice.
                asked = criteriaOnRequest();
                continue;
            }
            const auto criterion = criterionOnRequest(name.trimmed().toStdString());
            if (!criterion)
                return QStringLiteral("unknown criterion \u201c%1\u201d; --criteria takes %2 or "
                                      "all.")
                    .arg(name.trimmed(), criterionNames());
            asked.push_back(*criterion);
        }
    }
    return {};
}

QCommandLineOption alphaOption()
{
    // The default is a text and passes through readAlpha like a given value, so the caller needs
    // no case for an absent --alpha.
    return QCommandLineOption(
        QStringLiteral("alpha"),
        QStringLiteral("The significance level of the LMR and BLRT decisions (0.05)."),
        QStringLiteral("level"), QStringLiteral("0.05"));
}

QString readAlpha(const QCommandLineParser& parser, const QCommandLineOption& option, double& alpha)
{
    const std::optional<double> level = parseNumber(parser.value(option).toStdString());
    // Both ends are refused: neither 0 nor 1 is a level. The caller's alpha is written only after
    // this test, so it is unchanged on an error.
    if (!level || !(*level > 0 && *level < 1))
        return QStringLiteral("--alpha takes a level between 0 and 1, not \u201c%1\u201d.")
            .arg(parser.value(option));
    alpha = *level;
    return {};
}

std::optional<int> parsedOrDone(QCommandLineParser& parser)
{
    // parse() returns where process() would end the program itself, so the exit status goes back
    // through the caller. It is judged before --help, so an unknown option next to --help is still
    // wrong usage. The application object must exist by now, as arguments() reads from it.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(stdout, parser.helpText().toStdString());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        printLine(stdout, "tarnex-cli " TARNEX_VERSION);
        return 0;
    }
    return std::nullopt;
}

void printLine(std::FILE* stream, const std::string& text)
{
    // Problems and warnings quote the files: their control characters are shown, not run.
    const std::string line = visibleControls(text, true);
    // Written by length and not as a format, so a percent sign in a file name or header stays
    // plain text.
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
}

// The status is returned so that a caller can report and leave in one statement.
int usageError(const QString& message)
{
    printLine(stderr, "tarnex-cli: " + message.toStdString());
    printLine(stderr, "Try 'tarnex-cli --help'.");
    return wrongUsage;
}
