/*
 * Checks how class posteriors, given as text or as a matrix, become a ClassQuality, and how that
 * in turn shapes a Candidate's entropy and the methods text. Small inputs are judged against
 * expectedOf(), a second calculation made straight from the values. The package fixtures are
 * judged against an entropy stored beside them. Reading gives two results, a quality and a list of
 * problems, and the tests pin down when both are present and when a refusal leaves no quality.
 * Random inputs use fixed seeds, and no test depends on another having run.
 */
#include "candidate.h"
#include "comparison.h"
#include "methodstext.h"
#include "number.h"
#include "posteriors.h"
#include "stdtext.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Posteriors of six cases in three classes, and what they make, computed here
// apart from the reader.
const std::vector<std::vector<double>> known = {
    {0.90, 0.05, 0.05}, {0.10, 0.80, 0.10}, {0.20, 0.20, 0.60},
    {0.70, 0.25, 0.05}, {0.05, 0.90, 0.05}, {0.30, 0.30, 0.40}};

// The figures a ClassQuality is compared with, as plain doubles: there is no optional here, so a
// figure that cannot be computed would show up as NaN or infinity.
struct Expected
{
    // Both entropies come from the same sum over the cases and differ only in the scale: the first
    // divides by n log k, the second by n times the entropy of the class proportions.
    double entropy, entropyR2, error;
    std::vector<double> proportions, modal, avePP, occ;
};

// Needs at least one row, rows of equal length, and for avePP and occ at least one case assigned
// to each class. For the six known cases the proportions are 0.375, 0.4167 and 0.2083, each class
// is modal for two cases, and avePP is 0.80, 0.85 and 0.50.
Expected expectedOf(const std::vector<std::vector<double>>& z)
{
    const std::size_t n = z.size(), k = z[0].size();
    Expected e;
    e.proportions.assign(k, 0);
    e.modal.assign(k, 0);
    std::vector<double> modalSums(k, 0);
    double en = 0, largest = 0;
    for (const auto& row : z) {
        std::size_t m = 0;
        for (std::size_t c = 0; c < k; ++c) {
            // A posterior of 0 adds nothing, the limit of p log p; without the test log(0) would
            // turn the sum into NaN.
            en -= row[c] > 0 ? row[c] * std::log(row[c]) : 0;
            e.proportions[c] += row[c] / double(n);
            // The strict comparison leaves a tie with the first of the tied classes.
            if (row[c] > row[m])
                m = c;
        }
        // Each case counts whole for its most likely class, while the proportions above share it
        // out over all classes by its posteriors.
        e.modal[m] += 1;
        modalSums[m] += row[m];
        largest += row[m];
    }
    double h = 0;
    for (std::size_t c = 0; c < k; ++c) {
        h -= e.proportions[c] * std::log(e.proportions[c]);
        // The mean posterior of the cases assigned to the class, for the class they were assigned
        // to: in the first known class (0.90 + 0.70) / 2 = 0.80. A class that is modal for no case
        // gives 0 / 0 here.
        const double ave = modalSums[c] / e.modal[c];
        e.avePP.push_back(ave);
        // Odds of a correct assignment over the odds of the class by its proportion alone. For the
        // first known class that is (0.80 / 0.20) / (0.375 / 0.625) = 4 / 0.6, about 6.67.
        e.occ.push_back((ave / (1 - ave)) / (e.proportions[c] / (1 - e.proportions[c])));
    }
    // n log k is the largest value the sum can take, reached when every case is spread evenly over
    // the classes, so the result runs from 0 for no separation to 1 for certainty.
    e.entropy = 1 - en / (double(n) * std::log(double(k)));
    e.entropyR2 = 1 - en / (double(n) * h);
    // One minus the mean of the largest posteriors; the known cases give 1 - 4.30 / 6, about
    // 0.283.
    e.error = 1 - largest / double(n);
    return e;
}

