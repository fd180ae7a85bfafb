/*
 * Feeds fit tables as text to readFitTable and checks the TableReading that comes back: the
 * meaning given to the columns, the rows as Candidate strings, the conversions noted on a row, and
 * the problems with their line numbers. TableOptions carries the choices a user would make, such
 * as N, the decimal mark or the BIC scale. Some tests pass the rows on to compare, to show that
 * cleaned cells still work there. The test class holds no state, so its tests do not depend on one
 * another's order. Tests with many inputs take them from a _data slot of the same name.
 */
#include "comparison.h"
#include "fittable.h"
#include "number.h"
#include "stdtext.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

// Fit tables in the layouts researchers paste: spreadsheet, CSV, an R console;
// with the marks published tables carry.
namespace {

// The header names 8 columns but the data lines have 9 cells, because R prints a row number first.
// The line of types under the header is not a model either. There is no N column, so a reader has
// to get N from the options.
const char* const tibble = R"(# A tibble: 3 x 8
  Model Classes LogLik   AIC   BIC  SABIC Entropy BLRT_p
  <dbl>   <dbl>  <dbl> <dbl> <dbl>  <dbl>   <dbl>  <dbl>
1     1       2 -2210.  4447. 4500.  4465.   0.812   0.01
2     1       3 -2180.  4398. 4474.  4423.   0.790   0.01
3     1       4 -2171.  4390. 4490.  4423.   0.801   0.21
)";

// Takes the first column whose header matches exactly, case included. A header that is not found
// also gives Meaning::ignored, so a test expecting ignored passes for an absent column too unless
// it checks the column in another way.
Meaning meaningOf(const TableReading& r, const std::string& header)
{
    for (const ColumnReading& c : r.columns) {
        if (c.header == header)
            return c.meaning;
    }
    return Meaning::ignored;
}

} // namespace

// Qt Test runs the private slots, so a new test has to be declared here as well as defined. A slot
// ending in _data is not run as a test: it fills the table from which the slot without the suffix
// is run once per row. The types given to addColumn must match those in QFETCH.
class TestFitTable : public QObject
{
    Q_OBJECT

private slots:
    void rConsoleTable();
    void rPrintsOfRealFits_data();
    void rPrintsOfRealFits();
    void spreadsheetWithPaperMarks();
    void csvLayouts_data();
    void csvLayouts();
    void headerContradictedByValues();
    void entropyRSquared_data();
    void entropyRSquared();
    void missingColumnsNamed();
    void unreadableRowsReported();
    void mclustScale();
    void choicesOverHeaders();
    void countsAreWhole_data();
    void countsAreWhole();
    void noValue_data();
    void noValue();
    void rowNumbersAndTrailingDelimiters_data();
    void rowNumbersAndTrailingDelimiters();
    void notesOnlyAboveTheHeader();
    void packageHeaders();
    void mclustScaleFromEvidence();
    void summariesOfOutputsReadFromR();
    void bicFromLikelihoodOnRequest();
    void markdownReadsBack();
    void journalLayouts_data();
    void journalLayouts();
    void hostileText_data();
    void hostileText();
};

void TestFitTable::rConsoleTable()
{
    // The printed table has no N, and without this option "N" would be listed in r.missing. The
    // value is then copied to the rows, which is why rows[1].n is checked below.
    TableOptions options;
    options.n = "500";
    const TableReading r = readFitTable(tibble, options);
    QCOMPARE(r.delimiter, ' ');
    QCOMPARE(meaningOf(r, "Model"), ModelColumn::label); // a number of the model variant, not K
    QCOMPARE(meaningOf(r, "Classes"), ModelColumn::k);
    QCOMPARE(meaningOf(r, "LogLik"), ModelColumn::ll);
    QCOMPARE(meaningOf(r, "BLRT_p"), ModelColumn::blrtP);
    QVERIFY(r.missing.empty());
    QVERIFY(r.problems.empty());
    QCOMPARE(r.rows.size(), std::size_t(3));
    // Shows that the printed row number was set aside. The line reads "2 1 3 -2180. ...": taken
    // from its first cell, 2 would be the Model and K would come out as 1 instead of 3.
    QCOMPARE(r.rows[1].k, std::string("3"));
    QCOMPARE(r.rows[1].bic, std::string("4474.")); // as printed
    QCOMPARE(r.rows[1].ll, std::string("-2180."));
    QCOMPARE(r.rows[1].n, std::string("500"));
    QCOMPARE(r.rows[1].source, std::string("pasted"));
    // Passes the cells on with their trailing points, such as "4474.", which must still work as
    // numbers. The check asks for some preferred model without fixing which one.
    const Comparison c = compare(r.rows);
    QVERIFY(c.rows[1].preferred || c.rows[0].preferred || c.rows[2].preferred);
}

// Written by R from real fits (tests/fixtures/packages/mclust-prints.R).
void TestFitTable::rPrintsOfRealFits_data()
{
    // The columns are the file name, the number of models expected, and the label and BIC of the
    // first one. The BIC is text, so a change in its digits or sign fails the test.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("models");
    QTest::addColumn<QString>("firstLabel");
    QTest::addColumn<QString>("firstBic");
    // rbind's row names "VVV,2": set aside, since the table has a Model column.
    QTest::newRow("row names beside a label") << "mclust-rbind-print.txt" << 3 << "XXX" << "-2607.623";
    // The row names rise by ten, so they cannot be recognised as a running count 1, 2, 3. The
    // result must be the same as with the names "VVV,2" in the row above.
    QTest::newRow("row names 1, 11, 21") << "mclust-rbind-print-numbers.txt" << 3 << "XXX"
                                        << "-2607.623";
    // mclust's BIC matrix: one series per covariance model, negated from its scale.
    QTest::newRow("print(mclustBIC(x))") << "mclustbic-faithful-print.txt" << 56 << "EII"
                                         << "4024.721";
}

