#include "axis.h"
#include "comparison.h"
#include "report.h"
#include "fittable.h"
#include "helptext.h"
#include "plotdata.h"
#include "posteriors.h"
#include "references.h"
#include "stdtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

Candidate model(const char* n, const char* k, const char* bic, const char* entropy,
                const char* label = "")
{
    Candidate c;
    c.label = label;
    c.n = n;
    c.k = k;
    c.bic = bic;
    c.entropy = entropy;
    return c;
}

// The worked example of the help text.
std::vector<Candidate> workedExample()
{
    return {model("1377", "1", "32374", "1.00"), model("1377", "2", "32062", ".747"),
            model("1377", "3", "31892", ".774"), model("1377", "4", "31832", ".794")};
}

bool has(const Comparison& c, WarningKind kind)
{
    return std::any_of(c.warnings.begin(), c.warnings.end(),
                       [kind](const Warning& w) { return w.kind == kind; });
}

std::optional<std::int64_t> preferredK(const Comparison& c, Criterion criterion,
                                       std::int64_t n = 1377)
{
    for (const Preference& p : c.preferences) {
        if (p.criterion == criterion && p.n == n)
            return p.k;
    }
    return std::nullopt;
}

} // namespace

class TestModels : public QObject
{
    Q_OBJECT

private slots:
    void columnRegistry();
    void workedExample_();
    void roundingBand_data();
    void roundingBand();
    void tieWithinRounding();
    void weightsSurviveLargeDifferences();
    void sampleSizesAreComparedApart();
    void dataSetsAreComparedApart();
    void shortDataSetNames_data();
    void shortDataSetNames();
    void testsDecideWithinASeries_data();
    void testsDecideWithinASeries();
    void equalValuesShareARank();
    void entropyOfOneClass();
    void unreadableCellEmptiesTheRow_data();
    void unreadableCellEmptiesTheRow();
    void pValueAsABound();
    void consistencyWarnings();
    void impossibleEntropyNeverWins();
    void hugeExponents();
    void sameModelTwice();
    void sameModelWithOtherNumbers();
    void modelsAlreadyHeld();
    void labelsNamedWhenSeveral();
    void preferenceNeedsTwoK();
    void edgeOfTheRange();
    void emptyClass();
    void mclustScaleHinted();
    void criteriaOnRequest_();
    void criteriaOnRequestNeedTheirInputs();
    void necKeepsOneClassUnlessBelowOne();
    void plotColoursEachCriterionDrawn();
    void axisTicksAreFewAndRound_data();
    void axisTicksAreFewAndRound();
};

// The registry is indexed by its enum, and each name, key and header synonym
// means one column only: a header that two columns claimed would be read as
// whichever came last.
void TestModels::columnRegistry()
{
    std::set<std::string> names, keys, readingNames, synonyms;
    for (int c = 0; c < modelColumnCount; ++c) {
        // Every value of the enum has its own entry: one added without it fails here.
        const ModelColumnInfo& info = modelColumns()[std::size_t(c)];
        QCOMPARE(int(info.column), c);
        QVERIFY(info.name && info.key && info.readingName && info.description);
        QVERIFY(names.insert(info.name).second);
        QVERIFY(keys.insert(info.key).second);
        QVERIFY(readingNames.insert(info.readingName).second);
        QCOMPARE(isComputed(info.column), c >= typedColumnCount);
        QCOMPARE(info.field != nullptr, !isComputed(info.column));
        for (const std::string& synonym : info.synonyms)
            QVERIFY2(synonyms.insert(synonym).second, synonym.c_str());
        if (!isComputed(info.column))
            QCOMPARE(meaningFromName(info.readingName), std::optional<Meaning>(info.column));
        if (info.onRequest) {
            QVERIFY(info.criterion && info.optional && info.citation && info.needs &&
                    info.helpFormula);
            // The help gives its formula, and the reference list the work it cites.
            QVERIFY(helpText().find(std::string(info.name) + " = " + info.helpFormula) !=
                    std::string::npos);
            QVERIFY(std::any_of(references.begin(), references.end(), [&](const Reference& r) {
                return r.citation == info.citation;
            }));
            QCOMPARE(criterionOnRequest(QByteArray(info.key).toLower().constData()),
                     std::optional<ModelColumn>(info.column));
        }
    }
    QCOMPARE(typedColumns().size(), std::size_t(typedColumnCount));
    // Every criterion prefers a model, Tarnex first.
    const Comparison c = compare(workedExample());
    QCOMPARE(c.preferences.size(), std::size_t(2)); // Tarnex and BIC: no SABIC or AIC given
    QCOMPARE(c.preferences[0].criterion, Criterion(ModelColumn::tarnex));
    QCOMPARE(criteria().front(), Criterion(ModelColumn::tarnex));
    for (const Criterion criterion : criteria())
        QVERIFY(isCriterion(criterion));
}