// The search resumes one character after each hit, so overlapping occurrences count separately:
// "aa" is found twice in "aaa".
int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A file that cannot be opened gives an empty array, the same as an empty file; packagesOutputs()
// checks for that before reading, so a missing fixture fails there by itself.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(TARNEX_FIXTURES "/posteriors/%1").arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPosteriors : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills the table
    // and the test then runs once for each row.
    void layouts_data();
    void layouts();
    void frequencyWeighted();
    void packagesOutputs_data();
    void packagesOutputs();
    void roundingIntervalHoldsTheExactEntropy_data();
    void roundingIntervalHoldsTheExactEntropy();
    void narrowerEntropyIsUsed();
    void methodsTextSaysHowModelsClassify();
    void methodsTextBoundsRoundDown();
    void fullySeparatedClasses();
    void saveFileAlonePointsToItsOutput();
    void encodingsOfCommonTools_data();
    void encodingsOfCommonTools();
    void badRowsAreRefused_data();
    void badRowsAreRefused();
    void numbersAsAFileOfThemAtFullPrecision();
};

// Writes the same six cases in each layout, so layouts() can hold all of them to a single
// expectation. What varies is the header, the separator, the padding and the columns that are not
// posteriors.
void TestPosteriors::layouts_data()
{
    QTest::addColumn<QString>("text");
    // With numbered set, a counter starting at from comes first: rows("", ",", true, 1) begins
    // with "1,0.90,0.05,0.05".
    const auto rows = [](const char* prefix, const char* separator, bool numbered, int from) {
        QString text;
        for (std::size_t i = 0; i < known.size(); ++i) {
            QStringList cells;
            if (numbered)
                cells << QString::number(int(i) + from);
            for (const double z : known[i])
                cells << QString::number(z, 'f', 2);
            text += QLatin1String(prefix) + cells.join(QLatin1String(separator)) + "\n";
        }
        return text;
    };
    QTest::newRow("R write.csv of mclust's z") << "\"\",\"V1\",\"V2\",\"V3\"\n" + rows("", ",", true, 1);
    QTest::newRow("pandas with its index") << ",0,1,2\n" + rows("", ",", true, 0);
    QTest::newRow("pandas without its index") << "0,1,2\n" + rows("", ",", false, 0);
    QTest::newRow("no header") << rows("", ",", false, 0);
    // Nothing names the first column here, so the counter 1 to 6 has to be told from a posterior
    // by its values; counted as a class, it would make four classes instead of three.
    QTest::newRow("no header, row numbers") << rows("", "\t", true, 1);
    QTest::newRow("Mplus names, space-aligned") << "CPROB1 CPROB2 CPROB3\n" + rows("  ", "   ", false, 0);
    QTest::newRow("semicolons, prob1..") << "prob1;prob2;prob3\n" + rows("", ";", false, 0);
    QString lcmm = "\"ID\",\"class\",\"prob1\",\"prob2\",\"prob3\"\n";
    for (std::size_t i = 0; i < known.size(); ++i) {
        const auto& z = known[i];
        // Classes are numbered from 1 in this column, hence the added 1; the first line becomes
        // "1,1,0.90,0.05,0.05", that is case, class, then the posteriors.
        const int modal = int(std::max_element(z.begin(), z.end()) - z.begin()) + 1;
        lcmm += QStringLiteral("%1,%2,%3,%4,%5\n")
                    .arg(i + 1)
                    .arg(modal)
                    .arg(z[0], 0, 'f', 2)
                    .arg(z[1], 0, 'f', 2)
                    .arg(z[2], 0, 'f', 2);
    }
    QTest::newRow("lcmm's pprob: the class column first") << lcmm;
}

