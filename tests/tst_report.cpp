/*
 * Builds small tables of fitted models as text, runs compare on them and checks what is made of
 * the result. report writes the comparison in a chosen format, and the tests search that output,
 * parse it as JSON, or read it back with readFitTable. Other tests feed the same kind of table to
 * methodsText, reportCheck, gridColumns, sortedRows and the plot functions. A test builds its own
 * table, so no state passes between tests and their order does not matter. The figures expected as
 * literals come from the tables typed here, so changing an input in example() means working those
 * out anew.
 */
#include "cellview.h"
#include "comparison.h"
#include "fittable.h"
#include "methodstext.h"
#include "plotpicture.h"
#include "plotstyle.h"
#include "report.h"
#include "reportcheck.h"
#include "stdtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <tuple>

// The comparison written out for papers and scripts: every format carries the
// same figures as the Models window, what can be read back reads back to the
// same models, and text that means something in a format is escaped.
class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void reportCheckNamesWhatToAdd();
    void gridColumnsFollowTheRuleAndTheUser();
    void rowsSortAsTheGridSortsThem();
    // QTest pairs this slot with exportThenImport by its _data suffix and runs that test once per
    // row added here.
    void exportThenImport_data();
    void exportThenImport();
    void figuresAsTheWindowShowsThem();
    void escapedInEachFormat();
    void noNonFiniteFigures();
    void jsonForScripts();
    void methodsParagraph();
    void csvForScripts();
    void nothingRunsInSpreadsheetsOrPages();
    void leftOutColumnsInJson();
    void plotPictureDrawsEveryPoint();
};

namespace {

// The figures stay strings, as a user types them, so tests can tell ".747" from "0.747" after a
// round trip. N is the same throughout, which puts these models into one group for comparison.
Candidate model(const char* label, const char* k, const char* bic, const char* entropy)
{
    Candidate c;
    c.label = label;
    c.n = "1377";
    c.k = k;
    c.bic = bic;
    c.entropy = entropy;
    c.source = "typed";
    return c;
}

// The worked example of the help text, with labels and the optional columns some carry.
std::vector<Candidate> example()
{
    // The index is K - 1, and tests rely on it: models[2] is K = 3. The last label holds a comma
    // and its notes a pipe, the separators of CSV and Markdown.
    std::vector<Candidate> models{
        model("equal", "1", "32374", "1.00"), model("equal", "2", "32062", ".747"),
        model("equal", "3", "31892", ".774"), model("equal, free means", "4", "31832", ".794")};
    // The less-than sign needs escaping in LaTeX, HTML and Markdown, and the negative
    // log-likelihood below tests the minus sign.
    models[2].lmrP = "<.001";
    models[3].ll = "-15743.2";
    models[3].notes = "did not replicate | twice";
    return models;
}

// Decodes UTF-8, so positions found in the result count characters: a Δ takes one place in a
// QString but two bytes in the std::string.
QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

void TestReport::exportThenImport_data()
{
    // The enum travels through the test table as an int; exportThenImport casts it back. The
    // formats listed are those this test expects readFitTable to read.
    QTest::addColumn<int>("format");
    QTest::newRow("CSV") << int(ReportFormat::csv);
    QTest::newRow("TSV") << int(ReportFormat::tsv);
    QTest::newRow("Markdown") << int(ReportFormat::markdown);
}

// What a paper's table holds reads back as the models it came from.
void TestReport::exportThenImport()
{
    QFETCH(int, format);
    std::vector<Candidate> models = example();
    models[0].label = "#1, as planned"; // a reader must not take its line for a comment
    // Markdown's own marks stay text, and read back as written.
    models[1].label = "[click](javascript:alert(1)) ![](https://x/p.png) **best** `code` a\\b_c~";
    const std::string written = report(models, compare(models), ReportFormat(format));
    const TableReading read = readFitTable(written);
    // The message can be evaluated even when the check passes, so it looks at problems[0] only if
    // there is one.
    QVERIFY2(read.problems.empty(), read.problems.empty() ? "" : read.problems[0].reason.c_str());
    QVERIFY(read.missing.empty());
    // A failed QCOMPARE returns from the test, so the loop below cannot index past the rows that
    // were read.
    QCOMPARE(read.rows.size(), models.size());
    for (std::size_t i = 0; i < models.size(); ++i) {
        const Candidate& a = models[i];
        const Candidate& b = read.rows[i];
        // Strings are compared, not numbers: a reader that turned ".747" into "0.747" would fail
        // here although the value is the same.
        QCOMPARE(b.label, a.label);
        QCOMPARE(b.n, a.n);
        QCOMPARE(b.k, a.k);
        QCOMPARE(b.bic, a.bic);
        QCOMPARE(b.entropy, a.entropy);
        QCOMPARE(b.ll, a.ll);
        QCOMPARE(b.lmrP, a.lmrP);
        QCOMPARE(b.notes, a.notes);
        // Read as written; only Markdown's bold best values are taken off.
        for (const std::string& conversion : b.conversions)
            QVERIFY2(conversion.find("**") != std::string::npos, conversion.c_str());
    }
}

void TestReport::figuresAsTheWindowShowsThem()
{
    const std::vector<Candidate> models = example();
    const std::string table = report(models, compare(models), ReportFormat::table);
    const QStringList lines = text(table).split(QLatin1Char('\n'));
    QVERIFY(lines[0].startsWith(QStringLiteral("Label")));
    QVERIFY(lines[0].contains(QStringLiteral("\u0394Tarnex")));
    QVERIFY(lines[1].startsWith(QStringLiteral("-----")));
    // Columns line up: the Tarnex of every row ends where its header does.
    const int end = int(lines[0].indexOf(QStringLiteral("Tarnex"))) + 6;
    // Tarnex is BIC + 2(1 − E)·N·ln K. For K = 2 that is 32062 + 2 · 0.253 · 1377 · 0.6931 =
    // 32545.0; for K = 1 the logarithm is 0, so the BIC of 32374 stays as it is.
    for (const char* tarnex : {"32374.0", "32545.0", "32575.8", "32618.5"}) {
        const auto row = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
            return line.contains(QLatin1String(tarnex));
        });
        // Must come before the next line, which dereferences row.
        QVERIFY2(row != lines.end(), tarnex);
        // Each figure in the list is seven characters long, so its start plus 7 is where it ends.
        // A right-aligned column puts that at the end of the header word, its start plus 6.
        QCOMPARE(int(row->indexOf(QLatin1String(tarnex))) + 7, end);
    }
    // The smallest value wins for both criteria, and here they disagree: Tarnex is lowest at K = 1
    // with 32374.0, BIC at K = 4 with 31832. The label follows K in parentheses.
    QVERIFY(table.find("N = 1377: Tarnex prefers K = 1 (equal), BIC prefers K = 4 (equal, free "
                       "means).") != std::string::npos);
    QVERIFY(table.find("Warning: ") != std::string::npos);
    // Only columns some model has: no SABIC, AIC or BLRT p here.
    QVERIFY(!lines[0].contains(QStringLiteral("SABIC")));
    QVERIFY(lines[0].contains(QStringLiteral("LMR p")));

    const std::string markdown = report(models, compare(models), ReportFormat::markdown);
    QVERIFY(markdown.find("| **32374.0** |") != std::string::npos); // the best Tarnex bold
    QVERIFY(markdown.find("| **31832** |") != std::string::npos);   // the best BIC bold
    // The alignment row: the label column is set left, the one after it right.
    QVERIFY(markdown.find("|:---|---:|") != std::string::npos);
}

