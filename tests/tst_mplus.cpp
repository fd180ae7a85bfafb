/*
 * Feeds readMplusOutput() the text of one Mplus output, whole or with a phrase swapped, and
 * compares the figures, label, warnings or problem text it gives back. The tests share no state:
 * they start from a fresh read of the fixture, edit that copy and read the result, so they can run
 * alone or in another order. Where a test has a table, QtTest calls the function with the _data
 * ending first, then runs the test once per row, and QFETCH picks the row's values by column name
 * and type. The edits name phrases of the fixture letter for letter, spaces included, so a change
 * to the fixture's wording or layout has to be carried into them.
 */
#include "mplusoutput.h"
#include "reportcheck.h"
#include "stdtext.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>

// Mplus output files read for the comparison, from a fixture written after the
// layout that researchers bring, and variants of it made by editing its text.
namespace {

// The directory macro has to be a string literal, since it is joined to the file name at compile
// time. The file is opened without text translation, so its line ends arrive as stored; edits that
// contain a line feed need the fixture saved with plain LF.
std::string fixture()
{
    QFile file(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return stdText(file.readAll());
}

// Works on its own copy and changes only the first place where the phrase stands, so a phrase that
// also occurs earlier in the output would put the edit in the wrong spot. A phrase that is not
// found aborts the run: otherwise the variant would equal the fixture, and a test that expects
// nothing unusual would pass without testing anything.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        qFatal("fixture has no %s", from.c_str());
    return text.replace(at, from.size(), to);
}

} // namespace

// QtTest finds the tests through the meta-object, so a new one has to be declared under private
// slots. A table function must carry its test's name plus _data, or it would be run as a test
// itself.
class TestMplus : public QObject
{
    Q_OBJECT

private slots:
    void readsTheModel();
    void crLfLineEnds();
    void unusableFiles_data();
    void unusableFiles();
    void warnings();
    void estimationWarningsGoWithTheModel_data();
    void estimationWarningsGoWithTheModel();
    void seriesLabels_data();
    void seriesLabels();
    void inputEcho();
    void replicationOnlyAsStated();
    void classTablesGiveTheClassification_data();
    void classTablesGiveTheClassification();
    void saveDataInformation_data();
    void saveDataInformation();
};

void TestMplus::readsTheModel()
{
    const MplusReading r = readMplusOutput(fixture(), "three.out");
    QVERIFY(r.read());
    const Candidate& m = *r.model;
    QCOMPARE(m.label, std::string("equal variances")); // the series, K left out
    // The figures are compared as text, not as numbers, so the digits Mplus printed have to
    // survive: 8287.030 keeps its last zero, and a p of 0.0000 is not shortened to 0.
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
    // The output has two likelihood ratio p-values. The adjusted one fills lmrP, and the
    // unadjusted 0.0011 is kept only as a note.
    QCOMPARE(m.notes, std::string("VLMR p = 0.0011"));
    QCOMPARE(m.blrtP, std::string("0.0000"));
    QCOMPARE(m.source, std::string("three.out; TITLE: three classes, equal variances"));
    QVERIFY(r.replicated && r.terminatedNormally && r.warnings.empty());
}

void TestMplus::crLfLineEnds()
{
    std::string text = fixture(), windows;
    // Puts a carriage return before each line feed. One left at the end of a line would show up in
    // the label or the BIC, which are compared whole below.
    for (const char c : text)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const MplusReading r = readMplusOutput(windows, "three.out");
    QVERIFY(r.read());
    QCOMPARE(r.model->bic, std::string("8396.164"));
    QCOMPARE(r.model->label, std::string("equal variances"));
}