void TestPosteriors::layouts()
{
    QFETCH(QString, text);
    const PosteriorReading reading = readPosteriors(stdText(text));
    // The message tests for an empty list itself, because it may be evaluated even when the check
    // passes, and problems[0] would then read past the end.
    QVERIFY2(reading.problems.empty(),
             reading.problems.empty() ? "" : reading.problems[0].reason.c_str());
    QVERIFY(reading.quality);
    const ClassQuality& q = *reading.quality;
    const Expected e = expectedOf(known);
    QCOMPARE(q.cases, 6.0);
    QCOMPARE(q.classes, std::size_t(3));
    // The two calculations may add in a different order, so they are compared within a tolerance.
    // It is wider for occ, where dividing by 1 - avePP magnifies a rounding difference.
    QVERIFY(std::abs(*q.relativeEntropy - e.entropy) < 1e-12);
    QVERIFY(std::abs(*q.entropyR2 - e.entropyR2) < 1e-12);
    QVERIFY(std::abs(q.classificationError - e.error) < 1e-12);
    for (std::size_t c = 0; c < 3; ++c) {
        QVERIFY(std::abs(q.proportions[c] - e.proportions[c]) < 1e-12);
        QCOMPARE(q.modalCounts[c], e.modal[c]);
        QVERIFY(std::abs(*q.avePP[c] - e.avePP[c]) < 1e-12);
        QVERIFY(std::abs(*q.occ[c] - e.occ[c]) < 1e-9);
    }
    QVERIFY(q.entropyLow <= e.entropy && e.entropy <= q.entropyHigh);
    // Taken from how the numbers are printed: every layout writes its posteriors with two
    // decimals, and the whole-number counter or class column must not lower that.
    QCOMPARE(q.decimals, 2);
}

// One row per response pattern with its frequency counts as that many cases.
void TestPosteriors::frequencyWeighted()
{
    const PosteriorReading reading =
        readPosteriors("freq,CPROB1,CPROB2,C\n3,0.9,0.1,1\n1,0.2,0.8,2\n");
    QVERIFY(reading.problems.empty());
    const ClassQuality& q = *reading.quality;
    // The row with frequency 3 is written out three times, so the weighted reading must equal an
    // unweighted one of four cases. The C column holds the assigned class and must not be taken
    // for a third posterior.
    const Expected e = expectedOf({{0.9, 0.1}, {0.9, 0.1}, {0.9, 0.1}, {0.2, 0.8}});
    QCOMPARE(q.cases, 4.0);
    QVERIFY(std::abs(*q.relativeEntropy - e.entropy) < 1e-12);
    QCOMPARE(q.modalCounts, (std::vector<double>{3, 1}));
    QVERIFY(std::abs(*q.avePP[0] - 0.9) < 1e-12);
    // A million cases read as a count, never "1e+06".
    const auto million = readPosteriors("freq,p1,p2\n999999,0.9,0.1\n1,0.2,0.8\n").quality;
    QVERIFY(million);
    QVERIFY2(qualitySummary(*million).find("of 1000000 cases") != std::string::npos,
             qualitySummary(*million).c_str());
}

// What R and pandas write, read against the entropy each computed itself.
void TestPosteriors::packagesOutputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("cases");
    QTest::newRow("mclust, faithful, VVV 3") << "mclust-faithful-z" << 272.0;
    QTest::newRow("scikit-learn, iris, 3 components") << "sklearn-iris-proba" << 150.0;
}

void TestPosteriors::packagesOutputs()
{
    QFETCH(QString, name);
    QFETCH(double, cases);
    const QByteArray text = fixture(qPrintable(name + ".csv"));
    // The expected entropy is a file of its own holding one number; it is trimmed so that a final
    // line end does not stop it from being parsed.
    const auto entropy = parseNumber(stdText(fixture(qPrintable(name + ".entropy")).trimmed()));
    QVERIFY(!text.isEmpty() && entropy);
    const PosteriorReading reading = readPosteriors(stdText(text));
    QVERIFY2(reading.problems.empty(),
             reading.problems.empty() ? "" : reading.problems[0].reason.c_str());
    QCOMPARE(reading.quality->cases, cases);
    QCOMPARE(reading.quality->classes, std::size_t(3));
    QVERIFY(std::abs(*reading.quality->relativeEntropy - *entropy) < 1e-9);
    // Printed with 15 or more significant digits: the interval is narrow.
    QVERIFY(reading.quality->entropyHigh - reading.quality->entropyLow < 1e-6);
}

void TestPosteriors::roundingIntervalHoldsTheExactEntropy_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("classes");
    QTest::newRow("3 decimals, 2 classes") << 3 << 2;
    QTest::newRow("3 decimals, 4 classes") << 3 << 4;
    QTest::newRow("2 decimals, 6 classes") << 2 << 6;
    QTest::newRow("4 decimals, 3 classes") << 4 << 3;
}

