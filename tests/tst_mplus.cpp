#include "mplusoutput.h"
#include "stdtext.h"

#include <QFile>
#include <QTest>

// Mplus output files read for the comparison, from a fixture written after the
// layout that researchers bring, and variants of it made by editing its text.
namespace {

std::string fixture()
{
    QFile file(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return stdText(file.readAll());
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        qFatal("fixture has no %s", from.c_str());
    return text.replace(at, from.size(), to);
}

} // namespace

class TestMplus : public QObject
{
    Q_OBJECT

private slots:
    void readsTheModel();
    void crLfLineEnds();
    void unusableFiles_data();
    void unusableFiles();
    void warnings();
    void seriesLabels_data();
    void seriesLabels();
    void inputEcho();
    void replicationOnlyAsStated();
};

void TestMplus::readsTheModel()
{
    const MplusReading r = readMplusOutput(fixture(), "three.out");
    QVERIFY(r.read());
    const Candidate& m = *r.model;
    QCOMPARE(m.label, std::string("equal variances")); // the series, K left out
    QCOMPARE(m.n, std::string("850"));
    QCOMPARE(m.k, std::string("3"));
    QCOMPARE(m.ll, std::string("-4120.515"));
    QCOMPARE(m.parameters, std::string("23"));
    QCOMPARE(m.aic, std::string("8287.030"));
    QCOMPARE(m.bic, std::string("8396.164"));
    QCOMPARE(m.sabic, std::string("8323.124"));
    QCOMPARE(m.entropy, std::string("0.774"));
    QCOMPARE(m.smallestClass, std::string("0.15985")); // the estimated model's block
    QCOMPARE(m.lmrP, std::string("0.0013"));           // the adjusted test
    QCOMPARE(m.notes, std::string("VLMR p = 0.0011"));
    QCOMPARE(m.blrtP, std::string("0.0000"));
    QCOMPARE(m.source, std::string("three.out; TITLE: three classes, equal variances"));
    QVERIFY(r.replicated && r.terminatedNormally && r.warnings.empty());
}

void TestMplus::crLfLineEnds()
{
    std::string text = fixture(), windows;
    for (const char c : text)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const MplusReading r = readMplusOutput(windows, "three.out");
    QVERIFY(r.read());
    QCOMPARE(r.model->bic, std::string("8396.164"));
    QCOMPARE(r.model->label, std::string("equal variances"));
}

void TestMplus::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    const std::string base = fixture();
    QTest::newRow("not Mplus") << QByteArray("N,K,BIC\n850,3,8396.164\n") << "not an Mplus output";
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << "not an Mplus output";
    QTest::newRow("one line of 20 MB") << QByteArray(20 << 20, 'M') << "not an Mplus output";
    QTest::newRow("an error") << bytesOf(
                                     replaced(base, "SUMMARY OF ANALYSIS",
                                              "*** ERROR in VARIABLE command\nSUMMARY"))
                              << "error";
    QTest::newRow("no fit information")
        << bytesOf(replaced(base, "MODEL FIT INFORMATION", "MODEL RESULTS"))
        << "no MODEL FIT INFORMATION";
    // A count is whole: found by fuzzing, where a figure stood after the words.
    QTest::newRow("observations not whole")
        << bytesOf(replaced(base, "observations                                         850",
                            "observations                                         8396.164"))
        << "names no number of observations";
    QTest::newRow("two latent variables")
        << bytesOf(replaced(base, "CLASSES = c(3);", "CLASSES = c1(2) c2(3);"))
        << "more than one categorical latent variable";
    QTest::newRow("a value not read whole")
        << bytesOf(
               replaced(base, "Number of observations                                         850",
                        "Number of observations                                         850x"))
        << "names no number of observations";
    QTest::newRow("a sample size too large to count")
        << bytesOf(
               replaced(base, "Number of observations                                         850",
                        "Number of observations                                        1e30"))
        << "names no number of observations";
    QTest::newRow("not a mixture model")
        << bytesOf(replaced(base, "     CLASSES = c(3);\n", ""))
        << "is no mixture model: its input names no CLASSES";
    QTest::newRow("did not terminate normally")
        << bytesOf(
               replaced(replaced(base, "MODEL FIT INFORMATION", "MODEL RESULTS"),
                        "THE MODEL ESTIMATION TERMINATED NORMALLY",
                        "THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO AN ERROR IN THE\n"
                        "     COMPUTATION.  CHANGE YOUR MODEL AND/OR STARTING VALUES."))
        << "did not terminate normally (THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO "
           "AN ERROR IN THE COMPUTATION.  CHANGE YOUR MODEL AND/OR STARTING VALUES.)";
}

void TestMplus::unusableFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const MplusReading r = readMplusOutput(stdText(text), "model.out");
    QVERIFY(!r.read());
    QVERIFY2(QString::fromStdString(r.problem).contains(problem), r.problem.c_str());
    QVERIFY(!r.model); // nothing of it is offered
}