void TestFitTable::rPrintsOfRealFits()
{
    QFETCH(QString, fixture);
    QFETCH(int, models);
    QFETCH(QString, firstLabel);
    QFETCH(QString, firstBic);
    // The macro is joined to the path at compile time, so the build has to define TARNEX_FIXTURES
    // as a quoted string literal.
    QFile file(QStringLiteral(TARNEX_FIXTURES "/packages/") + fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TableOptions options;
    options.n = "272";
    const TableReading r = readFitTable(stdText(file.readAll()), options);
    // The conditional keeps problems[0] from being read when the list is empty, which is the
    // passing case. On failure it shows the first reason.
    QVERIFY2(r.problems.empty(), r.problems.empty() ? "" : r.problems[0].reason.c_str());
    QCOMPARE(r.rows.size(), std::size_t(models));
    QCOMPARE(QString::fromStdString(r.rows[0].label), firstLabel);
    QCOMPARE(QString::fromStdString(r.rows[0].bic), firstBic);
    // The three fixtures each start at one class. For the BIC matrix this also fixes the order in
    // which it is unrolled: the first entry is EII with K = 1.
    QCOMPARE(r.rows[0].k, std::string("1"));
    if (fixture.startsWith(QLatin1String("mclust-rbind")))
        QCOMPARE(r.rows[1].ll, std::string("-1130.264")); // log_likelihood is LL
    // Row names as the label where no column gives one.
    const TableReading named = readFitTable("  K   N  BIC  Entropy\nVVV,2 2 272 -2322.1 .9\n"
                                            "VVV,3 3 272 -2349.6 .8\n");
    QCOMPARE(named.rows.size(), std::size_t(2));
    QCOMPARE(named.rows[1].label, std::string("VVV,3"));
    // A label with a space makes a cell too many too, but is no row name: the
    // header is not indented, and the first words repeat. Refused, not shifted.
    const TableReading spaced = readFitTable("Label K N BIC Entropy\nequal var 2 272 2322.1 .9\n"
                                             "equal var 3 272 2349.6 .8\n");
    // The header has 5 names and the rows have 6 cells. Dropping the first cell as a row name
    // would fit, and would silently read the label as "var", so both rows must be reported
    // instead.
    QCOMPARE(spaced.rows.size(), std::size_t(0));
    QCOMPARE(spaced.problems.size(), std::size_t(2));
}

void TestFitTable::spreadsheetWithPaperMarks()
{
    // The escapes are UTF-8 bytes: an em dash and an en dash for empty cells, and U+2212 as a
    // minus sign. The literal is broken after \x92 because a hex escape takes in the hex digits
    // that follow, so "\x9231832" would be one escape.
    const std::string text = "Classes\tN\tBIC\tEntropy\tLMR p\n"
                             "1\t1,377\t32,374\t\xe2\x80\x94\t\xe2\x80\x93\n"
                             "2\t1,377\t**32,062**\t.747\t<.001\n"
                             "3\t1377\t31892a\t.774\t.012*\n"
                             "4\t1377\t\xe2\x88\x92"
                             "31832\t0,794\tNA\n";
    const TableReading r = readFitTable(text);
    QCOMPARE(r.delimiter, '\t');
    // "0,794" can only be a decimal comma, "1,377" in a count only thousands: the user says.
    QVERIFY(r.decimalMarkAmbiguous);
    QCOMPARE(r.decimalMarkReadings,
             std::string(
                 "the comma is a thousands separator in column \u201cN\u201d (\u201c1,377\u201d "
                 "is 1377) but a decimal comma in column \u201cEntropy\u201d (\u201c0,794\u201d is "
                 "0.794); a count is never a fraction"));
    // Read with the decimal comma, a count with a comma is refused, never read as 1.377.
    TableOptions comma;
    // One mark holds for the whole table. With the comma as decimal mark "0,794" is fine, but the
    // two rows with N "1,377" fall out, which leaves the two rows that have N as 1377.
    comma.decimalMark = DecimalMark::comma;
    const TableReading asComma = readFitTable(text, comma);
    QCOMPARE(asComma.rows.size(), std::size_t(2));
    // The message quotes the number as it was read, with the comma already turned into a point, so
    // the user sees the effect of the chosen mark.
    QCOMPARE(asComma.problems[0].reason,
             std::string("\u201c1.377\u201d in column \u201cN\u201d is not a whole number"));
    // Read again with the point, as the user would switch in the preview.
    TableOptions point;
    point.decimalMark = DecimalMark::point;
    const TableReading p = readFitTable(text, point);
    QCOMPARE(p.problems.size(), std::size_t(1)); // "0,794" is no number with a point
    QCOMPARE(p.problems[0].line, std::size_t(5));
    QCOMPARE(p.rows.size(), std::size_t(3));
    QCOMPARE(p.rows[0].n, std::string("1377"));
    QCOMPARE(p.rows[0].bic, std::string("32374"));
    QCOMPARE(p.rows[0].entropy, std::string()); // a dash: no value
    QCOMPARE(p.rows[0].lmrP, std::string());
    QCOMPARE(p.rows[1].bic, std::string("32062"));
    // The bound stays in the text. Reading it as .001 would turn "below .001" into an exact value.
    QCOMPARE(p.rows[1].lmrP, std::string("<.001"));
    QCOMPARE(p.rows[2].bic, std::string("31892"));
    // The significance star is removed, but the number keeps its printed form: no leading zero is
    // added.
    QCOMPARE(p.rows[2].lmrP, std::string(".012"));
    QCOMPARE(p.rows[1].source, std::string("pasted"));
    // A cleaned cell leaves a note with the text before and after. The search covers the whole
    // list because this row has other cells that were cleaned too, such as "1,377".
    QVERIFY(std::find(p.rows[1].conversions.begin(), p.rows[1].conversions.end(),
                      "\u201c**32,062**\u201d read as 32062") != p.rows[1].conversions.end());
    // The comparison takes the bound p-value and the cleaned numbers whole.
    const Comparison c = compare(p.rows);
    QVERIFY(c.rows[1].problems.empty());
    QCOMPARE(*c.rows[1].rank, 2); // K = 1 keeps its place, as in the worked example
    // K = 1 has neither an entropy nor an LMR p here, and its BIC of 32374 is the highest of the
    // three. It must still be preferred, so empty cells may not rule a model out.
    QVERIFY(c.rows[0].preferred);
}

void TestFitTable::csvLayouts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entropy");
    QTest::addColumn<bool>("ambiguous");
    QTest::newRow("comma CSV") << "K,N,BIC,Entropy\n2,1377,32062,.747\n"
                               << ".747" << false;
    QTest::newRow("quoted comma CSV") << "K,N,BIC,Entropy\n2,1377,\"32062\",\".747\"\n"
                                      << ".747" << false;
    // Here the semicolon separates cells, which leaves the comma free to be the decimal mark.
    // "0,747" is not ambiguous, since a thousands group does not follow a lone 0, and it comes out
    // with a point as "0.747".
    QTest::newRow("semicolon CSV, decimal comma") << "K;N;BIC;Entropy\n2;1377;32062;0,747\n"
                                                  << "0.747" << false;
    // "32,062" can be 32062 or 32.062. A BIC may be a fraction, so the column does not settle it,
    // and the entropy of 1 and the N of 1377 contain no comma that would.
    QTest::newRow("semicolon CSV, a comma that could be either")
        << "K;N;BIC;Entropy\n2;1377;32,062;1\n"
        << "1" << true;
}