void TestModels::workedExample_()
{
    const Comparison c = compare(workedExample());
    const double deltas[] = {0, 171.0, 201.8, 244.5};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(c.rows[i].deltaTarnex);
        QCOMPARE(std::round(*c.rows[i].deltaTarnex * 10) / 10, deltas[i]);
        QCOMPARE(*c.rows[i].rank, i + 1);
        QCOMPARE(c.rows[i].preferred, i == 0);
    }
    QCOMPARE(*c.rows[0].tarnex, 32374.0);
    QCOMPARE(preferredK(c, Criterion::tarnex), 1);
    QCOMPARE(preferredK(c, Criterion::bic), 4);
    QVERIFY(!preferredK(c, Criterion::sabic)); // not given
    QVERIFY(has(c, WarningKind::preferredAtEdge));
    QVERIFY(!has(c, WarningKind::severalSampleSizes));
    QVERIFY(!has(c, WarningKind::tieWithinRounding));
    // ΔBIC and the weights: K = 4 best, the weights add up to 1.
    QCOMPARE(*c.rows[3].deltaBic, 0.0);
    QCOMPARE(*c.rows[2].deltaBic, 60.0);
    double total = 0;
    for (const ModelResult& row : c.rows)
        total += *row.bicWeight;
    QVERIFY(std::abs(total - 1) < 1e-12);
    QVERIFY(*c.rows[3].bicWeight > 0.99);
    // K = 2 against K = 3: exp((31892 - 32062) / 2), strongly for K = 3.
    QVERIFY(std::abs(*c.rows[1].bayesFactor - std::exp(-85.0)) < 1e-40);
    QVERIFY(!c.rows[3].bayesFactor); // no K = 5
}

void TestModels::roundingBand_data()
{
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("entropy");
    QTest::addColumn<double>("band");
    const double nLnK = 1377 * std::log(4.0);
    QTest::newRow("three decimals") << "31832"
                                    << ".794" << 0.5 + nLnK * 1e-3;
    QTest::newRow("two decimals") << "31832"
                                  << ".79" << 0.5 + nLnK * 1e-2;
    QTest::newRow("BIC with a decimal") << "31832.4"
                                        << ".794" << 0.05 + nLnK * 1e-3;
    QTest::newRow("exponent") << "31832"
                              << "7.94e-1" << 0.5 + nLnK * 1e-3;
}

void TestModels::roundingBand()
{
    QFETCH(QString, bic);
    QFETCH(QString, entropy);
    QFETCH(double, band);
    const Comparison c =
        compare({model("1377", "4", bic.toLatin1().constData(), entropy.toLatin1().constData())});
    QVERIFY(std::abs(*c.rows[0].roundingBand - band) < 1e-9);
    if (QTest::currentDataTag() == QByteArray("three decimals"))
        QCOMPARE(std::round(*c.rows[0].roundingBand * 10) / 10, 2.4);
}

void TestModels::tieWithinRounding()
{
    // 31900 + 2·0.2·1377·ln 3 = 32505.1 against 32545.0: 39.9 apart, bands ±30.8 and ±10.0.
    const Comparison c =
        compare({model("1377", "2", "32062", ".747"), model("1377", "3", "31900", ".8")});
    QVERIFY(has(c, WarningKind::tieWithinRounding));
    const Comparison apart =
        compare({model("1377", "2", "32062", ".747"), model("1377", "3", "31900", ".800")});
    QVERIFY(!has(apart, WarningKind::tieWithinRounding));
}

void TestModels::weightsSurviveLargeDifferences()
{
    const Comparison c = compare({model("500", "2", "1000", ".8"), model("500", "3", "3000", ".8"),
                                  model("500", "4", "-1e5", ".8")});
    for (const ModelResult& row : c.rows)
        QVERIFY(row.bicWeight && std::isfinite(*row.bicWeight));
    QCOMPARE(*c.rows[2].bicWeight, 1.0);
    QCOMPARE(*c.rows[1].bicWeight, 0.0);
    QCOMPARE(*c.rows[0].deltaBic, 101000.0);
}

void TestModels::sampleSizesAreComparedApart()
{
    const Comparison c =
        compare({model("1377", "2", "32062", ".747"), model("500", "2", "9000", ".9"),
                 model("1377", "3", "31892", ".774"), model("500", "3", "8990", ".6")});
    QVERIFY(has(c, WarningKind::severalSampleSizes));
    QVERIFY(c.rows[0].preferred);
    QVERIFY(c.rows[1].preferred);
    QVERIFY(!c.rows[2].preferred);
    QVERIFY(!c.rows[3].preferred);
    QCOMPARE(*c.rows[3].rank, 2);
    QCOMPARE(preferredK(c, Criterion::tarnex, 500), 2);
    QCOMPARE(preferredK(c, Criterion::bic, 500), 3);
}