// A row holds the text to read and a fragment that the problem message must contain. Most rows
// spoil one thing in a good output, so the refusal can be traced to that one thing.
void TestMplus::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    const std::string base = fixture();
    QTest::newRow("not Mplus") << QByteArray("N,K,BIC\n850,3,8396.164\n") << "not an Mplus output";
    // The length is given because the bytes end in three zeros; without it the array would stop at
    // the first of them. 4 + 4 + 3 bytes make 11.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11) << "not an Mplus output";
    // 20 << 20 is 20 971 520 bytes without a single line end, so the reader meets one huge line.
    QTest::newRow("one line of 20 MB") << QByteArray(20 << 20, 'M') << "not an Mplus output";
    // The fit information is still in this text, so the error message alone must be enough to
    // refuse it.
    QTest::newRow("an error") << bytesOf(
                                     replaced(base, "SUMMARY OF ANALYSIS",
                                              "*** ERROR in VARIABLE command\nSUMMARY"))
                              << "error";
    // Only the heading is renamed. The figures below it remain, and must not be picked up without
    // it.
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
    // The digits before the x must not be taken as 850: a number with something stuck to it counts
    // as no number.
    QTest::newRow("a value not read whole")
        << bytesOf(
               replaced(base, "Number of observations                                         850",
                        "Number of observations                                         850x"))
        << "names no number of observations";
    // 1e30 is a whole number, but far beyond the largest 64-bit integer, about 1.8e19, so
    // converting it to a count would overflow.
    QTest::newRow("a sample size too large to count")
        << bytesOf(
               replaced(base, "Number of observations                                         850",
                        "Number of observations                                        1e30"))
        << "names no number of observations";
    QTest::newRow("not a mixture model")
        << bytesOf(replaced(base, "     CLASSES = c(3);\n", ""))
        << "is no mixture model: its input names no CLASSES";
    // The fit heading has to go as well: with fit information present, such an output is read and
    // only warned about, as warnings() checks. The expected text shows how the message is joined:
    // the line break and the indent after it become one space, while the two spaces inside the
    // second line stay.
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
    // The comparison is case-sensitive and looks for a fragment, so a row need not repeat the
    // whole message. The full problem is printed on failure.
    QVERIFY2(QString::fromStdString(r.problem).contains(problem), r.problem.c_str());
    QVERIFY(!r.model); // nothing of it is offered
}

// Makes four edits to one text, and only two of them may lead to warnings. The missing TITLE and
// the other spelling of CLASSES must be accepted silently.
void TestMplus::warnings()
{
    std::string text = replaced(fixture(), "THE BEST LOGLIKELIHOOD VALUE HAS BEEN REPLICATED",
                                "WARNING:  THE BEST LOGLIKELIHOOD VALUE WAS NOT REPLICATED");
    text = replaced(text, "THE MODEL ESTIMATION TERMINATED NORMALLY",
                    "THE MODEL ESTIMATION DID NOT TERMINATE NORMALLY DUE TO AN ERROR");
    text = replaced(text, "  TITLE: three classes, equal variances\n", "");
    // Mplus input does not distinguish case, so small letters and a space before the bracket must
    // still give K = 3.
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
    // One damaged figure costs only itself; the AIC is still offered.
    QCOMPARE(garbled.model->aic, std::string("8287.030"));
}

void TestMplus::estimationWarningsGoWithTheModel_data()
{
    QTest::addColumn<QString>("message");  // put before the estimation's end
    QTest::addColumn<QString>("expected"); // the warning and note, or none
    // The expected text is taken from estimationWarnings by position, here 0, then 2 and 1 below.
    // Rewording an entry leaves these rows valid, but reordering the table means changing the
    // indexes here.
    QTest::newRow("fixed to avoid singularity")
        << "     ONE OR MORE PARAMETERS WERE FIXED TO AVOID SINGULARITY OF THE\n"
           "     INFORMATION MATRIX. THE SINGULARITY IS MOST LIKELY BECAUSE THE\n"
           "     MODEL IS NOT IDENTIFIED.\n"
        << QString::fromUtf8(estimationWarnings[0]);
    QTest::newRow("a saddle point")
        << "     WARNING: THE MODEL ESTIMATION HAS REACHED A SADDLE POINT OR A POINT WHERE THE\n"
           "     OBSERVED AND THE EXPECTED INFORMATION MATRICES DO NOT MATCH.\n"
        << QString::fromUtf8(estimationWarnings[2]);
    QTest::newRow("standard errors")
        << "     THE STANDARD ERRORS OF THE MODEL PARAMETER ESTIMATES MAY NOT BE\n"
           "     TRUSTWORTHY FOR SOME PARAMETERS DUE TO A NON-POSITIVE DEFINITE\n"
           "     FIRST-ORDER DERIVATIVE PRODUCT MATRIX.\n"
        << QString::fromUtf8(estimationWarnings[1]);
    // This message has no fixed wording of its own: a general phrase is followed by the message in
    // small letters, with its double space after the colon reduced to one.
    QTest::newRow("another matrix")
        << "     WARNING:  THE LATENT VARIABLE COVARIANCE MATRIX (PSI) IS NOT POSITIVE DEFINITE.\n"
        << "a matrix is not positive definite: warning: the latent variable covariance matrix "
           "(psi) is not positive definite.";
    // The control row: an ordinary message in the same place must bring neither a warning nor a
    // note.
    QTest::newRow("none") << "     THE MODEL ESTIMATION TERMINATED NORMALLY\n" << QString();
}

