#include "comparison.h"
#include "fittable.h"
#include "number.h"

#include <QTest>

#include <algorithm>

// Fit tables in the layouts researchers paste: spreadsheet, CSV, an R console;
// with the marks published tables carry.
namespace {

const char* const tibble = R"(# A tibble: 3 x 8
  Model Classes LogLik   AIC   BIC  SABIC Entropy BLRT_p
  <dbl>   <dbl>  <dbl> <dbl> <dbl>  <dbl>   <dbl>  <dbl>
1     1       2 -2210.  4447. 4500.  4465.   0.812   0.01
2     1       3 -2180.  4398. 4474.  4423.   0.790   0.01
3     1       4 -2171.  4390. 4490.  4423.   0.801   0.21
)";

Meaning meaningOf(const TableReading& r, const std::string& header)
{
    for (const ColumnReading& c : r.columns) {
        if (c.header == header)
            return c.meaning;
    }
    return Meaning::ignored;
}

} // namespace

class TestFitTable : public QObject
{
    Q_OBJECT

private slots:
    void rConsoleTable();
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
    void hostileText_data();
    void hostileText();
};

void TestFitTable::rConsoleTable()
{
    TableOptions options;
    options.n = "500";
    const TableReading r = readFitTable(tibble, options);
    QCOMPARE(r.delimiter, ' ');
    QCOMPARE(meaningOf(r, "Model"), Meaning::label); // a number of the model variant, not K
    QCOMPARE(meaningOf(r, "Classes"), Meaning::k);
    QCOMPARE(meaningOf(r, "LogLik"), Meaning::ll);
    QCOMPARE(meaningOf(r, "BLRT_p"), Meaning::blrtP);
    QVERIFY(r.missing.empty());
    QVERIFY(r.problems.empty());
    QCOMPARE(r.rows.size(), std::size_t(3));
    QCOMPARE(r.rows[1].k, std::string("3"));
    QCOMPARE(r.rows[1].bic, std::string("4474.")); // as printed
    QCOMPARE(r.rows[1].ll, std::string("-2180."));
    QCOMPARE(r.rows[1].n, std::string("500"));
    QCOMPARE(r.rows[1].source, std::string("pasted"));
    const Comparison c = compare(r.rows);
    QVERIFY(c.rows[1].preferred || c.rows[0].preferred || c.rows[2].preferred);
}

void TestFitTable::spreadsheetWithPaperMarks()
{
    const std::string text = "Classes\tN\tBIC\tEntropy\tLMR p\n"
                             "1\t1,377\t32,374\t\xe2\x80\x94\t\xe2\x80\x93\n"
                             "2\t1,377\t**32,062**\t.747\t<.001\n"
                             "3\t1377\t31892a\t.774\t.012*\n"
                             "4\t1377\t\xe2\x88\x92"
                             "31832\t0,794\tNA\n";
    const TableReading r = readFitTable(text);
    QCOMPARE(r.delimiter, '\t');
    QCOMPARE(r.decimalMark, DecimalMark::comma); // "0,794" can only be a decimal comma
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
    QCOMPARE(p.rows[1].lmrP, std::string("<.001"));
    QCOMPARE(p.rows[2].bic, std::string("31892"));
    QCOMPARE(p.rows[2].lmrP, std::string(".012"));
    QCOMPARE(p.rows[1].source, std::string("pasted"));
    QVERIFY(std::find(p.rows[1].conversions.begin(), p.rows[1].conversions.end(),
                      "\u201c**32,062**\u201d read as 32062") != p.rows[1].conversions.end());
    // The comparison takes the bound p-value and the cleaned numbers whole.
    const Comparison c = compare(p.rows);
    QVERIFY(c.rows[1].problems.empty());
    QCOMPARE(*c.rows[1].rank, 2); // K = 1 keeps its place, as in the worked example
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
    QTest::newRow("semicolon CSV, decimal comma") << "K;N;BIC;Entropy\n2;1377;32062;0,747\n"
                                                  << "0.747" << false;
    QTest::newRow("semicolon CSV, a comma that could be either")
        << "K;N;BIC;Entropy\n2;1377;32,062;1\n"
        << "1" << true;
}

void TestFitTable::csvLayouts()
{
    QFETCH(QString, text);
    QFETCH(QString, entropy);
    QFETCH(bool, ambiguous);
    const TableReading r = readFitTable(text.toStdString());
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.rows[0].entropy, entropy.toStdString());
    QCOMPARE(r.rows[0].n, std::string("1377"));
    QCOMPARE(r.decimalMarkAmbiguous, ambiguous);
}

void TestFitTable::headerContradictedByValues()
{
    const TableReading r = readFitTable("N\tBIC\tEntropy\n1\t32374\t\n2\t32062\t.747\n");
    QCOMPARE(meaningOf(r, "N"), Meaning::k);
    QVERIFY(r.columns[0].why.find("numbers of classes") != std::string::npos);
    QCOMPARE(r.missing, std::vector<std::string>{"N"});
    QCOMPARE(r.rows[1].k, std::string("2"));
}