// Posteriors drawn, rounded as a program prints them, and read: the exact
// entropy of the drawn values lies within the interval every time.
void TestPosteriors::roundingIntervalHoldsTheExactEntropy()
{
    QFETCH(int, decimals);
    QFETCH(int, classes);
    // Each data row gets its own seed, the added part being 32, 34, 26 and 43, and the same one on
    // every run, so a failing trial can be repeated.
    std::mt19937_64 random(20261214u + unsigned(decimals * 10 + classes));
    std::gamma_distribution<double> gamma(0.3, 1.0); // peaked, as well-separated classes are
    for (int trial = 0; trial < 200; ++trial) {
        std::vector<std::vector<double>> z(300, std::vector<double>(std::size_t(classes)));
        std::string text;
        // Draws a row, scales it to sum to 1 and prints it rounded, while z keeps the unrounded
        // values. The tiny amount added to each draw keeps the sum above 0 and each value
        // positive.
        for (auto& row : z) {
            double sum = 0;
            for (double& value : row)
                sum += value = gamma(random) + 1e-12;
            std::string line;
            for (double& value : row) {
                value /= sum;
                line += (line.empty() ? "" : ",") + formatFixed(value, decimals);
            }
            text += line + "\n";
        }
        // Rounded cells need not sum to exactly 1: three thirds printed with three decimals make
        // 0.999. The reader has to accept such a row, or the trial fails here.
        const PosteriorReading reading = readPosteriors(text);
        QVERIFY2(reading.problems.empty(),
                 reading.problems.empty() ? "" : reading.problems[0].reason.c_str());
        // Computed from the values before rounding, which the reader never sees; the interval has
        // to allow for all that the printing lost.
        const double exact = expectedOf(z).entropy;
        QVERIFY2(reading.quality->entropyLow <= exact && exact <= reading.quality->entropyHigh,
                 qPrintable(QStringLiteral("trial %1: %2 outside [%3, %4]")
                                .arg(trial)
                                .arg(exact, 0, 'g', 10)
                                .arg(reading.quality->entropyLow, 0, 'g', 10)
                                .arg(reading.quality->entropyHigh, 0, 'g', 10)));
    }
}

// The entropy the comparison uses is the one known more narrowly, and the
// model's conversions say which.
void TestPosteriors::narrowerEntropyIsUsed()
{
    const ClassQuality exact =
        *readPosteriors(stdText(fixture("mclust-faithful-z.csv"))).quality;
    // An entropy printed as .881 may be anything from 0.8805 to 0.8815, a width of 0.001, whereas
    // the posteriors in this fixture fix it to within a millionth, so theirs replaces it.
    Candidate printed;
    printed.entropy = ".881";
    QVERIFY(attachClassQuality(printed, exact, "z.csv").empty());
    QCOMPARE(printed.entropy, std::string("0.881048034"));
    QVERIFY(printed.conversions.back().find("in place of .881") != std::string::npos);
    QVERIFY(printed.classification);

    // Posteriors with one decimal know E less well than an entropy printed with five.
    const ClassQuality rough = *readPosteriors("V1,V2\n0.9,0.1\n0.8,0.2\n0.1,0.9\n").quality;
    // The reverse case: five decimals leave a width of only 0.00001, so the printed entropy stays
    // as it is and the note says so.
    Candidate precise;
    precise.entropy = std::string(formatFixed(*rough.relativeEntropy, 5));
    QVERIFY(attachClassQuality(precise, rough, "rough.csv").empty());
    QCOMPARE(precise.entropy, formatFixed(*rough.relativeEntropy, 5));
    QVERIFY(precise.conversions.back().find("as printed") != std::string::npos);

    // With no entropy printed, the posteriors' is printed with the decimals
    // whose rounding covers its interval, or not at all when even one is too many.
    const ClassQuality twoDecimals =
        *readPosteriors("V1,V2\n0.95,0.05\n0.85,0.15\n0.03,0.97\n0.60,0.40\n").quality;
    // Each quality is attached to a fresh Candidate, since an entropy set in one round would count
    // as printed in the next.
    for (const ClassQuality* quality : {&exact, &twoDecimals, &rough}) {
        Candidate none;
        QVERIFY(attachClassQuality(none, *quality, "p.csv").empty());
        if (none.entropy.empty()) {
            QVERIFY(none.conversions.back().find("no entropy") != std::string::npos);
            // One decimal covers a width of 0.1, so leaving the entropy out is right only when the
            // interval is wider than that.
            QVERIFY(quality->entropyHigh - quality->entropyLow > 0.1);
            continue;
        }
        const double covering = *parseNumber(none.entropy);
        // Half a unit of the last digit either way is what a rounded number stands for: 0.88
        // covers 0.875 to 0.885, and the whole interval must lie inside.
        const double half = unitOfLastDigit(none.entropy) / 2;
        QVERIFY(covering - half <= quality->entropyLow && quality->entropyHigh <= covering + half);
    }
}