// What Mplus warns of the estimation before its fit information goes with the
// model, as a warning and a note, in Mplus's words shortened.
void TestMplus::estimationWarningsGoWithTheModel()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // Where Mplus prints them: just before it says how the estimation ended.
    const std::string text =
        replaced(fixture(), "THE MODEL ESTIMATION TERMINATED NORMALLY",
                 stdText(message) + "\n\nTHE MODEL ESTIMATION TERMINATED NORMALLY");
    const MplusReading r = readMplusOutput(text, "c3.out");
    QVERIFY(r.read());
    const std::string wanted = stdText(expected);
    // In the warnings the text must be an entry by itself, whereas the notes are one string that
    // may hold other things, so there it is searched for.
    const bool warned = std::find(r.warnings.begin(), r.warnings.end(), wanted) != r.warnings.end();
    QCOMPARE(warned, !wanted.empty());
    // Searching for an empty string succeeds at position 0, so without the second condition the
    // row "none" would look as if it had a note.
    QCOMPARE(r.model->notes.find(wanted) != std::string::npos && !wanted.empty(), !wanted.empty());
    if (wanted.empty())
        QCOMPARE(r.warnings.size(), std::size_t(0));
    // The check before reporting names the model.
    const std::vector<std::string> check = reportCheck({*r.model}, compare({*r.model}));
    QCOMPARE(std::any_of(check.begin(), check.end(),
                         [](const std::string& line) { return line.starts_with("Mplus warned"); }),
             !wanted.empty());
    // An output cut short is read, with its warning.
    const MplusReading cut = readMplusOutput(text.substr(0, text.find("Beginning Time")), "c3.out");
    // The cut falls where the closing lines with the run's times begin, so the fit information is
    // still there. If that phrase were not in the fixture, find() would give npos and substr()
    // would pass the whole text on uncut.
    QVERIFY(cut.read() && cut.cutShort);
    QVERIFY(std::find(cut.warnings.begin(), cut.warnings.end(),
                      "the output ends before Mplus finished writing it") != cut.warnings.end());
}

// The label is what stays the same across runs that differ in K, so the class count is taken out
// of the title. CLASSES remains c(3) in these rows while the titles say 1, 2, 4 or 6: the count is
// recognised by its form, not by agreeing with K.
void TestMplus::seriesLabels_data()
{
    QTest::addColumn<QString>("title"); // empty: no TITLE at all
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");
    const QString file = QStringLiteral("model.out");
    // The linking word goes with the count: removing only "3 classes" would leave "LPA with, equal
    // variances".
    QTest::newRow("count and word inside")
        << "LPA with 3 classes, equal variances" << file << "LPA, equal variances";
    // Nothing is left of this title once the count is gone, so the file name steps in: lpa_c1.out
    // loses its ending and _c1, which gives lpa.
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
    // A title without a count is used as it stands, and is preferred to the file name.
    QTest::newRow("no count in the title") << "Depression items" << file << "Depression items";
    QTest::newRow("no TITLE, file with _c3") << ""
                                             << "depression_c3.out"
                                             << "depression";
    // The count is in the middle here, and one of the two hyphens around it must go too, giving
    // lca-free and not lca--free.
    QTest::newRow("no TITLE, file with 3class") << ""
                                                << "lca-3class-free.out"
                                                << "lca-free";
    // With neither a title nor anything but K in the file name, the label is empty rather than c4.
    QTest::newRow("no TITLE, file is K alone") << ""
                                               << "c4.out"
                                               << "";
}