// Two samples of the same N (boys and girls), and copies of one enumeration in
// three replications' folders, are different data: each is compared on its own,
// its own models repeat nothing, and the summary and JSON name each.
void TestModels::dataSetsAreComparedApart()
{
    std::vector<Candidate> table;
    for (const char* dataSet : {"boys.dat", "girls.dat"}) {
        for (const Candidate& m : workedExample()) {
            table.push_back(m);
            table.back().dataSet = dataSet;
        }
    }
    table[5].bic = "31000"; // girls: K = 2 now best by far
    const Comparison c = compare(table);
    QVERIFY(!has(c, WarningKind::duplicate));
    QCOMPARE(c.dataSets.size(), std::size_t(2));
    QVERIFY(c.rows[0].preferred && c.rows[5].preferred);
    QCOMPARE(std::count_if(c.rows.begin(), c.rows.end(), [](const ModelResult& r) { return r.preferred; }), 2);
    const std::vector<std::string> lines = preferenceLines(c);
    QCOMPARE(lines.size(), std::size_t(2));
    QVERIFY2(lines[1].starts_with("Data set girls.dat (N = 1377): Tarnex prefers K = 2"), lines[1].c_str());
    QVERIFY(has(c, WarningKind::severalSampleSizes));
    const QJsonObject json = QJsonDocument::fromJson(bytesOf(
                                                         report(table, c, ReportFormat::json)))
                                 .object();
    QVERIFY(!json.contains(QStringLiteral("preferred"))); // several data sets: by decision
    const QJsonArray decisions = json.value(QStringLiteral("decisions")).toArray();
    QCOMPARE(decisions.size(), 2);
    QCOMPARE(decisions[1].toObject().value(QStringLiteral("data_set")).toString(),
             QStringLiteral("girls.dat"));
    QCOMPARE(decisions[1].toObject()["preferred"].toObject()["tarnex"].toObject()["K"].toInt(), 2);
    QCOMPARE(json["models"].toArray()[0].toObject()["data_set"].toString(), QStringLiteral("boys.dat"));

    // The plot shows one data set, the one of the row in hand.
    const PlotData girls = plotData(c, table, ModelGroup{"girls.dat", 1377});
    QVERIFY(!girls.series.empty());
    for (const PlotSeries& series : girls.series) {
        for (const PlotPoint& point : series.points)
            QVERIFY(point.row >= 4);
    }
    QCOMPARE(girls.title, std::string("Data set girls.dat (N = 1377)"));
    QVERIFY(girls.severalN);

    // The unnamed data set is one data set: tables without the column read as before.
    const Comparison one = compare(workedExample());
    QCOMPARE(one.dataSets.size(), std::size_t(1));
    QCOMPARE(preferenceLines(one).front().substr(0, 9), std::string("N = 1377:"));
    const QJsonObject plain = QJsonDocument::fromJson(bytesOf(
        report(workedExample(), one, ReportFormat::json))).object();
    QVERIFY(plain["models"].toArray()[0].toObject()["data_set"].isNull());
    QCOMPARE(plain["preferred"].toObject()["1377"].toObject()["tarnex"].toObject()["K"].toInt(), 1);
}

void TestModels::shortDataSetNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("replications") << QStringList{"/s/rep1/data.dat", "/s/rep2/data.dat"}
                                  << QStringList{"rep1/data.dat", "rep2/data.dat"};
    QTest::newRow("files") << QStringList{"/s/a.dat", "/s/b.dat"} << QStringList{"a.dat", "b.dat"};
    QTest::newRow("Windows paths") << QStringList{"C:\\s\\r1\\d.dat", "C:/s/r2/d.dat"}
                                   << QStringList{"r1\\d.dat", "r2/d.dat"};
    QTest::newRow("one ends another") << QStringList{"d.dat", "/x/d.dat"} << QStringList{"d.dat", "/x/d.dat"};
    QTest::newRow("names, not paths") << QStringList{"boys", "girls"} << QStringList{"boys", "girls"};
    QTest::newRow("deep") << QStringList{"/a/n500/rep1/d.dat", "/a/n1000/rep1/d.dat", "/a/n500/rep2/d.dat"}
                          << QStringList{"n500/rep1/d.dat", "n1000/rep1/d.dat", "rep2/d.dat"};
}

void TestModels::shortDataSetNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    std::vector<std::string> all;
    for (const QString& name : names)
        all.push_back(stdText(name));
    const std::map<std::string, std::string> got = ::shortDataSetNames(all);
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(QString::fromStdString(got.at(all[std::size_t(i)])), shown[i]);
}

void TestModels::testsDecideWithinASeries_data()
{
    QTest::addColumn<QStringList>("lmr"); // row K's p, for K = 1 to 4
    QTest::addColumn<int>("decided");     // 0: no decision
    QTest::addColumn<bool>("atEdge");
    QTest::newRow("the K before the first that does not reject")
        << QStringList{"", "0.001", "0.20", "0.01"} << 2 << false;
    QTest::newRow("every test rejects: the largest K")
        << QStringList{"", "0.001", "0.01", "0.049"} << 4 << true;
    QTest::newRow("p at alpha does not reject") << QStringList{"", "0.001", "0.05", ""} << 2 << false;
    QTest::newRow("a bound below alpha rejects") << QStringList{"", "<.001", "< .01", "0.3"} << 3 << false;
    QTest::newRow("a bound above alpha does not") << QStringList{"", "<.10", "0.001", ""} << 1 << false;
    QTest::newRow("a test missing in the walk") << QStringList{"", "0.001", "", "0.5"} << 0 << false;
    QTest::newRow("no test given") << QStringList{"", "", "", ""} << 0 << false;
}