void TestFitTable::csvLayouts()
{
    QFETCH(QString, text);
    QFETCH(QString, entropy);
    QFETCH(bool, ambiguous);
    const TableReading r = readFitTable(stdText(text));
    // The ambiguous layout has to give its row too: the flag warns about the reading but does not
    // withhold it.
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.rows[0].entropy, stdText(entropy));
    QCOMPARE(r.rows[0].n, std::string("1377"));
    QCOMPARE(r.decimalMarkAmbiguous, ambiguous);
}

void TestFitTable::headerContradictedByValues()
{
    // The values 1 and 2 cannot be sample sizes beside such BICs, and no other column gives K, so
    // the column headed N is taken as K. The first row ends in a tab, which keeps its empty
    // entropy cell in place.
    const TableReading r = readFitTable("N\tBIC\tEntropy\n1\t32374\t\n2\t32062\t.747\n");
    QCOMPARE(meaningOf(r, "N"), ModelColumn::k);
    QVERIFY(r.columns[0].why.find("numbers of classes") != std::string::npos);
    // A column serves one meaning. Once it is taken for K it no longer supplies N, and the user
    // has to be told that N is absent.
    QCOMPARE(r.missing, std::vector<std::string>{"N"});
    QCOMPARE(r.rows[1].k, std::string("2"));
}

void TestFitTable::entropyRSquared_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entropy"); // of the row with K = 3, or the problem
    // The expected values follow from relative entropy = 1 - (1 - R²) H / ln K, where H = -sum of
    // s ln s over the shares s. For 0.5, 0.3 and 0.2, H is 1.0297 and ln 3 is 1.0986, so 1 - 0.3 x
    // 0.9372 = 0.719.
    const QString header = QStringLiteral("Classes\tN\tBIC\tEntropy R\u00b2\tClass proportions\n");
    QTest::newRow("shares") << header + "3\t900\t8000\t0.700\t0.5/0.3/0.2\n"
                            << "0.719";
    // The same shares as percentages, with another separator. The result has as many decimals as
    // the input: 0.700 gives 0.719, while 0.70 gives 0.72.
    QTest::newRow("percent, spaced") << header + "3\t900\t8000\t0.70\t50 | 30 | 20\n"
                                     << "0.72";
    QTest::newRow("decimal comma") << QStringLiteral("Classes;N;BIC;Entropy R2;Class proportions\n"
                                                     "3;900;8000;0,700;0,5/0,3/0,2\n")
                                   << "0.719";
    // With one class ln K is 0 and the conversion would divide by it. The entropy stays empty, and
    // the row is read without a problem.
    QTest::newRow("one class needs none") << header + "1\t900\t8000\t1\t1\n"
                                          << "";
    // The shares add up to 1.1. They are not rescaled to fit, because the entropy would then rest
    // on proportions the table does not give.
    QTest::newRow("shares that do not sum to one") << header + "3\t900\t8000\t0.700\t0.5/0.3/0.3\n"
                                                   << "are not 3 shares summing to 1";
    QTest::newRow("too few shares") << header + "3\t900\t8000\t0.700\t0.5/0.5\n"
                                    << "are not 3 shares";
    QTest::newRow("an unreadable share") << header + "3\t900\t8000\t0.700\t0.5/0.3/x\n"
                                         << "are not 3 shares";
}

// Converted only with the class proportions, each conversion named, never guessed.
void TestFitTable::entropyRSquared()
{
    QFETCH(QString, text);
    QFETCH(QString, entropy);
    const TableReading r = readFitTable(stdText(text));
    // This holds for the refused rows as well: missing is about columns, and an entropy R² column
    // with class proportions counts as a source of entropy even if a row's shares cannot be used.
    QVERIFY(r.missing.empty());
    // The entropy column of the test data also carries expected problems. They are told apart by
    // their first words, so a new failing row has to begin with "are not".
    if (entropy.startsWith(QLatin1String("are not"))) {
        QCOMPARE(r.rows.size(), std::size_t(0));
        QVERIFY2(QString::fromStdString(r.problems.at(0).reason).contains(entropy),
                 r.problems[0].reason.c_str());
        return;
    }
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(r.rows[0].entropy), entropy);
    // A converted entropy must be accompanied by a note, and the one-class row, where nothing was
    // converted, must have none.
    QCOMPARE(r.rows[0].conversions.empty(), entropy.isEmpty());
}