// Only the second model gets posteriors, and it is made the preferred one by raising the first
// one's BIC from 100 to 200, above its own 101. The sentence on classification must therefore
// speak of K = 3 and not of the first model.
void TestPosteriors::methodsTextSaysHowModelsClassify()
{
    std::vector<Candidate> models(2);
    for (std::size_t i = 0; i < models.size(); ++i) {
        models[i].n = "6";
        models[i].k = std::to_string(i + 2);
        models[i].bic = std::to_string(100 + i);
    }
    std::string text;
    for (const auto& row : known)
        text += formatFixed(row[0], 2) + "," + formatFixed(row[1], 2) + "," + formatFixed(row[2], 2) + "\n";
    models[0].bic = "200"; // K = 3 is preferred
    models[0].entropy = "0.5";
    const Expected e = expectedOf(known);
    models[1].entropy = formatFixed(e.entropy, 3);
    attachClassQuality(models[1], *readPosteriors(text).quality, "z.csv");
    const std::string methods = methodsText(models, compare(models), "Tarnex 1.1");
    QVERIFY2(methods.find("the preferred model (K = 3) had a relative entropy of " +
                          formatFixed(e.entropy, 3)) != std::string::npos,
             methods.c_str());
    // A lower bound is printed rounded down, so that it stays true.
    const double least = *std::min_element(e.avePP.begin(), e.avePP.end());
    // The smallest avePP of the known cases is 0.50, in the third class, so the text has to say
    // "at least 0.50".
    QVERIFY(methods.find("at least " + formatFixed(std::floor(least * 100) / 100, 2)) !=
            std::string::npos);
    QVERIFY(methods.find("Nagin, D. S. (2005)") != std::string::npos); // listed once cited
    QCOMPARE(countOf(methods, "0.70"), 1);                              // the thresholds once
}

// "At least" is never rounded up: 0.9978 is at least 0.99, not at least 1.00;
// and with posteriors for every model, only the preferred one is described.
void TestPosteriors::fullySeparatedClasses()
{
    // Every case certain: E is 1, its interval stays within 0 to 1, and the odds
    // of correct classification are infinite, a result rather than a gap.
    const PosteriorReading r = readPosteriors("V1,V2\n1,0\n0,1\n1,0\n0.0,1.0\n");
    QVERIFY(r.quality);
    QCOMPARE(*r.quality->relativeEntropy, 1.0);
    QVERIFY(r.quality->entropyLow >= 0 && r.quality->entropyHigh == 1.0);
    // Both cases of the first class have posterior 1, so the odds are 1 / 0 against even odds from
    // a proportion of 0.5. The value has to be present as well as infinite: an empty optional
    // would mean that there is no result.
    QVERIFY(r.quality->occ[0] && std::isinf(*r.quality->occ[0]));
}