// Row K's p tests K - 1 against K classes, within one series of one data set.
void TestModels::testsDecideWithinASeries()
{
    QFETCH(QStringList, lmr);
    QFETCH(int, decided);
    QFETCH(bool, atEdge);
    std::vector<Candidate> table = workedExample();
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i].lmrP = stdText(lmr[qsizetype(i)]);
    // The same enumeration in another data set, where every test rejects.
    for (std::size_t i = 0; i < 4; ++i) {
        table.push_back(table[i]);
        table.back().dataSet = "other";
        table.back().lmrP = i ? "0.001" : "";
    }
    const Comparison c = compare(table);
    std::optional<std::int64_t> k;
    for (const Preference& p : c.preferences) {
        if (p.criterion == ModelColumn::lmrP && p.dataSet.empty())
            k = p.k;
    }
    QCOMPARE(k.value_or(0), std::int64_t(decided));
    const bool edge = std::any_of(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.kind == WarningKind::preferredAtEdge && w.text.starts_with("The unnamed data set") &&
               w.text.find("LMR prefers") != std::string::npos;
    });
    QCOMPARE(edge, atEdge);
    if (decided)
        QVERIFY(preferenceLines(c).front().find("LMR prefers K = " + std::to_string(decided)) !=
                std::string::npos);
    // A stricter alpha: K = 3's "0.01" no longer rejects.
    if (lmr[3] == QLatin1String("0.049")) {
        const Comparison strict = compare(table, {}, 0.01);
        for (const Preference& p : strict.preferences) {
            if (p.criterion == ModelColumn::lmrP && p.dataSet.empty())
                QCOMPARE(p.k, std::int64_t(2));
        }
    }
}

void TestModels::equalValuesShareARank()
{
    // Two labels with the same numbers: both are preferred, and the next is third.
    Candidate other = model("1377", "3", "31892", ".774");
    other.label = "free variances";
    const Comparison c =
        compare({model("1377", "4", "31832", ".794"), model("1377", "3", "31892", ".774"), other});
    QCOMPARE(*c.rows[1].rank, 1);
    QCOMPARE(*c.rows[2].rank, 1);
    QVERIFY(c.rows[1].preferred && c.rows[2].preferred);
    QCOMPARE(*c.rows[0].rank, 3);
}

void TestModels::entropyOfOneClass()
{
    const Comparison c =
        compare({model("1377", "1", "32374", ""), model("1377", "2", "32062", "")});
    QCOMPARE(*c.rows[0].tarnex, 32374.0);
    QCOMPARE(*c.rows[0].roundingBand, 0.5);
    QVERIFY(!c.rows[1].tarnex);
    QVERIFY(c.rows[1].deltaBic); // the BIC is still compared
    QCOMPARE(c.warnings.front().kind, WarningKind::entropyMissing);
    QCOMPARE(c.warnings.front().rows, std::vector<std::size_t>{1});
}

void TestModels::unreadableCellEmptiesTheRow_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("BIC with a footnote") << int(ModelColumn::bic) << "31892a";
    QTest::newRow("thousands separator") << int(ModelColumn::bic) << "31,892";
    QTest::newRow("N as a word") << int(ModelColumn::n) << "many";
    QTest::newRow("K out of range") << int(ModelColumn::k) << "1e300";
    QTest::newRow("LL, an optional cell") << int(ModelColumn::ll) << "-2210.x";
    QTest::newRow("p-value in words") << int(ModelColumn::blrtP) << "n.s.";
    // Numbers, but none that a model can have.
    QTest::newRow("entropy 13") << int(ModelColumn::entropy) << "13";
    QTest::newRow("entropy below 0") << int(ModelColumn::entropy) << "-0.2";
    QTest::newRow("entropy just above 1") << int(ModelColumn::entropy) << "1.0001";
    QTest::newRow("N not whole") << int(ModelColumn::n) << "1377.9";
    QTest::newRow("K not whole") << int(ModelColumn::k) << "2.9";
    QTest::newRow("K 0") << int(ModelColumn::k) << "0";
    QTest::newRow("K negative") << int(ModelColumn::k) << "-2";
    QTest::newRow("N negative") << int(ModelColumn::n) << "-1377";
    QTest::newRow("N beyond 2^53") << int(ModelColumn::n) << "12345678901234567";
}

void TestModels::unreadableCellEmptiesTheRow()
{
    QFETCH(int, quantity);
    QFETCH(QString, text);
    std::vector<Candidate> candidates = workedExample();
    Candidate& row = candidates[2];
    const std::string typed = stdText(text);
    row.*columnInfo(ModelColumn(quantity)).field = typed;
    const Comparison c = compare(candidates);
    const ModelResult& result = c.rows[2];
    QCOMPARE(result.problems.size(), std::size_t(1));
    QCOMPARE(int(result.problems[0].column), quantity);
    QVERIFY(QString::fromStdString(result.problems[0].reason).contains(text));
    QVERIFY(!result.tarnex && !result.deltaTarnex && !result.rank && !result.deltaBic &&
            !result.bicWeight && !result.roundingBand && !result.preferred);
    // The others are still compared among themselves, and the summary says who is not.
    QVERIFY(c.rows[0].preferred);
    QCOMPARE(*c.rows[3].rank, 3);
    const auto leftOut = std::find_if(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.kind == WarningKind::leftOut;
    });
    QVERIFY(leftOut != c.warnings.end());
    QCOMPARE(leftOut->rows, std::vector<std::size_t>{2});
    QCOMPARE(leftOut->text, "1 model left out: row 3, " + result.problems[0].reason + ".");
}