void TestMplus::seriesLabels()
{
    QFETCH(QString, title);
    QFETCH(QString, fileName);
    QFETCH(QString, label);
    // An empty title removes the line altogether, so the reader meets an input without TITLE and
    // not one with a blank TITLE.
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
    // An exclamation mark starts a comment in Mplus input. The commented line comes first, so a
    // reader that took the first CLASSES it met would report 2 classes.
    text = replaced(text, "     CLASSES = c(3);", "  !  CLASSES = c(2);\n     CLASSES = c(3);");
    const MplusReading r = readMplusOutput(text, "x.out");
    QVERIFY(r.read());
    QCOMPARE(r.model->k, std::string("3"));
    // Two lines are joined to "Youth survey, 4 classes"; taking out the count leaves a comma at
    // the end, which has to go as well.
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
    // Silence must not be turned into a statement either way: the source line mentions neither
    // success nor failure.
    QVERIFY(r.model->source.find("replicated") == std::string::npos);
    const MplusReading stated = readMplusOutput(
        replaced(fixture(), "HAS BEEN REPLICATED", "HAS NOT BEEN REPLICATED"), "x.out");
    // The whole list is compared, so a second warning would fail the test too.
    QCOMPARE(stated.warnings,
             std::vector<std::string>{"the best log-likelihood was not replicated"});

    // The bootstrap test's warning, in TECH14, is about the BLRT's p: the model's
    // own best log-likelihood has been replicated.
    const std::string bootstrap = replaced(
        fixture(), "Successful Bootstrap Draws",
        "WARNING:  OF THE 5 BOOTSTRAP DRAWS, 3 DRAWS HAD BOTH A SMALLER LRT VALUE THAN THE\n"
        "     OBSERVED LRT VALUE AND NOT A REPLICATED BEST LOGLIKELIHOOD VALUE FOR THE 2-CLASS\n"
        "     MODEL.  THIS MEANS THAT THE P-VALUE MAY NOT BE TRUSTWORTHY.\n\n"
        "          Successful Bootstrap Draws");
    const MplusReading blrt = readMplusOutput(bootstrap, "x.out");
    // The inserted text contains "NOT A REPLICATED BEST LOGLIKELIHOOD VALUE", so a loose search
    // for those words would wrongly mark the model itself as not replicated.
    QVERIFY(blrt.read() && blrt.replicated);
    QVERIFY(blrt.model->source.find("not replicated") == std::string::npos);
    QVERIFY2(blrt.model->notes.find("BLRT p may be untrustworthy: bootstrap draws did not "
                                    "replicate the best log-likelihood; increase LRTSTARTS") !=
                 std::string::npos,
             blrt.model->notes.c_str());
}

// Makes a main() that runs the tests without an application object, so code that needs one, such
// as an event loop, cannot be tested here. The definitions may follow below because the class is
// already declared.
QTEST_APPLESS_MAIN(TestMplus)
// The output's own tables (the counts by posterior probabilities and by most
// likely class, and the average posterior probabilities) give the per-class
// figures, with the Mplus 8 title on two lines or the older one on one.
void TestMplus::classTablesGiveTheClassification_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("title on two lines")
        << "Average Latent Class Probabilities for Most Likely Latent Class Membership (Row)\n"
           "by Latent Class (Column)";
    QTest::newRow("title on one line")
        << "  Average Latent Class Probabilities for Most Likely Latent Class Membership (Row) by "
           "Latent Class (Column)";
}