void TestFitTable::missingColumnsNamed()
{
    const TableReading r = readFitTable("Classes\tAIC\tEntropy R2\tdf\n2\t4447\t0.6\t12\n");
    QCOMPARE(r.missing, (std::vector<std::string>{"BIC", "entropy", "N"}));
    // Without class proportions the R² cannot be converted, so it does not count as entropy. The
    // check of columns[2].why below makes sure that the column was found, which meaningOf alone
    // cannot show.
    QCOMPARE(meaningOf(r, "Entropy R2"), Meaning::ignored);
    QVERIFY(r.columns[2].why.find("not relative entropy") != std::string::npos);
    // df is not taken for the number of parameters on its own. The user settles it through
    // TableOptions::meaningOf, as choicesOverHeaders does.
    QVERIFY(r.columns[3].why.find("say which") != std::string::npos);
    // A text without a header still gives a reading that names what is needed, so a caller can
    // show it for an empty paste.
    QVERIFY(readFitTable("").missing.size() == 3);
}

void TestFitTable::unreadableRowsReported()
{
    const TableReading r = readFitTable("K\tN\tBIC\tEntropy\n2\t1377\t32062\t.747\n3\t1377\t"
                                        "31x892\t.774\n4\t1377\n5\t1377\t<31000\t.8\n"
                                        "1e30\t1377\t31000\t.8\n6\t1e19\t31000\t.8\n");
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.problems.size(), std::size_t(5)); // only a p-value may be a bound
    QCOMPARE(
        r.problems[3].reason,
        std::string("\u201c1e30\u201d in column \u201cK\u201d is too large to be counted exactly"));
    QVERIFY(r.problems[4].reason.find("1e19") != std::string::npos);
    QCOMPARE(r.problems[2].line, std::size_t(5));
    QCOMPARE(r.problems[0].line, std::size_t(3));
    QVERIFY(r.problems[0].reason.find("31x892") != std::string::npos);
    QCOMPARE(r.problems[1].line, std::size_t(4));
}

void TestFitTable::mclustScale()
{
    TableOptions options;
    options.bicScale = BicScale::mclust;
    const TableReading r =
        readFitTable("G\tN\tBIC\tEntropy\n2\t500\t-4500.2\t.8\n3\t500\t4474\t.8\n", options);
    // The sign is turned whatever it was: -4500.2 becomes 4500.2 and 4474 becomes -4474. The scale
    // applies to the whole column, so a mixed column is not evened out by making its values
    // positive.
    QCOMPARE(r.rows[0].bic, std::string("4500.2"));
    QCOMPARE(r.rows[1].bic, std::string("-4474"));
    QVERIFY(r.rows[0].conversions.back().find("mclust") != std::string::npos);
}

void TestFitTable::choicesOverHeaders()
{
    TableOptions options;
    // Choices are keyed by the header as it is written and win over what the header would mean.
    // Without them Classes would be taken for K, and the row would give 9 instead of 2.
    options.meaningOf["df"] = ModelColumn::parameters;
    options.meaningOf["Classes"] = Meaning::ignored;
    options.meaningOf["nk"] = ModelColumn::k;
    const TableReading r =
        readFitTable("nk\tClasses\tN\tBIC\tEntropy\tdf\n2\t9\t500\t4500\t.8\t12\n", options);
    QCOMPARE(r.rows[0].k, std::string("2"));
    QCOMPARE(r.rows[0].parameters, std::string("12"));
    // A column without a header (a journal table's corner cell) is chosen by its place.
    TableOptions byPlace;
    byPlace.n = "500";
    byPlace.meaningOf["#1"] = ModelColumn::k;
    const TableReading corner = readFitTable(" \tBIC\tEntropy\n2\t4500\t.8\n3\t4400\t.7\n", byPlace);
    QCOMPARE(corner.rows.size(), std::size_t(2));
    QCOMPARE(corner.rows[1].k, std::string("3"));
    // A column with a blank header is addressed by its place, counted from 1, and a named one by
    // its header. The key returned here is the one to put in TableOptions::meaningOf.
    QCOMPARE(choiceKey(corner.columns[0]), std::string("#1"));
    QCOMPARE(choiceKey(corner.columns[1]), std::string("BIC"));
    // Names are matched without regard to case. An unknown name gives an empty optional, not
    // Meaning::ignored, so it can be told apart from a choice to ignore the column.
    QCOMPARE(meaningFromName("bic"), std::optional<Meaning>(ModelColumn::bic));
    QCOMPARE(meaningFromName("LMR P"), std::optional<Meaning>(ModelColumn::lmrP));
    QCOMPARE(meaningFromName("-2ll"), std::optional<Meaning>(Meaning::minus2ll));
    QVERIFY(!meaningFromName("volume"));
}