void TestModels::pValueAsABound()
{
    std::vector<Candidate> rows = workedExample();
    rows[1].lmrP = "<.001";
    rows[2].blrtP = "> .5";
    const Comparison c = compare(rows);
    QVERIFY(c.rows[1].problems.empty());
    QVERIFY(c.rows[2].problems.empty());
    rows[1].lmrP = "<";
    QCOMPARE(compare(rows).rows[1].problems.size(), std::size_t(1));
}

void TestModels::consistencyWarnings()
{
    // p = (BIC + 2 LL) / ln N = (4500.3 - 4421.03) / ln 500 = 12.76, far from whole
    // for numbers printed with these decimals.
    std::vector<Candidate> rows{model("500", "2", "4500.3", ".81"),
                                model("500", "3", "4474", ".79")};
    rows[0].ll = "-2210.515";
    rows[1].ll = "-2215"; // falls from K = 2 to K = 3
    Comparison c = compare(rows);
    QVERIFY(has(c, WarningKind::logLikelihoodFalls));
    QVERIFY(has(c, WarningKind::parametersNotWhole));

    // 7 parameters exactly: BIC = -2 LL + 7 ln 500, printed with 3 decimals.
    rows[0].bic = "4463.503";
    rows[0].ll = "-2210";
    rows[1].ll = "-2180";
    c = compare(rows);
    QVERIFY(!has(c, WarningKind::logLikelihoodFalls));
    const auto notWhole = std::count_if(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.kind == WarningKind::parametersNotWhole;
    });
    QCOMPARE(notWhole, 1); // only K = 3 (4474 - 4360 = 114 / ln 500 = 18.34)
}

void TestModels::impossibleEntropyNeverWins()
{
    std::vector<Candidate> rows = workedExample();
    rows[3].entropy = "13"; // would give Tarnex -13440.3, the smallest
    const Comparison c = compare(rows);
    QVERIFY(!c.rows[3].tarnex && !c.rows[3].preferred);
    QCOMPARE(preferredK(c, Criterion::tarnex), 1);
    QCOMPARE(preferredK(c, Criterion::bic), 3); // K = 4 takes no part at all
    QCOMPARE(c.rows[3].problems.front().reason, std::string("the entropy 13 lies outside 0 to 1"));
}

void TestModels::hugeExponents()
{
    // Exponents far beyond a double's: the last digit's size is held at a bound.
    const Comparison c = compare({model("1377", "2", "0e-2147483648", ".747"),
                                  model("1377", "3", "31892", "0e-2147483648")});
    QVERIFY(c.rows[0].roundingBand);
    QVERIFY(c.rows[1].roundingBand);
}

void TestModels::sameModelTwice()
{
    const Comparison single = compare(workedExample());
    std::vector<Candidate> twice = workedExample();
    for (const Candidate& row : workedExample())
        twice.push_back(row);
    const Comparison c = compare(twice);
    for (std::size_t row = 0; row < 8; ++row) {
        const ModelResult& one = single.rows[row % 4];
        QCOMPARE(c.rows[row].bicWeight, one.bicWeight); // not split between the copies
        QCOMPARE(c.rows[row].rank, one.rank);
        QCOMPARE(c.rows[row].bayesFactor, one.bayesFactor);
        QCOMPARE(c.rows[row].preferred, row == 0); // one star for one model
        QCOMPARE(c.rows[row].repeats, row < 4 ? std::nullopt : std::optional<std::size_t>(row - 4));
    }
    QVERIFY(!has(c, WarningKind::tieWithinRounding));
    std::vector<std::string> duplicates;
    for (const Warning& w : c.warnings) {
        if (w.kind == WarningKind::duplicate)
            duplicates.push_back(w.text);
    }
    QCOMPARE(duplicates.size(), std::size_t(4));
    QCOMPARE(duplicates[2], std::string("K = 3 is in the table twice: rows 3 and 7."));

    // Many copies: a few rows named and the rest counted, one short line each.
    std::vector<Candidate> copies;
    for (int i = 0; i < 600; ++i)
        for (const Candidate& row : workedExample())
            copies.push_back(row);
    const Comparison many = compare(copies);
    std::size_t longest = 0;
    for (const Warning& w : many.warnings)
        longest = std::max(longest, w.text.size());
    QVERIFY(longest < 200);
    QVERIFY(std::any_of(many.warnings.begin(), many.warnings.end(), [](const Warning& w) {
        return w.text == "K = 3 is in the table more than three times: rows 3, 7, 11 and 597 more.";
    }));
}