void TestMplus::classTablesGiveTheClassification()
{
    QFETCH(QString, title);
    // The second table is there to mislead: it has the same layout, and its row for class 1 starts
    // with 0.500. Reading has to stop at its title, or the 0.912 of class 1 could be overwritten.
    const std::string average = stdText(title.toUtf8()) +
                                "\n\n           1        2        3\n\n"
                                "    1   0.912    0.051    0.037\n"
                                "    2   0.043    0.921    0.036\n"
                                "    3   0.061    0.027    0.912\n\n"
                                "Classification Probabilities for the Most Likely Latent Class "
                                "Membership (Column)\nby Latent Class (Row)\n\n"
                                "           1        2        3\n\n"
                                "    1   0.500    0.400    0.100\n\n";
    const std::string text = replaced(fixture(), "TECHNICAL 11 OUTPUT", average + "TECHNICAL 11 OUTPUT");
    const MplusReading r = readMplusOutput(text, "three.out");
    QVERIFY(r.read() && r.model->classification);
    const ClassQuality& q = *r.model->classification;
    QVERIFY(q.fromOutputTables);
    QCOMPARE(q.classes, std::size_t(3));
    QCOMPARE(q.cases, 850.0);
    QCOMPARE(q.proportions, (std::vector<double>{0.35438, 0.48576, 0.15985}));
    // The counts add up to 850, but the proportions are not made from them: 299 / 850 is 0.352,
    // not 0.35438. The proportions come from the model, and the counts from assigning cases to
    // their most likely class.
    QCOMPARE(q.modalCounts, (std::vector<double>{299, 420, 131}));
    // The diagonal of the first table: the average probability of class c among the cases assigned
    // to c.
    const double avePP[] = {0.912, 0.921, 0.912};
    for (std::size_t c = 0; c < 3; ++c) {
        QCOMPARE(*q.avePP[c], avePP[c]);
        const double pi = q.proportions[c];
        // The odds of correct classification are the odds of avePP divided by the odds of the
        // class's proportion. For class 1 that is (0.912 / 0.088) / (0.35438 / 0.64562), or 10.364
        // / 0.549, about 18.88.
        QVERIFY(std::abs(*q.occ[c] - (avePP[c] / (1 - avePP[c])) / (pi / (1 - pi))) < 1e-9);
    }
    QVERIFY(std::abs(*q.relativeEntropy - 0.774) < 1e-12);
    // The entropy is printed to three decimals, so 0.774 may stand for a value as low as 0.7735;
    // that lower end is kept beside the printed figure.
    QCOMPARE(q.entropyLow, 0.7735);
    // The expected share of wrongly assigned cases, with each class weighted by its modal count:
    // 272.688 + 386.820 + 119.472 = 778.98 of 850 are right, which leaves about 0.0836.
    QVERIFY(std::abs(q.classificationError - (1 - (299 * 0.912 + 420 * 0.921 + 131 * 0.912) / 850)) < 1e-12);
    QCOMPARE(r.model->classificationSource, std::string("three.out (its class tables)"));

    // Without the average probabilities there are no per-class figures.
    QVERIFY(!readMplusOutput(fixture(), "three.out").model->classification);
}