void TestFitTable::countsAreWhole_data()
{
    QTest::addColumn<QString>("k");
    QTest::addColumn<QString>("n");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::newRow("whole") << "4"
                           << "1377"
                           << "";
    // Whether a count is whole depends on its value and not its spelling: 1.377e3 is 1377.
    QTest::newRow("whole, written with a point") << "4.0"
                                                 << "1.377e3"
                                                 << "";
    QTest::newRow("K not whole") << "2.9"
                                 << "1377"
                                 << "\u201c2.9\u201d in column \u201cK\u201d is not a whole number";
    QTest::newRow("N not whole")
        << "4"
        << "1377.9"
        << "\u201c1377.9\u201d in column \u201cN\u201d is not a whole number";
    QTest::newRow("K zero")
        << "0"
        << "1377"
        << "\u201c0\u201d in column \u201cK\u201d is not a count: it is below 1";
    // The cell has U+2212 as its minus and the message has a plain hyphen, because the reason
    // quotes the cleaned number.
    QTest::newRow("N negative")
        << "4"
        << "\u22121377"
        << "\u201c-1377\u201d in column \u201cN\u201d is not a count: it is below 1";
    // 2^53 is 9007199254740992. Above it a double can no longer hold odd integers, so this N would
    // be changed without notice if it were read as one.
    QTest::newRow("N beyond 2^53") << "4"
                                   << "12345678901234567"
                                   << "\u201c12345678901234567\u201d in column \u201cN\u201d is "
                                      "too large to be counted exactly";
}

void TestFitTable::countsAreWhole()
{
    QFETCH(QString, k);
    QFETCH(QString, n);
    QFETCH(QString, problem);
    const TableReading r = readFitTable(
        stdText(QStringLiteral("K\tN\tBIC\tEntropy\n%1\t%2\t31832\t.794\n").arg(k, n)));
    if (problem.isEmpty()) {
        QCOMPARE(r.rows.size(), std::size_t(1));
        QVERIFY(r.problems.empty());
        return;
    }
    // One bad count refuses the whole row, even though its BIC and entropy are readable: a model
    // without a sound K and N cannot be compared.
    QVERIFY(r.rows.empty());
    QCOMPARE(QString::fromStdString(r.problems.at(0).reason), problem);
}

void TestFitTable::noValue_data()
{
    QTest::addColumn<QString>("entropy");
    // Each word is both the tag of its row and the cell to be read. "<NA>" begins like a bound
    // such as "<.001" and "-" like a negative number, yet both must mean that there is no value.
    for (const char* word : {"NaN", "nan", "NA", "<NA>", "N.A.", "n.a.", "n/a", "\u2014", "-", ""})
        QTest::newRow(word) << QString::fromUtf8(word);
}

// R's 0/0 for a one-class entropy and pandas' missing values mean no value.
void TestFitTable::noValue()
{
    QFETCH(QString, entropy);
    // The second row has a real entropy, so the column holds numbers as well. What is tested is
    // one absent cell, not an empty column.
    const TableReading r =
        readFitTable(stdText(QStringLiteral("K,N,BIC,Entropy\n1,1377,32374,%1\n2,1377,32062,0.747\n")
                                 .arg(entropy)));
    QVERIFY(r.problems.empty());
    QCOMPARE(r.rows.size(), std::size_t(2));
    QCOMPARE(r.rows[0].entropy, std::string());
    const Comparison c = compare(r.rows);
    // A one-class model has no entropy to give, and that may not keep it from being preferred.
    QVERIFY(c.rows[0].preferred);
}

void TestFitTable::rowNumbersAndTrailingDelimiters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("problems");
    // The closing comma makes a fifth, empty cell. It has to be dropped at the end of the row:
    // dropping the first cell instead would move K into N.
    QTest::newRow("rows end in a comma")
        << "N,K,BIC,Entropy\n1377,2,32062,0.747,\n1377,3,31892,0.774,\n"
        << 0;
    QTest::newRow("R's row numbers")
        << "N K BIC Entropy\n1 1377 2 32062 0.747\n2 1377 3 31892 0.774\n"
        << 0;
    // Counts from 0 where R counts from 1. Either start is accepted under a header that is not
    // indented, since the numbers rise by one from row to row.
    QTest::newRow("pandas' index")
        << "N K BIC Entropy\n0 1377 2 32062 0.747\n1 1377 3 31892 0.774\n"
        << 0;
    // R's row names can be anything: set aside, or the label.
    QTest::newRow("row names out of order")
        << "  N K BIC Entropy\n5 1377 2 32062 0.747\n9 1377 3 31892 0.774\n"
        << 0;
    // Without the indent and without a running count, nothing shows that 5 and 9 are row names and
    // not data. Both rows are refused, where the same numbers under an indented header are read.
    QTest::newRow("numbers out of order, the header not indented")
        << "N K BIC Entropy\n5 1377 2 32062 0.747\n9 1377 3 31892 0.774\n"
        << 2;
}

void TestFitTable::rowNumbersAndTrailingDelimiters()
{
    QFETCH(QString, text);
    QFETCH(int, problems);
    const TableReading r = readFitTable(stdText(text));
    QCOMPARE(int(r.problems.size()), problems);
    if (problems)
        return;
    QCOMPARE(r.rows.size(), std::size_t(2));
    // These two values would show a shift: if the row name were kept, N would be the row name and
    // K would be 1377.
    QCOMPARE(r.rows[0].n, std::string("1377"));
    QCOMPARE(r.rows[0].k, std::string("2"));
    QCOMPARE(r.rows[1].entropy, std::string("0.774"));
}

void TestFitTable::notesOnlyAboveTheHeader()
{
    // Three lines begin with "#" and are treated differently. The one above the header is a note,
    // the one below it with a full set of cells is a model whose label begins with "#", and the
    // last is a footer and not a broken row.
    const TableReading r = readFitTable("# fits of 2026-12-01\nModel\tK\tN\tBIC\tEntropy\n"
                                        "# final model\t3\t1377\t31892\t.774\n"
                                        "# \u2139 2 more variables: AIC <dbl>, SABIC <dbl>\n");
    QVERIFY(r.problems.empty());
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.rows[0].label, std::string("# final model"));
    // tibble's footer ends the table, the lines it wraps onto too; the columns
    // it lists are not in the print, and are said to be missing.
    const TableReading tibble = readFitTable(
        "# A tibble: 2 x 3\n  Classes     N    BIC\n    <int> <int>  <dbl>\n1       2  1377 32062\n"
        "2       3  1377 31892\n# \u2139 9 more variables: Entropy <dbl>, LL <dbl>,\n"
        "#   prob_min <dbl>, prob_max <dbl>\n");
    // The local reading hides the text constant of the same name in this function.
    QVERIFY(tibble.problems.empty());
    QCOMPARE(tibble.rows.size(), std::size_t(2));
    QCOMPARE(tibble.rows[1].bic, std::string("31892"));
    QCOMPARE(tibble.missing, std::vector<std::string>{"entropy"});
}