void TestReport::escapedInEachFormat()
{
    std::vector<Candidate> models = example();
    // One label with a character special to each format: underscore, ampersand and percent for
    // LaTeX, angle brackets for HTML, and double quotes for CSV and HTML.
    models[1].label = "a_b & c% <b>\"x\"";
    const Comparison comparison = compare(models);

    const std::string latex = report(models, comparison, ReportFormat::latex);
    QVERIFY(latex.find("\\toprule") != std::string::npos);
    QVERIFY(latex.find("\\midrule") != std::string::npos);
    QVERIFY(latex.find("\\bottomrule") != std::string::npos);
    // In LaTeX text an unescaped percent sign would comment out the rest of the line and an
    // ampersand would start a new cell. The angle brackets go into math mode, as some text fonts
    // print other characters for them.
    QVERIFY(latex.find("a\\_b \\& c\\% $<$b$>$\"x\"") != std::string::npos);
    QVERIFY(latex.find("& $<$.001 &") != std::string::npos);
    QVERIFY(latex.find("did not replicate \\textbar{} twice") != std::string::npos);
    QVERIFY(latex.find("$\\Delta$Tarnex") != std::string::npos);
    QVERIFY(latex.find("\\textbf{32374.0}") != std::string::npos);
    QVERIFY(latex.find("$-$15743.2") != std::string::npos);
    // One letter per column, l for left and r for right. The string changes whenever example()
    // gains or loses an optional column.
    QVERIFY(latex.find("\\begin{tabular}{lrrrrrrrrrrrrlr}") != std::string::npos);

    const std::string html = report(models, comparison, ReportFormat::html);
    QVERIFY(html.find("<td>a_b &amp; c% &lt;b&gt;&quot;x&quot;</td>") != std::string::npos);
    QVERIFY(html.find("<meta charset=\"utf-8\">") != std::string::npos);

    const std::string csv = report(models, comparison, ReportFormat::csv);
    // CSV puts a field with quotes in quotes and doubles those inside, so "x" at the end of the
    // label gives three quotes in a row. The comma in the fourth label forces quotes too.
    QVERIFY(csv.find("\"a_b & c% <b>\"\"x\"\"\"") != std::string::npos);
    QVERIFY(csv.find("\"equal, free means\"") != std::string::npos);

    // A label never becomes Markdown: a link, an image, bold or code.
    models[1].label = "[click](javascript:alert(1)) ![](https://x/p.png) **best** `code`";
    // The models changed, so compare runs again and both arguments describe the same table.
    const std::string markdown = report(models, compare(models), ReportFormat::markdown);
    QVERIFY2(markdown.find("\\[click\\](javascript:alert(1)) \\!\\[\\](https://x/p.png) "
                           "\\*\\*best\\*\\* \\`code\\`") != std::string::npos,
             markdown.c_str());

    // A terminal shows a label's escape sequences; it never runs them.
    models[1].label = "\x1b]0;owned\x07\x1b[2Jred\xc2\x9b";
    const std::string table = report(models, compare(models), ReportFormat::table);
    QVERIFY(table.find('\x1b') == std::string::npos && table.find('\x07') == std::string::npos);
    QVERIFY2(table.find("\\x1b]0;owned\\x07\\x1b[2Jred\\u009b") != std::string::npos, table.c_str());
}