void TestFitTable::entropyRSquared_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("entropy"); // of the row with K = 3, or the problem
    const QString header = QStringLiteral("Classes\tN\tBIC\tEntropy R\u00b2\tClass proportions\n");
    QTest::newRow("shares") << header + "3\t900\t8000\t0.700\t0.5/0.3/0.2\n"
                            << "0.719";
    QTest::newRow("percent, spaced") << header + "3\t900\t8000\t0.70\t50 | 30 | 20\n"
                                     << "0.72";
    QTest::newRow("decimal comma") << QStringLiteral("Classes;N;BIC;Entropy R2;Class proportions\n"
                                                     "3;900;8000;0,700;0,5/0,3/0,2\n")
                                   << "0.719";
    QTest::newRow("one class needs none") << header + "1\t900\t8000\t1\t1\n"
                                          << "";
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
    const TableReading r = readFitTable(text.toStdString());
    QVERIFY(r.missing.empty());
    if (entropy.startsWith(QLatin1String("are not"))) {
        QCOMPARE(r.rows.size(), std::size_t(0));
        QVERIFY2(QString::fromStdString(r.problems.at(0).reason).contains(entropy),
                 r.problems[0].reason.c_str());
        return;
    }
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(r.rows[0].entropy), entropy);
    QCOMPARE(r.rows[0].conversions.empty(), entropy.isEmpty());
}

void TestFitTable::missingColumnsNamed()
{
    const TableReading r = readFitTable("Classes\tAIC\tEntropy R2\tdf\n2\t4447\t0.6\t12\n");
    QCOMPARE(r.missing, (std::vector<std::string>{"BIC", "entropy", "N"}));
    QCOMPARE(meaningOf(r, "Entropy R2"), Meaning::ignored);
    QVERIFY(r.columns[2].why.find("not relative entropy") != std::string::npos);
    QVERIFY(r.columns[3].why.find("say which") != std::string::npos);
    QVERIFY(readFitTable("").missing.size() == 3);
}

void TestFitTable::unreadableRowsReported()
{
    const TableReading r = readFitTable("K\tN\tBIC\tEntropy\n2\t1377\t32062\t.747\n3\t1377\t"
                                        "31x892\t.774\n4\t1377\n5\t1377\t<31000\t.8\n"
                                        "1e30\t1377\t31000\t.8\n6\t1e19\t31000\t.8\n");
    QCOMPARE(r.rows.size(), std::size_t(1));
    QCOMPARE(r.problems.size(), std::size_t(5)); // only a p-value may be a bound
    QVERIFY(r.problems[3].reason.find("\u201c1e30\u201d in column \u201cK\u201d is not a count") !=
            std::string::npos);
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
    QCOMPARE(r.rows[0].bic, std::string("4500.2"));
    QCOMPARE(r.rows[1].bic, std::string("-4474"));
    QVERIFY(r.rows[0].conversions.back().find("mclust") != std::string::npos);
}

void TestFitTable::choicesOverHeaders()
{
    TableOptions options;
    options.meaningOf["df"] = Meaning::parameters;
    options.meaningOf["Classes"] = Meaning::ignored;
    options.meaningOf["nk"] = Meaning::k;
    const TableReading r =
        readFitTable("nk\tClasses\tN\tBIC\tEntropy\tdf\n2\t9\t500\t4500\t.8\t12\n", options);
    QCOMPARE(r.rows[0].k, std::string("2"));
    QCOMPARE(r.rows[0].parameters, std::string("12"));
    Meaning m;
    QVERIFY(meaningFromName("bic", m) && m == Meaning::bic);
    QVERIFY(meaningFromName("LMR P", m) && m == Meaning::lmrP);
    QVERIFY(!meaningFromName("volume", m));
}

void TestFitTable::hostileText_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray binary(1 << 20, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 2654435761u) >> 24);
    QTest::newRow("binary, 1 MB") << binary;
    QTest::newRow("one line of 20 MB") << QByteArray(20 << 20, 'x');
    QTest::newRow("a header of 20 MB of tabs") << QByteArray(20 << 20, '\t');
    QTest::newRow("invalid UTF-8") << QByteArray("K\tBIC\tEntropy\tN\n2\t\xff\xfe"
                                                 "1\t.7\t9\n"
                                                 "3\t31\xc3\t.7\t9\n4\t\xe2\x88\t.7\t9\n");
    QByteArray rows("K\tN\tBIC\tEntropy\n");
    for (int i = 0; i < 100'000; ++i)
        rows += QByteArray::number(1 + i % 6) + "\t1377\t3" + QByteArray::number(i % 9999) +
                ".5\t.7" + QByteArray::number(i % 99) + "\n";
    QTest::newRow("100,000 rows") << rows;
}

// No crash, nothing read from a cell not read whole, every line accounted for.
void TestFitTable::hostileText()
{
    QFETCH(QByteArray, text);
    const TableReading r =
        readFitTable(std::string_view(text.constData(), std::size_t(text.size())));
    for (const Candidate& row : r.rows) {
        for (const std::string* cell : {&row.k, &row.bic, &row.entropy})
            QVERIFY(cell->empty() || parseNumber(*cell));
    }
    if (QTest::currentDataTag() == QByteArray("invalid UTF-8")) {
        QCOMPARE(r.rows.size(), std::size_t(0));
        QCOMPARE(r.problems.size(), std::size_t(3));
    }
    if (QTest::currentDataTag() == QByteArray("100,000 rows"))
        QCOMPARE(r.rows.size(), std::size_t(100'000));
}

QTEST_APPLESS_MAIN(TestFitTable)
#include "tst_fittable.moc"