void TestFitTable::packageHeaders()
{
    const TableReading r = readFitTable("n_components\tn_parameters\tbic\tEntropy\tN\tcovariance_"
                                        "type\n2\t11\t900\t.8\t300\tfull\n");
    QCOMPARE(meaningOf(r, "n_components"), ModelColumn::k);
    QCOMPARE(meaningOf(r, "n_parameters"), ModelColumn::parameters);
    // A small table is built for each header, so its meaning comes from the name alone. "#par"
    // also stands on the first line, where a "#" can begin a note, and must still be read as a
    // header.
    for (const char* header :
         {"npar", "Npar", "npm", "Parameters", "#par", "Free parameters", "Par."})
        QCOMPARE(meaningOf(readFitTable(std::string(header) + "\tBIC\n1\t2\n"), header),
                 ModelColumn::parameters);
    // r is still the first table, and its last column is covariance_type. An unknown header is
    // ignored with a reason, not reported as a problem.
    QCOMPARE(r.columns.back().why, std::string("not a quantity Tarnex knows"));
    // The series by the names MplusAutomation-derived tables give it; a series
    // column of numbers (tidyLPA's Model, mclust's parameterisations) names it.
    for (const char* header : {"Spec", "Spec.", "Specs", "Parameterization", "Covariance", "Structure"})
        QCOMPARE(meaningOf(readFitTable(std::string(header) + "\tK\tN\tBIC\n A\t1\t9\t2\n"), header),
                 ModelColumn::label);
    const TableReading series =
        readFitTable("Model\tClasses\tN\tBIC\n1\t2\t150\t900\n6\t2\t150\t890\n");
    // A bare number would be a poor label, so the header is put before it. Both rows have K = 2,
    // and the labels "Model 1" and "Model 6" are what tells them apart.
    QCOMPARE(series.rows.at(0).label, std::string("Model 1"));
    QCOMPARE(series.rows.at(1).label, std::string("Model 6"));
    QCOMPARE(series.rows.at(1).k, std::string("2"));
    // K by the names depmixS4, tidyLPA and papers give it.
    for (const char* header : {"Latent classes", "n_states", "nstates", "n_profiles"})
        QCOMPARE(meaningOf(readFitTable(std::string(header) + "\tBIC\n1\t2\n"), header),
                 ModelColumn::k);
    // The data a model was fitted to, by the names tables give it; taken as typed.
    for (const char* header : {"Data set", "Dataset", "data", "Sample", "Replication", "Rep"}) {
        const TableReading d =
            readFitTable(std::string(header) + "\tK\tN\tBIC\tEntropy\n rep 01 \t2\t300\t900\t.8\n");
        QCOMPARE(meaningOf(d, header), ModelColumn::dataSet);
        // The outer spaces are trimmed, but the inner space and the leading zero stay: a name of a
        // data set is not treated as a number.
        QCOMPARE(d.rows.at(0).dataSet, std::string("rep 01"));
    }
}

void TestFitTable::mclustScaleFromEvidence()
{
    // mclust's 2 LL - p ln N: for N = 150, p = 11 and 17, LL = -843.2 and -795.8.
    const std::string table = "G\tN\tLL\tnpar\tBIC\tEntropy\n"
                              "2\t150\t-843.2\t11\t-1741.52\t0.95\n"
                              "3\t150\t-795.8\t17\t-1676.78\t0.93\n";
    TableReading r = readFitTable(table);
    // Found without an option being set. ln 150 is 5.0106, so 2 x -843.2 - 11 x 5.0106 = -1741.52,
    // which is the printed BIC. On the usual scale the same fit would have +1741.52.
    QCOMPARE(r.bicScale, BicScale::mclust);
    QVERIFY(r.bicScaleEvidence.find("mclust") != std::string::npos);
    QCOMPARE(r.rows[0].bic, std::string("1741.52"));
    // The user may insist, and without LL nothing is taken on a guess.
    TableOptions usual;
    usual.bicScale = BicScale::usual;
    // An explicit scale wins over the evidence, so the BIC keeps its printed sign although LL and
    // npar speak against it.
    QCOMPARE(readFitTable(table, usual).rows[0].bic, std::string("-1741.52"));
    r = readFitTable("G\tN\tBIC\tEntropy\n2\t150\t-1741.52\t0.95\n");
    QCOMPARE(r.bicScale, BicScale::usual);
    // Only the number's sign changes.
    TableOptions mclust;
    mclust.bicScale = BicScale::mclust;
    r = readFitTable("G\tN\tBIC\tEntropy\n2\t150\t+1234.5\t0.95\n", mclust);
    // The plus has to be replaced. Putting a minus before the text would give "-+1234.5", which is
    // not a number.
    QCOMPARE(r.rows[0].bic, std::string("-1234.5"));
}