// No output prints a non-finite figure: a figure that overflows is absent;
// an infinite odds of correct classification is a result, shown as such.
void TestReport::noNonFiniteFigures()
{
    std::vector<Candidate> models = example();
    // The value itself fits a double, but -2 times it is 2e308, above the largest double of about
    // 1.8e308, so criteria built on it overflow.
    models[2].ll = "-1e308";
    models[3].ll = "-1e308";
    // CAIC needs the number of parameters besides the log-likelihood. With it given, the overflow
    // is what leaves the value out.
    models[2].parameters = "3";
    ClassQuality certain;
    certain.cases = 4;
    certain.classes = 2;
    certain.proportions = {0.5, 0.5};
    certain.modalCounts = {2, 2};
    // The odds of correct classification divide the odds of this mean probability by the odds of
    // the class proportion: (1 / 0) / (0.5 / 0.5), which is infinite for both classes.
    certain.avePP = {1.0, 1.0};
    // Fills in occ, which is not set above; the next line dereferences its first entry.
    completeClassQuality(certain);
    QVERIFY(std::isinf(*certain.occ[0]));
    models[1].classification = certain;
    // CAIC is a criterion on request, so it has to be asked for here; otherwise its absence below
    // would say nothing about overflow.
    const Comparison comparison = compare(models, criteriaOnRequest());
    QVERIFY(!comparison.rows[2].caic); // -2 LL overflows: no value
    for (const ReportFormat format : {ReportFormat::table, ReportFormat::csv, ReportFormat::tsv,
                                      ReportFormat::markdown, ReportFormat::latex,
                                      ReportFormat::html, ReportFormat::json}) {
        const std::string written = report(models, comparison, format);
        // The search is case-sensitive. "Inf", which CSV and TSV write for the infinite odds,
        // passes, while a raw "inf" before a tab or comma does not.
        for (const char* word : {"Infinity", "NaN", "nan", "inf\t", "inf,", " inf "})
            QVERIFY2(written.find(word) == std::string::npos, written.c_str());
        const bool plain = format == ReportFormat::csv || format == ReportFormat::tsv;
        if (format == ReportFormat::json) {
            // Index 1 is the model that was given the classification.
            const QJsonObject model = QJsonDocument::fromJson(bytesOf(written))
                                          .object().value(QStringLiteral("models")).toArray()[1]
                                          .toObject();
            // JSON has no infinity, so the figure is null and occ_infinite tells which classes it
            // stands for. isNull() is false for a missing key, so this also proves that the key is
            // written.
            QVERIFY(model.value(QStringLiteral("min_occ")).isNull());
            const QJsonObject q = model.value(QStringLiteral("classification")).toObject();
            QCOMPARE(q.value(QStringLiteral("occ_infinite")).toArray(),
                     (QJsonArray{true, true}));
        } else if (plain) {
            QVERIFY2(written.find("Inf") != std::string::npos, written.c_str());
        } else {
            // LaTeX gets a math command for the sign, the other formats the character itself.
            QVERIFY2(written.find(format == ReportFormat::latex ? "$\\infty$" : "\u221e") !=
                         std::string::npos,
                     written.c_str());
            QVERIFY(written.find("assigned to it with certainty") != std::string::npos);
        }
    }
}