void TestModels::sameModelWithOtherNumbers()
{
    std::vector<Candidate> rows = workedExample();
    rows.push_back(model("1377", "3", "31500", ".774")); // another BIC for K = 3
    const Comparison c = compare(rows);
    QVERIFY(!c.rows[4].tarnex && !c.rows[4].bicWeight);
    QCOMPARE(preferredK(c, Criterion::bic), 4);
    QVERIFY(std::any_of(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.text == "K = 3 is in the table twice: rows 3 and 5, with different numbers; only "
                         "row 3 is compared.";
    }));
}

void TestModels::modelsAlreadyHeld()
{
    const std::vector<Candidate> table = workedExample();
    const std::vector<Candidate> pasted{
        model("1377", "2", "32062.0", "0.747"),      // the same numbers, written otherwise
        model("1377", "2", "32062", ".747", "free"), // another label
        model("1377", "3", "31893", ".774"),         // another BIC
        model("1377", "4", "31832", ".794"),         // the same
        model("1377", "5", "x", ".8")};              // not comparable at all
    QCOMPARE(alreadyHeld(table, pasted), (std::vector<bool>{true, false, false, true, false}));
}

// A criterion that has a value for one K alone chooses nothing: with no
// entropy for K > 1, only the one-class models have a Tarnex.
void TestModels::preferenceNeedsTwoK()
{
    const Comparison c = compare({model("272", "1", "2607.6", "", "EII"),
                                  model("272", "2", "2322.2", "", "EII"),
                                  model("272", "1", "2607.6", "", "VVV")});
    QVERIFY(std::none_of(c.preferences.begin(), c.preferences.end(), [](const Preference& p) {
        return p.criterion == Criterion::tarnex;
    }));
    QVERIFY(std::none_of(c.rows.begin(), c.rows.end(), [](const ModelResult& r) { return r.preferred; }));
    QVERIFY(std::any_of(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.text == "N = 272: Tarnex prefers no K: only models with K = 1 have a value, and "
                         "it needs BIC and the entropy.";
    }));
    QVERIFY(std::any_of(c.preferences.begin(), c.preferences.end(), [](const Preference& p) {
        return p.criterion == Criterion::bic && p.k == 2;
    }));
    // One model alone is no choice either, and says nothing of it.
    const Comparison one = compare({model("272", "2", "2322.2", ".9", "")});
    QVERIFY(one.preferences.empty() && one.warnings.empty() && !one.rows[0].preferred);
    // One model in each of several series, all of one K (mclust's G = 1), is no choice and no tie.
    const Comparison ones = compare({model("272", "1", "2607.6", "", "EEE"),
                                     model("272", "1", "2607.6", "", "VVV")});
    QVERIFY(std::none_of(ones.warnings.begin(), ones.warnings.end(), [](const Warning& w) {
        return w.kind == WarningKind::tieWithinRounding;
    }));
}

void TestModels::labelsNamedWhenSeveral()
{
    // Two rows that differ only by their label are two models, and both are named.
    const Comparison c = compare({model("1377", "1", "32374", "", "equal var"),
                                  model("1377", "1", "32374.4", "", "free var"),
                                  model("1377", "2", "32380", "1", "free var")});
    QVERIFY(std::any_of(c.warnings.begin(), c.warnings.end(), [](const Warning& w) {
        return w.text == "N = 1377: tie within rounding between K = 1 (equal var) and K = 1 (free "
                         "var); the decision depends on the rounding of the printed values.";
    }));
    QCOMPARE(c.preferences.front().model, std::string("K = 1 (equal var)"));
    QCOMPARE(compare(workedExample()).preferences.front().model, std::string("K = 1"));
}

void TestModels::edgeOfTheRange()
{
    const auto edgeTexts = [](const Comparison& c) {
        std::vector<std::string> texts;
        for (const Warning& w : c.warnings) {
            if (w.kind == WarningKind::preferredAtEdge)
                texts.push_back(w.text);
        }
        return texts;
    };
    // Tarnex prefers K = 1: there is no smaller model to fit. BIC's K = 4 is the largest.
    QCOMPARE(edgeTexts(compare(workedExample())),
             std::vector<std::string>{"BIC prefers K = 4, the largest K fitted: the range of K may "
                                      "be too narrow."});
    std::vector<Candidate> fromTwo = workedExample();
    fromTwo.erase(fromTwo.begin());
    QCOMPARE(edgeTexts(compare(fromTwo)).front(),
             std::string("Tarnex prefers K = 2, the smallest K fitted: the range of K may be too "
                         "narrow."));
}