void TestFitTable::summariesOfOutputsReadFromR()
{
    // The summaries an R reader of Mplus outputs gives, one row per output:
    // the title names the model and gives K.
    const TableReading r = readFitTable(
        "Title\tLL\tParameters\tAIC\tBIC\taBIC\tEntropy\tObservations\tT11_LMR_PValue\tBLRT_PValue\n"
        "LPA with 1 class\t-1200.5\t8\t2417\t2450.7\t2425.3\tNA\t500\tNA\tNA\n"
        "LPA with 2 classes\t-1100.2\t13\t2226.4\t2281.2\t2240\t0.81\t500\t0.001\t0\n");
    QVERIFY(r.missing.empty());
    // No column gives K here. It is taken from titles such as "LPA with 2 classes", and the flag
    // tells the user so.
    QVERIFY(r.kFromLabels);
    QCOMPARE(r.rows.size(), std::size_t(2));
    QCOMPARE(r.rows[1].k, std::string("2"));
    QCOMPARE(r.rows[1].n, std::string("500"));
    QCOMPARE(r.rows[1].label, std::string("LPA")); // the series, without its K
    QCOMPARE(r.rows[1].lmrP, std::string("0.001"));
    // A p-value of 0 is a value and stays, unlike the NA in the row above it.
    QCOMPARE(r.rows[1].blrtP, std::string("0"));
    QCOMPARE(r.rows[1].sabic, std::string("2240"));
}

void TestFitTable::bicFromLikelihoodOnRequest()
{
    const std::string fits = "K\tN\tLL\tp\tEntropy\n2\t272\t-1130.2640751041\t11\t0.9\n"
                             "3\t272\tNA\t17\t0.9\n";
    // The table has what is needed to compute a BIC, but without the option none is computed and
    // it is named as missing.
    QCOMPARE(readFitTable(fits).missing, std::vector<std::string>{"BIC"});
    TableOptions options;
    options.bicFromLikelihood = true;
    const TableReading r = readFitTable(fits, options);
    // Missing is judged for the table and not for a row: the second model has no LL and gets no
    // BIC, yet it remains in the rows.
    QVERIFY(r.missing.empty());
    // This is 2260.528 + 11 x 5.6058, about 2322.19. QCOMPARE allows doubles a relative difference
    // of about 1e-12, so the BIC has to be written with many digits: one rounded to two decimals
    // would fail.
    QCOMPARE(*parseNumber(r.rows[0].bic), -2 * -1130.2640751041 + 11 * std::log(272.0));
    QCOMPARE(r.rows[0].conversions.back(), std::string("BIC = -2 LL + p ln N, from LL, p and N"));
    // Without an LL there is no BIC, and nothing is said of one.
    QVERIFY(r.rows[1].bic.empty());
    QVERIFY(r.rows[1].conversions.empty());
    // A BIC given is the one used.
    QCOMPARE(readFitTable("K\tN\tLL\tp\tBIC\n2\t272\t-1130\t11\t2322\n", options).rows[0].bic,
             std::string("2322"));
}

void TestFitTable::markdownReadsBack()
{
    // Padded cells and headers, and the entities a Markdown writer puts for "<".
    const TableReading r = readFitTable("|  N  | K | BIC | Entropy | LMR p | Label |\n"
                                        "|---:|---:|---:|---:|---:|:---|\n"
                                        "| 1377 | 2 | 32062 | .747 | &lt;.001 | a &amp; b |\n");
    // The pipe that opens the line makes no empty first column, and the padding is not part of the
    // header.
    QCOMPARE(r.columns[0].header, std::string("N"));
    QCOMPARE(r.rows.size(), std::size_t(1));
    // The entities are decoded before the cell is judged, so "&lt;.001" is a bound. Their
    // semicolons may not be taken for delimiters either.
    QCOMPARE(r.rows[0].lmrP, std::string("<.001"));
    QCOMPARE(r.rows[0].label, std::string("a & b"));
}