void TestReport::jsonForScripts()
{
    std::vector<Candidate> models = example();
    // "31x800" is no number, so this fifth model cannot be compared but must still be listed.
    models.push_back(model("broken", "5", "31x800", ".8"));
    // The byte FF cannot occur in UTF-8. Written out raw it would make the whole document invalid,
    // so the output is expected to hold U+FFFD in its place.
    models.back().label = std::string("bad \xff byte");
    const std::string json = report(models, compare(models), ReportFormat::json);
    QJsonParseError error{};
    const QJsonObject root =
        QJsonDocument::fromJson(bytesOf(json), &error).object();
    // Checked before anything is looked up: after a parse error root is empty, and the later
    // checks would fail without naming the cause.
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray list = root.value(QStringLiteral("models")).toArray();
    QCOMPARE(list.size(), 5);
    const QJsonObject three = list[2].toObject();
    for (const char* key :
         {"label", "N", "K", "BIC", "entropy", "tarnex", "delta_tarnex", "rank", "preferred",
          "delta_bic", "bic_weight", "rounding_band", "source", "warnings"})
        QVERIFY2(three.contains(QLatin1String(key)), key);
    QCOMPARE(three.value(QStringLiteral("N")).toInteger(), 1377);
    QCOMPARE(three.value(QStringLiteral("entropy")).toDouble(), 0.774);
    QVERIFY(!three.value(QStringLiteral("preferred")).toBool());
    QVERIFY(list[0].toObject().value(QStringLiteral("preferred")).toBool());
    // Ranks go by Tarnex from the smallest: 32374.0, 32545.0, 32575.8, 32618.5 for K = 1 to 4, so
    // K = 3 is third.
    QCOMPARE(three.value(QStringLiteral("rank")).toInt(), 3);
    // 31892 + 2 · 0.226 · 1377 · ln 3 = 32575.78. The tolerance is finer than one decimal, so a
    // figure rounded as in the table, 32575.8, would fail.
    QVERIFY(qAbs(three.value(QStringLiteral("tarnex")).toDouble() - 32575.7807) < 1e-3);
    // Stays a string, because "<.001" is a bound and not a number.
    QCOMPARE(three.value(QStringLiteral("LMR_p")).toString(), QStringLiteral("<.001"));
    // No model has a SABIC, yet the key is there with null: value() gives undefined for a missing
    // key, for which isNull() is false.
    QVERIFY(three.value(QStringLiteral("SABIC")).isNull());
    QCOMPARE(three.value(QStringLiteral("source")).toString(), QStringLiteral("typed"));
    // An unreadable value is null, and the model's warnings say why.
    const QJsonObject broken = list[4].toObject();
    QVERIFY(broken.value(QStringLiteral("BIC")).isNull());
    QVERIFY(broken.value(QStringLiteral("tarnex")).isNull());
    QVERIFY(broken.value(QStringLiteral("warnings"))
                .toArray()[0]
                .toString()
                .contains(QStringLiteral("\u201c31x800\u201d is not a plain number")));
    QCOMPARE(broken.value(QStringLiteral("label")).toString(), QStringLiteral("bad \ufffd byte"));
    // Preferences are kept per sample size, with N as the key in text form, and under it one entry
    // per criterion.
    const QJsonObject preferred =
        root.value(QStringLiteral("preferred")).toObject().value(QStringLiteral("1377")).toObject();
    QCOMPARE(
        preferred.value(QStringLiteral("tarnex")).toObject().value(QStringLiteral("K")).toInt(), 1);
    QCOMPARE(preferred.value(QStringLiteral("BIC")).toObject().value(QStringLiteral("K")).toInt(),
             4);
    QVERIFY(!root.value(QStringLiteral("warnings")).toArray().isEmpty());
}