// The qualities are filled in by hand rather than read, which allows an avePP of exactly 0.9978 in
// every class. The BICs are 1000, 1100 and 1200, so the first model, K = 2, is preferred.
void TestPosteriors::methodsTextBoundsRoundDown()
{
    std::vector<Candidate> models(3);
    for (std::size_t i = 0; i < models.size(); ++i) {
        models[i].label = "VVV";
        models[i].n = "1000";
        models[i].k = std::to_string(i + 2);
        models[i].bic = std::to_string(1000 + 100 * i);
        models[i].entropy = "0.9";
        ClassQuality q;
        q.cases = 1000;
        q.classes = i + 2;
        q.entropyNats = 10;
        q.proportions.assign(q.classes, 1.0 / double(q.classes));
        q.modalCounts.assign(q.classes, 1000.0 / double(q.classes));
        q.avePP.assign(q.classes, 0.9978);
        // Comes after the fields above are set and before the copy into the model, so that the
        // stored copy is the completed one.
        completeClassQuality(q);
        models[i].classification = q;
    }
    const std::string methods = methodsText(models, compare(models), "Tarnex 1.1");
    QVERIFY2(methods.find("at least 0.99 in each class") != std::string::npos, methods.c_str());
    // Rounding 0.9978 to the nearest hundredth would print 1.00, so that text must appear nowhere.
    QVERIFY(methods.find("1.00") == std::string::npos);
    // All three models carry a classification, yet the sentence may occur once only.
    QCOMPARE(countOf(methods, "had a relative entropy"), 1);
    QVERIFY(methods.find("(K = 2, VVV)") != std::string::npos);
}

// A file of Mplus' SAVEDATA given alone (no header, data before the
// posteriors) is refused with a pointer to its output, which describes it.
void TestPosteriors::saveFileAlonePointsToItsOutput()
{
    // The numbers alone do not show where the posteriors are: 0.300 and 0.700 sum to 1, and so do
    // 0.700, 0.200 and 0.100.
    const PosteriorReading saved =
        readPosteriors("     1.250     0.300     0.700     0.200     0.100     1.000     1\n");
    QVERIFY(!saved.quality && saved.problems.size() == 1);
    QVERIFY2(saved.problems[0].reason.find("read with its output") != std::string::npos,
             saved.problems[0].reason.c_str());
}

// Each row goes between two good ones in badRowsAreRefused(), and the reason is a part of the
// message expected for it.
void TestPosteriors::badRowsAreRefused_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not summing to 1") << "0.50,0.30,0.10" << "sum to 0.9";
    // These cells do sum to 1, so only the check of each cell's range can refuse the row.
    QTest::newRow("negative") << "-0.1,0.6,0.5" << "outside 0 to 1";
    QTest::newRow("Mplus' missing symbol") << "*,0.6,0.4" << "a missing value";
    QTest::newRow("NA") << "NA,0.6,0.4" << "a missing value";
    // This row also sums to 1; only its length against the first row gives it away.
    QTest::newRow("a class short") << "0.6,0.4" << "2 cells where the first row has 3";
    // A zero printed with an absurd exponent is no posterior that sums to 1.
    QTest::newRow("zeros with huge exponents") << "0e2147483647,0e400,0" << "sum to 0";
}

// A bad row is named with its line and reason and counts for nothing; the
// rows around it are read.
// What common tools write around the numbers: a byte order mark (Excel's
// "CSV UTF-8"), lines ended by CR alone, UTF-16, and a header or none.
void TestPosteriors::encodingsOfCommonTools_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem"); // empty when the file reads as three cases
    const QByteArray rows = "0.9,0.1\n0.2,0.8\n0.6,0.4\n";
    QTest::newRow("BOM and a V1,V2 header") << "\xEF\xBB\xBFV1,V2\n" + rows << "";
    // The mark is joined to the rows at run time: written in one literal, the 0 of "0.9" would be
    // read as a further digit of the last hex escape. The V in the case above is no hex digit and
    // can follow directly.
    QTest::newRow("BOM and no header") << "\xEF\xBB\xBF" + rows << "";
    QTest::newRow("CR line ends") << QByteArray(rows).replace('\n', '\r') << "";
    QTest::newRow("CR LF line ends") << QByteArray(rows).replace("\n", "\r\n") << "";
    // The byte order mark of little-endian UTF-16, so each ASCII character follows as its own byte
    // and then a zero byte.
    QByteArray utf16("\xFF\xFE");
    for (const char c : QByteArray("V1,V2\n") + rows)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16") << utf16 << "is UTF-16 text, which Tarnex does not read";
}