// SAVEDATA INFORMATION says where the file is and where CPROB1 ... CPROBK
// stand in its records; a description that does not fit is said, not guessed.
void TestMplus::saveDataInformation_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("format");
    // Has two uses: with classes filled in it lists the widths, and with classes empty it is the
    // start of the problem message.
    QTest::addColumn<QString>("widths"); // the fields' widths, or the problem
    QTest::addColumn<QString>("classes"); // the fields of the classes
    QTest::addColumn<QString>("k");       // CLASSES = c(k); 3 where not given

    const QString usual = QStringLiteral("U1 U2 CPROB1 CPROB2 CPROB3 C ID");
    // The repeat count is spelled out: 6F10.3 gives six fields of 10 and I6 one of 6, seven for
    // seven variables. Field positions count from 0, so CPROB1 to CPROB3 are 2, 3 and 4.
    QTest::newRow("fixed") << usual << "6F10.3 I6" << "10 10 10 10 10 10 6" << "2 3 4" << QString();
    // Free format has no fixed columns, so the list of widths is empty while the positions are
    // still known.
    QTest::newRow("free") << usual << "Free" << "" << "2 3 4" << QString();
    // The list follows the class number, not the order in the file: CPROB1 is in field 1, CPROB2
    // in field 2 and CPROB3 in field 0.
    QTest::newRow("classes in another order")
        << "CPROB3 CPROB1 CPROB2 C" << "4F10.3" << "10 10 10 10" << "1 2 0" << QString();
    QTest::newRow("commas and one field each") << "CPROB1 CPROB2 CPROB3" << "F10.3, F8.3,E12.4"
                                               << "10 8 12" << "0 1 2" << QString();
    QTest::newRow("fewer fields than variables")
        << usual << "5F10.3 I6" << "has a format of 6 fields for 7 variables" << "" << QString();
    QTest::newRow("a format not understood")
        << usual << "6Q10.3 I6" << "has a format that cannot be read: \u201c6Q10.3 I6\u201d" << "" << QString();
    QTest::newRow("a class missing")
        << "U1 CPROB1 CPROB2 C" << "4F10.3" << "holds no CPROB3: save it with SAVE = CPROBABILITIES"
        << "" << QString();
    // The repeat has twenty digits, more than a 64-bit integer holds, and must be refused before
    // it is used as a number of fields.
    QTest::newRow("a repeat beyond reason")
        << usual << "99999999999999999999F10.3" << "has a format that cannot be read" << "" << QString();
    // K is read from the file: checked against what the record can hold before
    // anything is sized from it.
    QTest::newRow("more classes than variables")
        << usual << "6F10.3 I6"
        << "has 7 variables, too few for the 9007199254740992 classes of CLASSES" << ""
        << "9007199254740992";
}

void TestMplus::saveDataInformation()
{
    QFETCH(QString, variables);
    QFETCH(QString, format);
    QFETCH(QString, widths);
    QFETCH(QString, classes);
    QFETCH(QString, k);
    std::string section = "\n  Order and format of variables\n\n";
    // The lines for the variables say F10.3 whatever the row's format is, so the widths expected
    // can only come from the entry under "Save file format".
    for (const QString& name : variables.split(QLatin1Char(' ')))
        section += "    " + stdText(name.toUtf8()) + "             F10.3\n";
    section += "\n  Save file\n    cprobs.dat\n\n  Save file format\n    " + stdText(format.toUtf8()) +
               "\n\n  Save file record length    10000\n\n  Save missing symbol        *\n\n";
    std::string text = replaced(fixture(), "TECHNICAL 11 OUTPUT",
                                "SAVEDATA INFORMATION\n" + section + "TECHNICAL 11 OUTPUT");
    // Changes the first c(3) in the text, which has to be the one in CLASSES. Rows without a k
    // keep the fixture's 3 classes.
    if (!k.isEmpty())
        text = replaced(text, "c(3)", "c(" + stdText(k.toUtf8()) + ")");
    const MplusReading r = readMplusOutput(text, "three.out");
    // The model is read even in the rows where the save file's description is unusable; that
    // problem is reported separately in saveFileProblem.
    QVERIFY(r.read());
    if (classes.isEmpty()) {
        QVERIFY(!r.saveFile);
        // Only the start is compared, so a row may leave out the rest of the message, as the one
        // with the huge repeat does.
        QVERIFY2(QString::fromStdString(r.saveFileProblem).startsWith(QStringLiteral("the save file cprobs.dat ") + widths),
                 r.saveFileProblem.c_str());
        return;
    }
    QVERIFY2(r.saveFile, r.saveFileProblem.c_str());
    QCOMPARE(r.saveFile->file, std::string("cprobs.dat"));
    QStringList shown;
    for (const std::size_t width : r.saveFile->columns.widths)
        shown << QString::number(width);
    QCOMPARE(shown.join(QLatin1Char(' ')), widths);
    shown.clear();
    for (const std::size_t field : r.saveFile->columns.classes)
        shown << QString::number(field);
    QCOMPARE(shown.join(QLatin1Char(' ')), classes);
    // The names are separated by single spaces, so their number is the spaces plus one: 6 + 1 = 7
    // for the usual list.
    QCOMPARE(r.saveFile->columns.fields, std::size_t(variables.count(QLatin1Char(' ')) + 1));
}

#include "tst_mplus.moc"