void TestReport::methodsParagraph()
{
    const std::vector<Candidate> models = example();
    const QString paragraph = text(methodsText(models, compare(models), "Tarnex 1.1"));
    // The two specifications are parted by a semicolon because a label may hold a comma itself, as
    // "equal, free means" does.
    for (const char* part :
         {"BIC + 2(1 \u2212 E)\u00b7N\u00b7ln K", "computed with Tarnex 1.1.",
          "For N = 1377, we compared four models with "
          "K = 1 to 4 classes in two specifications (equal; equal, free means).",
          "Tarnex preferred K = 1 (equal; Tarnex = 32374.0); the BIC preferred K = 4 (equal, free "
          "means).",
          "References", "Biernacki, C., Celeux, G., & Govaert, G. (2000)", "Baudry, J.-P. (2015)",
          "Masyn, K. E. (2013)", "McLachlan, G. J., & Peel, D. (2000)",
          "The Tarnex authors (2026). Tarnex 1.1 [Computer software]."})
        QVERIFY2(paragraph.contains(QString::fromUtf8(part)), qPrintable(paragraph));
    // Only the works it cites, and no caveat that does not apply.
    QVERIFY(!paragraph.contains(QStringLiteral("Bouveyron")));
    QVERIFY(!paragraph.contains(QStringLiteral("Nylund")));
    QVERIFY(!paragraph.contains(QStringLiteral("rounded")));
    // Two parentheses in a row would mean that details were strung together, such as a label after
    // a K that already has its range in brackets.
    QVERIFY(!paragraph.contains(QStringLiteral(") (")));

    // A preferred K at the edge of the range, and a model left out, are said.
    std::vector<Candidate> edge{model("", "2", "32062", ".747"), model("", "3", "31892", ".774"),
                                model("", "4", "31500", ".9"), model("", "5", "31000", "13")};
    // Entropy 13 puts K = 5 out of the comparison. Of the rest, K = 4 has the lowest Tarnex, 31500
    // + 2 · 0.1 · 1377 · ln 4 = 31881.8, so it is the largest K compared although a larger one was
    // typed.
    const QString widen = text(methodsText(edge, compare(edge), "Tarnex 1.1"));
    QVERIFY2(widen.contains(QStringLiteral("The preferred K is the largest fitted, so a model "
                                           "with more classes might be preferred still")),
             qPrintable(widen));
    QVERIFY(widen.contains(QStringLiteral("Nylund, K. L., Asparouhov, T., & Muth\u00e9n")));
    QVERIFY(widen.contains(QStringLiteral("One reported model was not compared, since the "
                                          "entropy 13 lies outside 0 to 1.")));
    // Four were typed; the one left out is not counted.
    QVERIFY(widen.contains(QStringLiteral("we compared three models")));

    // One model alone is reported, with no preference claimed.
    const std::vector<Candidate> one{model("", "2", "32062", ".747")};
    const QString alone = text(methodsText(one, compare(one), "Tarnex 1.1"));
    QVERIFY2(alone.contains(QStringLiteral("For N = 1377, we compared one model with K = 2 "
                                           "classes. Criteria built")),
             qPrintable(alone));
    QVERIFY(!alone.contains(QStringLiteral("preferred")));

    // Two models within each other's rounding: the caveat, with both bands.
    const std::vector<Candidate> close{model("", "2", "32062", ".75"),
                                       model("", "3", "31880", ".78")};
    // Tarnex is 32539.2 for K = 2 and 32545.6 for K = 3, only 6.4 apart, which is less than either
    // band.
    const QString caveat = text(methodsText(close, compare(close), "Tarnex 1.1"));
    QVERIFY2(caveat.contains(QStringLiteral("depends on the rounding of the reported values")),
             qPrintable(caveat));
    // A band adds half a unit of the last printed digit of the BIC to the effect of the same in
    // the entropy. For K = 2 that is 0.5 + 2 · 0.005 · 1377 · ln 2 = 10.0, for K = 3 it is 0.5 +
    // 15.1 = 15.6.
    QVERIFY(caveat.contains(QStringLiteral("\u00b110.0 for K = 2, \u00b115.6 for K = 3")));
    // An empty table is valid input and gives a sentence, not an empty text.
    QVERIFY(
        text(methodsText({}, compare({}), "Tarnex 1.1")).startsWith(QStringLiteral("No model")));
}

void TestReport::csvForScripts()
{
    const std::vector<Candidate> models = example();
    const Comparison comparison = compare(models);
    // A plain split at commas is enough for the rows used below, whose labels hold none. It would
    // break the K = 4 row, where "equal, free means" is one quoted field.
    const QStringList lines = text(report(models, comparison, ReportFormat::csv)).split('\n');
    const QStringList header = lines[0].split(',');
    const QStringList k3 = lines[3].split(',');
    // Finds a cell by its header, so the order of columns may change. A name that is not there
    // gives index -1, for which value() returns an empty string, and the comparison then fails
    // without a crash.
    const auto cell = [&](const QStringList& row, const char* name) {
        return row.value(int(header.indexOf(QString::fromUtf8(name))));
    };
    // Full precision, the band and the rank as numbers, Preferred as true or false.
    QCOMPARE(cell(k3, "Tarnex").toDouble(), *comparison.rows[2].tarnex);
    QCOMPARE(cell(k3, "\u00b1 rounding").toDouble(), *comparison.rows[2].roundingBand);
    QCOMPARE(cell(k3, "Rank"), QStringLiteral("3"));
    QCOMPARE(cell(k3, "BIC weight").toDouble(), *comparison.rows[2].bicWeight);
    QCOMPARE(cell(k3, "Preferred"), QStringLiteral("false"));
    QCOMPARE(cell(lines[1].split(','), "Preferred"), QStringLiteral("true"));
    QCOMPARE(cell(k3, "BIC"), QStringLiteral("31892")); // typed values as they were read
    // The paper's formats keep the printed figures.
    QVERIFY(report(models, comparison, ReportFormat::markdown).find("\u00b12.0") !=
            std::string::npos);
}