void TestPosteriors::encodingsOfCommonTools()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    {
        const PosteriorReading reading = readPosteriors(stdText(text));
        if (problem.isEmpty()) {
            QVERIFY2(reading.problems.empty(),
                     reading.problems.empty() ? "" : reading.problems.front().reason.c_str());
            QVERIFY(reading.quality);
            QCOMPARE(reading.quality->cases, 3.0);
            QCOMPARE(reading.quality->classes, std::size_t(2));
        } else {
            // Text in an encoding that is not read gives no quality at all, unlike a single bad
            // row, which leaves the other rows standing.
            QVERIFY(!reading.quality);
            QVERIFY(QString::fromStdString(reading.problems.at(0).reason).contains(problem));
        }
    }
}

void TestPosteriors::badRowsAreRefused()
{
    QFETCH(QString, row);
    QFETCH(QString, reason);
    const PosteriorReading reading =
        readPosteriors(stdText("V1,V2,V3\n0.8,0.1,0.1\n" + row + "\n0.1,0.1,0.8\n"));
    QCOMPARE(reading.problems.size(), std::size_t(1));
    QCOMPARE(reading.problems[0].line, std::size_t(3));
    QVERIFY2(QString::fromStdString(reading.problems[0].reason).contains(reason),
             reading.problems[0].reason.c_str());
    // A problem does not rule out a quality: the rows before and after the bad one still make two
    // cases.
    QCOMPARE(reading.quality->cases, 2.0);
}

// A matrix of numbers (as R holds one, column after column) gives what the same
// values printed at full precision give; a row with a missing value is refused
// by its number, the others read.
void TestPosteriors::numbersAsAFileOfThemAtFullPrecision()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0, 1);
    const std::size_t rows = 200, classes = 3;
    // Stored column after column, so row r of class c is at c * rows + r.
    std::vector<double> matrix(rows * classes), weights(rows);
    std::string text;
    for (std::size_t r = 0; r < rows; ++r) {
        double z[3], sum = 0;
        for (double& v : z)
            sum += (v = uniform(random) + 0.01);
        for (std::size_t c = 0; c < classes; ++c)
            matrix[c * rows + r] = z[c] / sum;
        // Weights run 1, 2, 3 and repeat, which makes 399 cases of the 200 rows; weights ignored
        // on either side would show in the count.
        weights[r] = double(1 + r % 3);
        for (std::size_t c = 0; c < classes; ++c)
            text += formatShortest(matrix[c * rows + r]) + ",";
        text += formatShortest(weights[r]) + "\n";
    }
    const PosteriorReading numbers = posteriorsOfMatrix(matrix.data(), rows, classes, weights.data());
    const PosteriorReading file = readPosteriors("V1,V2,V3,freq\n" + text);
    QVERIFY(numbers.quality && file.quality && numbers.problems.empty());
    const ClassQuality &a = *numbers.quality, &b = *file.quality;
    QCOMPARE(a.cases, b.cases);
    QCOMPARE(a.classes, b.classes);
    // The tolerance is near the limit of a double, so a digit lost in printing or parsing the text
    // would show.
    QVERIFY(std::abs(*a.relativeEntropy - *b.relativeEntropy) < 1e-14);
    for (std::size_t c = 0; c < classes; ++c) {
        QVERIFY(std::abs(a.proportions[c] - b.proportions[c]) < 1e-14);
        QCOMPARE(a.modalCounts[c], b.modalCounts[c]);
        QVERIFY(std::abs(*a.avePP[c] - *b.avePP[c]) < 1e-14);
    }
    QVERIFY(a.fullPrecision);

    // Row index 4 of the second class, element 204 of the array. Problems number rows from 1,
    // hence the 5 expected below.
    matrix[1 * rows + 4] = std::nan("");
    // Called without weights this time, so each row is one case and the refused row lowers the
    // count from 200 to 199.
    const PosteriorReading missing = posteriorsOfMatrix(matrix.data(), rows, classes);
    QCOMPARE(missing.problems.size(), std::size_t(1));
    QCOMPARE(missing.problems.front().line, std::size_t(5));
    QCOMPARE(missing.quality->cases, double(rows - 1));
}

// Runs the tests without creating an application object, as nothing here uses an event loop or
// windows. The moc output is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_APPLESS_MAIN(TestPosteriors)
#include "tst_posteriors.moc"