void TestMplus::warnings()
{
    std::string text = replaced(fixture(), "THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED",
                                "WARNING:  THE BEST LOGLIKELIHOOD VALUE WAS NOT REPLICATED");
    text = replaced(text, "THE MODEL ESTIMATION TERMINATED NORMALLY",
                    "THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO AN ERROR");
    text = replaced(text, "  TITLE: three classes, equal variances\n", "");
    text = replaced(text, "CLASSES = c(3);", "classes = c (3);");
    const MplusReading r = readMplusOutput(text, "c3.out");
    QVERIFY(r.read());
    QCOMPARE(r.model->k, std::string("3"));
    QCOMPARE(r.model->label, std::string()); // no TITLE, and the file's name is only K
    QCOMPARE(r.warnings.size(), std::size_t(2));
    QVERIFY(r.model->source.find("did not terminate normally") != std::string::npos);
    QVERIFY(r.model->source.find("not replicated") != std::string::npos);

    // A value that is not read whole is not offered at all.
    const MplusReading garbled =
        readMplusOutput(replaced(fixture(), "8396.164", "8396.\xff\xfe"), "c3.out");
    QVERIFY(garbled.read());
    QCOMPARE(garbled.model->bic, std::string());
    QCOMPARE(garbled.model->aic, std::string("8287.030"));
}

void TestMplus::seriesLabels_data()
{
    QTest::addColumn<QString>("title"); // empty: no TITLE at all
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");
    const QString file = QStringLiteral("model.out");
    QTest::newRow("count and word inside")
        << "LPA with 3 classes, equal variances" << file << "LPA, equal variances";
    QTest::newRow("1-Class") << "1-Class"
                             << "lpa_c1.out"
                             << "lpa";
    QTest::newRow("6-Class, free") << "6-Class (free variances)" << file << "(free variances)";
    QTest::newRow("Profile 2") << "Profile 2"
                               << "enum_k2.out"
                               << "enum";
    QTest::newRow("2 classes") << "Survey LCA 2 classes" << file << "Survey LCA";
    QTest::newRow("number word") << "Three-class model, depression items" << file
                                 << "depression items";
    QTest::newRow("K = 4") << "GMM K = 4" << file << "GMM";
    QTest::newRow("no count in the title") << "Depression items" << file << "Depression items";
    QTest::newRow("no TITLE, file with _c3") << ""
                                             << "depression_c3.out"
                                             << "depression";
    QTest::newRow("no TITLE, file with 3class") << ""
                                                << "lca-3class-free.out"
                                                << "lca-free";
    QTest::newRow("no TITLE, file is K alone") << ""
                                               << "c4.out"
                                               << "";
}

void TestMplus::seriesLabels()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QFETCH(QString, label);
    const std::string line =
        title.isEmpty() ? std::string() : "  TITLE: " + stdText(title) + "\n";
    const std::string text = replaced(fixture(), "  TITLE: three classes, equal variances\n", line);
    const MplusReading r = readMplusOutput(text, stdText(fileName));
    QVERIFY(r.read());
    QCOMPARE(QString::fromStdString(r.model->label), label);
    if (!title.isEmpty()) // the whole TITLE is kept with the row
        QVERIFY(r.model->source.find("TITLE: " + stdText(title)) != std::string::npos);
}

void TestMplus::inputEcho()
{
    // The title on the lines after TITLE:, and a commented-out class count above the real one.
    std::string text = replaced(fixture(), "  TITLE: three classes, equal variances\n",
                                "  TITLE:\n    Youth survey,\n    4 classes ! first try\n");
    text = replaced(text, "     CLASSES = c(3);", "  !  CLASSES = c(2);\n     CLASSES = c(3);");
    const MplusReading r = readMplusOutput(text, "x.out");
    QVERIFY(r.read());
    QCOMPARE(r.model->k, std::string("3"));
    QCOMPARE(r.model->label, std::string("Youth survey"));
    QVERIFY(r.model->source.find("TITLE: Youth survey, 4 classes") != std::string::npos);
}

void TestMplus::replicationOnlyAsStated()
{
    // A one-class run and a run with STARTS = 0 say nothing of replication.
    const std::string silent = replaced(
        fixture(),
        "THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED.  RERUN WITH AT LEAST TWICE THE", "");
    const MplusReading r = readMplusOutput(silent, "x.out");
    QVERIFY(r.read());
    QVERIFY(r.warnings.empty());
    QVERIFY(r.model->source.find("replicated") == std::string::npos);
    const MplusReading stated = readMplusOutput(
        replaced(fixture(), "HAS BEEN REPLICATED", "HAS NOT BEEN REPLICATED"), "x.out");
    QCOMPARE(stated.warnings,
             std::vector<std::string>{"the best log-likelihood was not replicated"});
}

QTEST_APPLESS_MAIN(TestMplus)
#include "tst_mplus.moc"