void TestReport::nothingRunsInSpreadsheetsOrPages()
{
    std::vector<Candidate> models = example();
    // Spreadsheets take a cell that starts with =, +, - or @ as a formula. The labels and the note
    // below cover all four.
    models[0].label = "=HYPERLINK(\"http://x\")";
    models[1].label = "+cmd|calc";
    models[2].label = "@SUM(1)";
    models[3].label = "<script>alert(1)</script>";
    models[3].notes = "-2LL reported";
    models[3].ll = "-15743.2"; // a number: never touched
    const Comparison comparison = compare(models);
    for (const ReportFormat format : {ReportFormat::csv, ReportFormat::tsv}) {
        const std::string out = report(models, comparison, format);
        // The apostrophe in front makes a spreadsheet keep the cell as text.
        QVERIFY(out.find("'=HYPERLINK") != std::string::npos);
        QVERIFY(out.find("'+cmd|calc") != std::string::npos);
        QVERIFY(out.find("'@SUM(1)") != std::string::npos);
        QVERIFY(out.find("'-2LL reported") != std::string::npos);
        // The minus sign alone must not decide: the note starting with -2LL gets the apostrophe,
        // while the log-likelihood, a number, has to stay one for scripts.
        QVERIFY(out.find("'-15743.2") == std::string::npos);
        QVERIFY(out.find("-15743.2") != std::string::npos);
    }
    const std::string markdown = report(models, comparison, ReportFormat::markdown);
    QVERIFY(markdown.find("<script>") == std::string::npos);
    QVERIFY(markdown.find("&lt;script&gt;alert(1)&lt;/script&gt;") != std::string::npos);
    QVERIFY(markdown.find("&lt;.001") != std::string::npos);
    // And it still reads back as the same table.
    const TableReading back = readFitTable(markdown);
    // The reader has to undo the entities again, so the script label and "<.001" come back as
    // typed.
    QCOMPARE(back.rows.size(), std::size_t(4));
    QCOMPARE(back.rows[3].label, models[3].label);
    QCOMPARE(back.rows[2].lmrP, std::string("<.001"));
}

void TestReport::leftOutColumnsInJson()
{
    const std::vector<Candidate> models = example();
    // The last argument lists columns that did not make it into the table. Its second and third
    // fields come out as "column" and "why".
    const std::string json =
        report(models, compare(models), ReportFormat::json,
               {{"fits.csv", "covariance_type", "not a quantity Tarnex knows"}});
    const QJsonArray leftOut = QJsonDocument::fromJson(bytesOf(json))
                                   .object()
                                   .value(QStringLiteral("columns_left_out"))
                                   .toArray();
    QCOMPARE(leftOut.size(), 1);
    QCOMPARE(leftOut[0].toObject().value(QStringLiteral("column")).toString(),
             QStringLiteral("covariance_type"));
    QCOMPARE(leftOut[0].toObject().value(QStringLiteral("why")).toString(),
             QStringLiteral("not a quantity Tarnex knows"));
}