void TestFitTable::journalLayouts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("ks");     // the K of each model read, in order
    QTest::addColumn<QString>("values"); // "field=a,b,...;field=..." for the models read
    QTest::addColumn<int>("problems");
    QTest::addColumn<QString>("flags"); // "turned", "K from labels", "unclear"
    // A file that cannot be opened gives a text without any fit columns, so its row fails at the
    // check of r.missing and not with an empty result that looks like a pass.
    const auto fixture = [](const char* name) {
        QFile file(QStringLiteral(TARNEX_FIXTURES "/journals/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
    };
    QTest::newRow("K in the labels, p-values in words, a caption")
        << fixture("k-in-labels.md") << "1,2,3,4"
        << "label=,,,;lmrP=,<.001,<0.00001,;blrtP=,<.001,.08,1.00;sabic=10448.1,10060.9,9990.2,"
           "9984.3"
        << 0 << "K from labels";
    // Each model is a column here, so the table is turned before it is read, and K then comes from
    // what were the column heads.
    QTest::newRow("models as columns") << fixture("turned.tsv") << "2,3,4"
                                       << "ll=-5001.12,-4950.07,-4931.50;parameters=15,23,31;"
                                          "entropy=0.812,0.790,0.801"
                                       << 0 << "turned K from labels";
    // Two models are read in spite of three problems. A bad cell in LL or AIC is reported and left
    // empty while its row stays, whereas unreadableRowsReported loses a row to a bad BIC.
    QTest::newRow("typos named, the rest of the row read")
        << fixture("typos.tsv") << "2,3"
        << "ll=,-4950.07;aic=10032.2,;bic=10108.6,10063.2" << 3 << "";
    QTest::newRow("-2LL holding the log-likelihood") << fixture("minus2ll-holding-ll.tsv") << "2,3"
                                                     << "ll=-4160.902,-4120.515" << 0 << "unclear";
    // A real -2LL is divided by -2: 8321.804 gives -4160.902. The row above expects the same LL
    // from a column that already holds it, but marked as unclear since header and values disagree.
    QTest::newRow("-2LL as headed") << fixture("minus2ll.tsv") << "2,3"
                                    << "ll=-4160.902,-4120.515" << 0 << "";
    // "Two-class" gives 2 and "c3" gives 3, while "final" gives no K and is the one problem.
    // Nothing is left of the two labels once K is taken out, so both are empty.
    QTest::newRow("a label that gives no K")
        << QByteArray("Model\tBIC\tEntropy\nTwo-class\t100\t.8\nfinal\t90\t.8\nc3\t95\t.7\n")
        << "2,3"
        << "label=," << 1 << "K from labels";
}

// Fit tables as journals print them, written after real layouts with made-up numbers.
void TestFitTable::journalLayouts()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, ks);
    QFETCH(QString, values);
    QFETCH(int, problems);
    QFETCH(QString, flags);
    TableOptions options;
    options.n = "1200";
    const TableReading r = readFitTable(stdText(text), options);
    QVERIFY2(r.missing.empty(), r.missing.empty() ? "" : r.missing[0].c_str());
    QStringList read;
    for (const Candidate& row : r.rows)
        read << QString::fromStdString(row.k);
    QCOMPARE(read.join(QLatin1Char(',')), ks);
    // Maps the field names used in the test data to members of Candidate. A name that is not
    // listed makes at() throw, so a misspelt field cannot pass unnoticed, and a new field needs an
    // entry here.
    const std::map<QString, std::string Candidate::*> fields{
        {"label", &Candidate::label},     {"lmrP", &Candidate::lmrP},
        {"blrtP", &Candidate::blrtP},     {"sabic", &Candidate::sabic},
        {"ll", &Candidate::ll},           {"parameters", &Candidate::parameters},
        {"entropy", &Candidate::entropy}, {"aic", &Candidate::aic},
        {"bic", &Candidate::bic}};
    for (const QString& check : values.split(QLatin1Char(';'))) {
        const QString field = check.section(QLatin1Char('='), 0, 0);
        QStringList got;
        for (const Candidate& row : r.rows)
            got << QString::fromStdString(row.*fields.at(field));
        // The list has one entry per model, empty ones included, so "lmrP=,<.001,<0.00001," stands
        // for four models. The field name is part of both sides to make a failure readable.
        QCOMPARE(field + QLatin1Char('=') + got.join(QLatin1Char(',')), check);
    }
    QCOMPARE(int(r.problems.size()), problems);
    // Flags are looked up as substrings, so one text can carry several. A flag that is absent from
    // the text is checked as well: it must be false.
    QCOMPARE(r.transposed, flags.contains(QLatin1String("turned")));
    QCOMPARE(r.kFromLabels, flags.contains(QLatin1String("K from labels")));
    QCOMPARE(std::any_of(r.columns.begin(), r.columns.end(),
                         [](const ColumnReading& c) { return c.unclear; }),
             flags.contains(QLatin1String("unclear")));
}

void TestFitTable::hostileText_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray binary(1 << 20, '\0');
    // The unsigned product wraps around and its top byte is kept, so i = 1 gives 0x9E. The bytes
    // look irregular but are the same in every run, which makes a failure repeatable.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 2654435761u) >> 24);
    QTest::newRow("binary, 1 MB") << binary;
    QTest::newRow("one line of 20 MB") << QByteArray(20 << 20, 'x');
    // Splitting this at each tab would give over 20 million empty columns, which tests the cost of
    // a header and not of its text.
    QTest::newRow("a header of 20 MB of tabs") << QByteArray(20 << 20, '\t');
    // The bytes ff and fe do not occur in UTF-8, and the other two rows have characters cut short
    // by a tab. Dropping the bad bytes would turn these BICs into 1, 31 and nothing. The literal
    // is split so that the 1 is not read as part of \xfe.
    QTest::newRow("invalid UTF-8") << QByteArray("K\tBIC\tEntropy\tN\n2\t\xff\xfe"
                                                 "1\t.7\t9\n"
                                                 "3\t31\xc3\t.7\t9\n4\t\xe2\x88\t.7\t9\n");
    QByteArray rows("K\tN\tBIC\tEntropy\n");
    // The rows are well formed, so none may be lost. For i = 10 the row is K = 5, N = 1377, BIC
    // 310.5 and entropy .710.
    for (int i = 0; i < 100'000; ++i)
        rows += QByteArray::number(1 + i % 6) + "\t1377\t3" + QByteArray::number(i % 9999) +
                ".5\t.7" + QByteArray::number(i % 99) + "\n";
    QTest::newRow("100,000 rows") << rows;
}

// No crash, nothing read from a cell not read whole, every line accounted for.
void TestFitTable::hostileText()
{
    QFETCH(QByteArray, text);
    // The length is given because the binary text contains zero bytes, which would end a C string
    // early. The bytes go in unconverted, so invalid UTF-8 reaches the reader as it is. The view
    // owns nothing, and text outlives the call.
    const TableReading r =
        readFitTable(std::string_view(text.constData(), std::size_t(text.size())));
    for (const Candidate& row : r.rows) {
        for (const std::string* cell : {&row.k, &row.bic, &row.entropy})
            QVERIFY(cell->empty() || parseNumber(*cell));
    }
    // currentDataTag returns a const char*. Making the right side a QByteArray compares the
    // characters and not the pointers. The tag is repeated from the data slot, so renaming it
    // there would skip these checks without a failure.
    if (QTest::currentDataTag() == QByteArray("invalid UTF-8")) {
        QCOMPARE(r.rows.size(), std::size_t(0));
        QCOMPARE(r.problems.size(), std::size_t(3));
    }
    if (QTest::currentDataTag() == QByteArray("100,000 rows"))
        QCOMPARE(r.rows.size(), std::size_t(100'000));
}

// Makes a main without an application object, so a test that needs one or an event loop would
// require another macro. The generated moc code is included after it because the Q_OBJECT class is
// defined in a source file, and it needs the full class before it.
QTEST_APPLESS_MAIN(TestFitTable)
#include "tst_fittable.moc"