void TestModels::emptyClass()
{
    std::vector<Candidate> rows = workedExample();
    rows[2].smallestClass = "0.00000";
    rows[3].smallestClass = "0.004";
    const Comparison c = compare(rows);
    std::vector<std::string> texts;
    for (const Warning& w : c.warnings) {
        if (w.kind == WarningKind::emptyClass)
            texts.push_back(w.text);
    }
    QCOMPARE(texts, std::vector<std::string>{
                        "K = 3 has an empty class: the model has fewer classes than K."});

    // From posteriors, as a Bayesian mixture leaves its unused components: class 3 is
    // no case's most likely class but holds 0.6 of a case; class 4 holds 0.04.
    const auto emptyTexts = [](const char* posteriors) {
        std::vector<Candidate> rows{model("5", "4", "100.0", "")};
        rows[0].classification = readPosteriors(posteriors).quality;
        std::vector<std::string> said;
        for (const Warning& w : compare(rows).warnings) {
            if (w.kind == WarningKind::emptyClass)
                said.push_back(w.text);
        }
        return said;
    };
    QCOMPARE(emptyTexts("V1,V2,V3,V4\n.7,.1,.19,.01\n.1,.7,.19,.01\n.8,0,.19,.01\n"
                        ".9,0,.09,.01\n.2,.7,0,.1\n"),
             std::vector<std::string>{"K = 4: classes 3 and 4 are no case's most likely class, "
                                      "and one holds less than half a case: the model has fewer "
                                      "classes than K."});
    QCOMPARE(emptyTexts("V1,V2,V3,V4\n.4,.1,.3,.2\n.1,.7,.1,.1\n.1,.1,.6,.2\n"
                        ".4,.1,.2,.3\n.1,.1,.2,.6\n"),
             std::vector<std::string>{});
    QCOMPARE(emptyTexts("V1,V2,V3,V4\n.4,.1,.3,.2\n.1,.7,.1,.1\n.1,.1,.6,.2\n"
                        ".5,.1,.2,.2\n.1,.1,.2,.6\n"),
             std::vector<std::string>{});
}

void TestModels::mclustScaleHinted()
{
    // mclust's BIC, 2 LL - p ln N, read as the usual one: negative, and larger is better.
    std::vector<Candidate> rows{model("150", "1", "-1804.8", ""),
                                model("150", "2", "-1623.7", ".95"),
                                model("150", "3", "-1650.2", ".9")};
    Comparison c = compare(rows);
    QVERIFY(has(c, WarningKind::negativeBics));
    QVERIFY(c.warnings.back().text.find("--bic-scale mclust") != std::string::npos);
    // With LL, the mismatch itself names the scale: 2 (-863.2) - 15 ln 150 = -1801.56.
    rows = {model("150", "2", "-1801.56", ".95")};
    rows[0].ll = "-863.2";
    c = compare(rows);
    QVERIFY(has(c, WarningKind::parametersNotWhole));
    QVERIFY(c.warnings.back().text.find("mclust's larger-is-better scale") != std::string::npos);
    QVERIFY(!has(c, WarningKind::negativeBics));
}

namespace {

// A latent profile enumeration of N = 500: LL and p typed for K = 1 and 2, the
// BIC with two decimals for K = 3 and 4, from which p is whole.
std::vector<Candidate> profiles()
{
    std::vector<Candidate> rows{model("500", "1", "", ""), model("500", "2", "", "0.812"),
                                model("500", "3", "6141.78", "0.845"),
                                model("500", "4", "6169.11", "0.801")};
    const char* ll[] = {"-3200.40", "-3050.25", "-2990.10", "-2975.80"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].ll = ll[i];
    rows[0].parameters = "8";
    rows[1].parameters = "17";
    return rows;
}

} // namespace

// Each criterion on request against the same formulas computed apart, with
// double precision, from LL, p, N and EN = (1 - E) N ln K.
void TestModels::criteriaOnRequest_()
{
    const std::vector<Criterion> all = criteriaOnRequest();
    QCOMPARE(all.size(), std::size_t(9));
    const Comparison c = compare(profiles(), all);
    // CAIC, AIC3, AICc, HQ, KIC, CLC, AWE, AWE without EN, NEC; K = 1 to 4.
    const double expected[4][9] = {
        {6458.5169, 6424.8000, 6417.0933, 6430.0304, 6427.8000, 6400.8000, 6524.2337, 6524.2337,
         1.0000},
        {6223.1483, 6151.5000, 6135.7697, 6162.6147, 6154.5000, 6230.8117, 6493.1083, 6362.7967,
         0.4339},
        {6167.7798, 6058.2000, 6035.1683, 6075.1989, 6061.2000, 6150.4849, 6551.6445, 6381.3596,
         0.4049},
        {6204.1113, 6056.6000, 6027.0310, 6079.4832, 6059.6000, 6227.4726, 6767.4951, 6491.6226,
         0.6141},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            const std::optional<double> value = computedValue(c.rows[k], all[i]);
            QVERIFY2(value && std::abs(*value - expected[k][i]) < 5e-4,
                     (std::string(columnInfo(all[i]).name) + " K = " + std::to_string(k + 1))
                         .c_str());
        }
    }
    const std::int64_t preferred[] = {3, 4, 4, 3, 4, 3, 2, 2, 3};
    for (std::size_t i = 0; i < all.size(); ++i)
        QCOMPARE(preferredK(c, all[i], 500), std::optional<std::int64_t>(preferred[i]));

    // A second sample before it (a smaller N) changes nothing of its choices.
    std::vector<Candidate> twoSamples = profiles();
    for (Candidate model : profiles()) {
        model.n = "400";
        twoSamples.insert(twoSamples.begin(), model);
    }
    const Comparison both = compare(twoSamples, all);
    for (std::size_t i = 0; i < all.size(); ++i)
        QCOMPARE(preferredK(both, all[i], 500), std::optional<std::int64_t>(preferred[i]));

    // Not asked for, none is computed nor preferred; one asked for is alone.
    const Comparison plain = compare(profiles());
    const Comparison one = compare(profiles(), {ModelColumn::hq});
    for (const Criterion criterion : all) {
        QVERIFY(!computedValue(plain.rows[2], criterion));
        QVERIFY(!preferredK(plain, criterion, 500));
        QCOMPARE(computedValue(one.rows[2], criterion).has_value(), criterion == ModelColumn::hq);
    }
}