// The worked example as published: K = 1 to 4, no class sizes, no tests;
// then a class too small, a likelihood not replicated, and no K = 1.
void TestReport::reportCheckNamesWhatToAdd()
{
    std::vector<Candidate> models;
    // The first tuple names the type and the braced rows after it are converted to it; the string
    // literals become const char*.
    for (const auto& [k, bic, entropy] : {std::tuple{"1", "32374", "1.00"},
                                          {"2", "32062", ".747"},
                                          {"3", "31892", ".774"},
                                          {"4", "31832", ".794"}}) {
        Candidate c;
        c.n = "1377";
        c.k = k;
        c.bic = bic;
        c.entropy = entropy;
        models.push_back(c);
    }
    // Compares the table afresh on each call, so the changes made below between two calls take
    // effect.
    const auto check = [](const std::vector<Candidate>& table) {
        return reportCheck(table, compare(table));
    };
    // Tarnex prefers K = 1 here, which needs no test against fewer classes.
    std::vector<std::string> lines = check(models);
    // K = 1 is not named, as a single class has no smaller one to report.
    QCOMPARE(lines.size(), std::size_t(1));
    QCOMPARE(lines[0], std::string("No class sizes for K = 2, K = 3 and K = 4: add the smallest "
                                   "class, or the posterior probabilities."));

    // 0.2 of 1377 is 275 cases, above both limits, so the models that keep this value raise no
    // line.
    for (Candidate& c : models)
        c.smallestClass = "0.2";
    models[2].smallestClass = "0.03"; // 41 of 1377
    // Given to K = 3, which is not the preferred model, so the line about missing tests for K = 2
    // must still appear.
    models[2].lmrP = "<.001";
    models[3].source = "c4.out; the best log-likelihood was not replicated";
    // Comes after the changes by index above, since erasing moves every model down by one. Without
    // K = 1 the lowest Tarnex is 32545.0, at K = 2.
    models.erase(models.begin());
    lines = check(models); // now Tarnex prefers K = 2
    QCOMPARE(lines.size(), std::size_t(4));
    QCOMPARE(lines[0].substr(0, 19), std::string("No one-class model:"));
    QCOMPARE(lines[1], std::string("No LMR or BLRT for the preferred model, K = 2: add the tests' "
                                   "p-values."));
    QCOMPARE(lines[2], std::string("The best log-likelihood was not replicated for K = 4: "
                                   "estimate again with more random starts."));
    // 0.03 is below 5 %, and 41 cases are below 50.
    QCOMPARE(lines[3], std::string("A class below 5 % or 50 cases in K = 3: say whether it is "
                                   "substantive or spurious."));

    // Twelve models are named; more are counted, so a line stays a line.
    for (const auto& [ks, named] :
         {std::pair{12, std::string("K = 2, K = 3, K = 4, K = 5, K = 6, K = 7, K = 8, K = 9, "
                                    "K = 10, K = 11, K = 12 and K = 13")},
          std::pair{250, std::string("K = 2, K = 3, K = 4, K = 5, K = 6, K = 7, K = 8, K = 9, "
                                     "K = 10, K = 11 and 240 more")}}) {
        std::vector<Candidate> many;
        // Runs to ks + 1 because K = 1 needs no class sizes, which leaves ks models to name. With
        // 250 of them, K = 2 to K = 11 are named and 250 - 10 = 240 counted.
        for (int k = 1; k <= ks + 1; ++k) {
            Candidate c;
            c.n = "1377";
            c.k = std::to_string(k);
            c.bic = std::to_string(32000 + k);
            c.entropy = ".8";
            many.push_back(c);
        }
        // Tarnex prefers K = 1 in this table, with the lowest BIC and no penalty, so no test is
        // asked for. The class sizes are expected in the last line.
        QCOMPARE(check(many).back(), "No class sizes for " + named +
                                         ": add the smallest class, or the posterior "
                                         "probabilities.");
    }
}

// What the grid shows, the same in the window and the page: the typed inputs
// and the decision always, an optional column where a model has it or the user
// shows it, a criterion on request only when asked for.
void TestReport::gridColumnsFollowTheRuleAndTheUser()
{
    using C = ModelColumn;
    std::vector<Candidate> table(2);
    table[0].n = table[1].n = "500";
    table[0].k = "1";
    table[1].k = "2";
    table[0].bic = "4000";
    table[1].bic = "3900";
    table[1].entropy = ".8";
    table[1].ll = "-1900";
    table[0].notes = "first";
    // CAIC is asked for here, so that the checks below can show the grid dropping it when its own
    // list of requests is empty.
    const Comparison comparison = compare(table, {C::caic});
    const std::vector<ModelColumn> shown = shownColumns(table, comparison);
    const auto has = [](const std::vector<ModelColumn>& columns, ModelColumn column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    // The second argument holds the criteria asked for; a third, used below, holds what the user
    // chose to show or hide.
    const std::vector<ModelColumn> grid = gridColumns(shown, {C::caic});
    QVERIFY(!has(shown, C::label) && has(grid, C::label)); // typed there
    QVERIFY(has(grid, C::ll) && !has(grid, C::parameters));
    QVERIFY(has(grid, C::caic) && !has(gridColumns(shown, {}), C::caic));
    QVERIFY(!has(gridColumns(shown, {}, {{C::caic, true}}), C::caic)); // asked for, not chosen
    QCOMPARE(grid.back(), C::notes);
    const std::vector<ModelColumn> chosen =
        gridColumns(shown, {C::caic}, {{C::ll, false}, {C::parameters, true}, {C::bic, false}});
    // The user's choice hides ll and brings in parameters, which no model has. Hiding bic has no
    // effect, as it is one of the typed inputs.
    QVERIFY(!has(chosen, C::ll) && has(chosen, C::parameters) && has(chosen, C::bic));
}

// Numbers as numbers before empty or unreadable cells, texts whatever their
// case; rows that sort alike keep the table's order both ways.
void TestReport::rowsSortAsTheGridSortsThem()
{
    using C = ModelColumn;
    std::vector<Candidate> table(5);
    // Compared as text, "10000" would come before "9000". Rows 0 and 4 tie, row 1 is empty and row
    // 3 unreadable.
    const char* bics[] = {"9000", "", "10000", "x", "9000"};
    const char* labels[] = {"beta", "Alpha", "alpha", "", "Gamma"};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i].n = "500";
        table[i].k = std::to_string(i + 1);
        table[i].bic = bics[i];
        table[i].label = labels[i];
    }
    const Comparison comparison = compare(table);
    QCOMPARE(sortedRows(table, comparison, C::bic, true), (std::vector<std::size_t>{0, 4, 2, 1, 3}));
    // Not the ascending order reversed, which would end in 4, 0: the tied rows 0 and 4 keep the
    // table's order. Unreadable and empty cells now come first.
    QCOMPARE(sortedRows(table, comparison, C::bic, false), (std::vector<std::size_t>{3, 1, 2, 0, 4}));
    // The empty label sorts first, and "Alpha" and "alpha" tie and stay as rows 1 and 2. By
    // character code "Gamma" would come before "alpha".
    QCOMPARE(sortedRows(table, comparison, C::label, true), (std::vector<std::size_t>{3, 1, 2, 0, 4}));
    QCOMPARE(sortedRows(table, comparison, C::k, false), (std::vector<std::size_t>{4, 3, 2, 1, 0}));
}