// No number is made up: without p (and no BIC that gives a whole one), an
// entropy or a sample larger than p + 1, the cell stays empty.
void TestModels::criteriaOnRequestNeedTheirInputs()
{
    std::vector<Candidate> rows = profiles();
    rows[2].bic = "6141.50";  // (BIC + 2 LL) / ln N is 25.955: no p
    rows[3].entropy = "";     // no EN
    rows[1].n = rows[0].n = "18"; // N = p + 1 for K = 2
    const Comparison c = compare(rows, criteriaOnRequest());
    QVERIFY(!c.rows[2].caic && !c.rows[2].awe && !c.rows[2].aweWithoutEn);
    QVERIFY(c.rows[2].clc); // needs no p
    QVERIFY(c.rows[3].caic && !c.rows[3].clc && !c.rows[3].awe && !c.rows[3].nec);
    QVERIFY(c.rows[3].aweWithoutEn);
    QVERIFY(!c.rows[1].aicc && c.rows[1].aic3);
    QVERIFY(c.rows[0].aicc); // N 18 > p + 1 = 9
}

// NEC(1) = 1: the one-class model is kept unless a K has NEC below 1; with no
// one-class model of the label there is nothing to measure against.
void TestModels::necKeepsOneClassUnlessBelowOne()
{
    std::vector<Candidate> rows = profiles();
    rows[1].entropy = "0.30"; // EN 242.6 against an LL gain of 150.15
    rows[2].entropy = "0.20";
    rows[3].entropy = "0.10";
    const Comparison poor = compare(rows, {ModelColumn::nec});
    QCOMPARE(*poor.rows[0].nec, 1.0);
    QVERIFY(*poor.rows[1].nec > 1 && *poor.rows[2].nec > 1 && *poor.rows[3].nec > 1);
    QCOMPARE(preferredK(poor, ModelColumn::nec, 500), std::optional<std::int64_t>(1));

    rows = profiles();
    rows[0].label = "equal";
    rows[1].label = rows[2].label = rows[3].label = "free";
    const Comparison apart = compare(rows, {ModelColumn::nec});
    QVERIFY(apart.rows[0].nec && !apart.rows[1].nec && !apart.rows[2].nec && !apart.rows[3].nec);
}

// The plot numbers the criteria it draws (their colours) among themselves, so
// that criteria far apart in the list never share a colour; a ratio such as
// NEC, on no scale the others share, is left off.
void TestModels::plotColoursEachCriterionDrawn()
{
    const std::vector<Candidate> rows = profiles();
    const PlotData plot = plotData(compare(rows, {ModelColumn::caic, ModelColumn::nec}), rows);
    std::map<Criterion, std::size_t> colours;
    for (const PlotSeries& series : plot.series) {
        QVERIFY(series.criterion != ModelColumn::nec);
        QCOMPARE(colours.emplace(series.criterion, series.criterionIndex).first->second,
                 series.criterionIndex);
    }
    // Tarnex, BIC and CAIC: the first three colours, each its own.
    QCOMPARE(colours.size(), std::size_t(3));
    QCOMPARE(colours[ModelColumn::tarnex], std::size_t(0));
    QCOMPARE(colours[ModelColumn::bic], std::size_t(1));
    QCOMPARE(colours[ModelColumn::caic], std::size_t(2));
}

void TestModels::axisTicksAreFewAndRound_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("fewest");
    QTest::newRow("the worked example") << 31800.0 << 32400.0 << false << 4;
    QTest::newRow("two BICs at 1e16") << 1e16 << 1e16 + 2 << false << 1; // steps below a double's
    QTest::newRow("K 2 and 2e9") << 2.0 << 2e9 << true << 4;
    QTest::newRow("K 1 to 4") << 1.0 << 4.0 << true << 4;
    QTest::newRow("the whole range of doubles") << -1.7e308 << 1.7e308 << false << 3;
    QTest::newRow("one value") << 5.0 << 5.0 << false << 1;
}

void TestModels::axisTicksAreFewAndRound()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(bool, whole);
    QFETCH(int, fewest);
    const std::vector<double> ticks = axisTicks(low, high, 12, whole);
    QVERIFY(int(ticks.size()) >= fewest);
    QVERIFY(ticks.size() <= 12);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        QVERIFY(ticks[i] >= low && ticks[i] <= high);
        QVERIFY(i == 0 || ticks[i] > ticks[i - 1]);
        if (whole)
            QCOMPARE(ticks[i], std::round(ticks[i]));
    }
    QVERIFY(axisTicks(std::nan(""), 1).empty());
    QVERIFY(axisTicks(0, HUGE_VAL).empty());
}

QTEST_APPLESS_MAIN(TestModels)
#include "tst_models.moc"