// The plot as the page shows it and both surfaces save it: a well-formed SVG
// whose lines, rings and tooltips are those of the plot's data, names escaped,
// the legend naming eight lines and counting the rest.
void TestReport::plotPictureDrawsEveryPoint()
{
    std::vector<Candidate> table = example();
    // Four more labels besides the two of example() give more than eight lines, so the legend has
    // some to leave out. Each label holds characters that XML must escape.
    for (int label = 0; label < 4; ++label) {
        for (const char* k : {"1", "2", "3"}) {
            Candidate c = model("", k, "31900", ".8");
            c.label = "<b>&\"" + std::to_string(label);
            // Falls by 40 with each class and differs by one between labels: 31960 for label 0 at
            // K = 1, 31883 for label 3 at K = 3.
            c.bic = std::to_string(32000 - 40 * std::stoi(k) + label);
            table.push_back(c);
        }
    }
    const PlotData plot = plotData(compare(table), table);
    const PlotPicture picture = plotPicture(plot, 500);
    std::size_t points = 0;
    for (const PlotSeries& series : plot.series)
        points += series.points.size();
    QCOMPARE(picture.width, 500.0);
    QCOMPARE(picture.lines, plot.series.size());
    QVERIFY(picture.lines > 8);
    QCOMPARE(picture.named, std::size_t(8));
    // One tooltip spot per point, in the order of the series, so the first spot belongs to the
    // first point of the first series.
    QCOMPARE(picture.spots.size(), points);
    QCOMPARE(picture.spots.front().text, pointText(plot.series.front(), plot.series.front().points.front()));

    const std::string file = plotDocument(plot, 500);
    QXmlStreamReader xml(bytesOf(file));
    int polylines = 0, rings = 0, legendTexts = 0;
    QString description;
    while (!xml.atEnd()) {
        // readElementText below moves the reader to the end of its element, so an element is read
        // once and the loop goes on after it. A child element inside a text or desc would be an
        // error.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("polyline"))
            ++polylines;
        else if (xml.name() == QLatin1String("circle"))
            ++rings;
        else if (xml.name() == QLatin1String("desc"))
            description = xml.readElementText();
        else if (xml.name() == QLatin1String("text") &&
                 xml.readElementText().contains(QLatin1String("<b>&\"")))
            ++legendTexts;
    }
    // Has to follow the loop, because atEnd() is also true after an error: a name written
    // unescaped would stop the reading early.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Holds as long as axes and grid lines are drawn with other elements than polyline.
    QCOMPARE(polylines, int(plot.series.size()));
    // One ring per line, not one per point.
    QCOMPARE(rings, int(plot.series.size()));
    QVERIFY(legendTexts > 0);
    QCOMPARE(description, text(plotDescription(plot)));
    QVERIFY(description.contains(QLatin1String("smallest at K = ")));

    // Nothing to draw: no elements, and a description that says why.
    const PlotData empty = plotData(compare({}), {});
    QVERIFY(plotPicture(empty).content.empty());
    QCOMPARE(plotDescription(empty), std::string("No model with N, K and a BIC yet."));
}

// Makes a main without an application object. The .moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestReport)
#include "tst_report.moc"
