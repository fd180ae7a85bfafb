/*
 * Checks that a table of models written as session text reads back the same, and that damaged or
 * oversized sessions are refused with the right words. Most cases build candidates, pass them
 * through sessionText and readSessionText, and compare the outcome; others start from stored
 * fixture files. A read gives back candidates and a problem text, which is empty on success and
 * otherwise begins with the name the caller passed in.
 */
#include "candidate.h"
#include "columns.h"
#include "posteriors.h"
#include "sessionformat.h"
#include "sessiontable.h"
#include "stdtext.h"

#include <QFile>
#include <QTest>

#include <sstream>

namespace {

// A file that cannot be opened ends the whole run, so a wrong path is not mistaken for an empty
// session.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(TARNEX_FIXTURES "/sessions/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

} // namespace

// The session file: one reader and one writer for the desktop, tarnex-cli and
// the page, so one table of sessions settles what each of them says.
class TestSessionFormat : public QObject
{
    Q_OBJECT

private slots:
    void everySessionOfTheTable_data();
    void everySessionOfTheTable();
    void whatTheDesktopWrites();
    void everyKeyReadsBack();
    void tooManyModels();
    void damageDeepInALargeSession();
};

void TestSessionFormat::everySessionOfTheTable_data()
{
    sessionTableData(QStringLiteral(TARNEX_FIXTURES));
}

void TestSessionFormat::everySessionOfTheTable()
{
    QFETCH(QString, file);
    QFETCH(int, models);
    QFETCH(QString, problem);
    const QByteArray bytes = fixture(file);
    // The same bytes go through both readers, which must agree on the number of models and on the
    // problem.
    const SessionRead whole = readSessionText(stdText(bytes), "the file");
    std::istringstream stream(stdText(bytes));
    const SessionRead streamed = readSessionStream(stream, "the file");
    for (const SessionRead& read : {whole, streamed}) {
        // Checked before the problem, so rows for damaged files state a count as well.
        QCOMPARE(int(read.candidates.size()), models);
        if (problem.isEmpty()) {
            QVERIFY2(read.problem.empty(), read.problem.c_str());
            continue;
        }
        QVERIFY2(read.problem.starts_with("the file: "), read.problem.c_str());
        QVERIFY2(read.problem.find(stdText(problem)) != std::string::npos, read.problem.c_str());
    }
}

// The browser page's test opens this file and must write it back: these are
// the bytes the desktop wrote for these models before the format moved here.
void TestSessionFormat::whatTheDesktopWrites()
{
    std::vector<Candidate> models(3);
    const char* k[] = {"1", "2", "3"};
    const char* bic[] = {"32374", "32,062", "31892"};
    const char* entropy[] = {"", ".747", "0.7740"};
    for (std::size_t i = 0; i < models.size(); ++i) {
        // The dash, the quotation marks and the line break in the notes below make the writer deal
        // with text outside ASCII and with characters JSON must escape.
        models[i].label = "equal \u2013 \"free\" means";
        models[i].n = "1377";
        models[i].k = k[i];
        models[i].bic = bic[i];
        models[i].entropy = entropy[i];
        models[i].source = "calculated";
    }
    models[2].ll = "-15847.51";
    models[2].notes = "line one\nline two";
    models[2].conversions = {"\u201c31,892a\u201d read as 31892"};
    models[2].classification =
        readPosteriors("prob1,prob2,prob3\n0.9,0.05,0.05\n0.1,0.8,0.1\n0.2,0.1,0.7\n").quality;
    models[2].classificationSource = "z.csv";
    const std::string written = sessionText(models);
    // Compared byte for byte, so a change in key order, spacing or escaping fails even if the
    // session would still read back.
    QCOMPARE(bytesOf(written), fixture(QStringLiteral("desktop-session.json")));
    const SessionRead read = readSessionText(written, "desktop-session.json");
    QVERIFY2(read.problem.empty(), read.problem.c_str());
    QCOMPARE(read.candidates.size(), models.size());
    QCOMPARE(read.candidates[2].notes, models[2].notes);
    QCOMPARE(read.candidates[2].conversions, models[2].conversions);
    // An empty table is a session too.
    QVERIFY(readSessionText(sessionText({}), "empty").problem.empty());
}

// Every typed column is stored and read back, with the posteriors' figures
// and what follows from them.
void TestSessionFormat::everyKeyReadsBack()
{
    Candidate model;
    int i = 0;
    // Each column gets a different number, "1", "2" and so on, so two columns swapped in writing
    // or reading would show.
    for (const ModelColumnInfo& column : typedColumns())
        model.*column.field = std::to_string(++i);
    model.source = "a.out";
    model.classification =
        readPosteriors("prob1,prob2\n0.9,0.1\n0.3,0.7\n0.2,0.8\n1.0,0.0\n").quality;
    model.classificationSource = "z.csv";
    const SessionRead read = readSessionText(sessionText({model}), "all.json");
    QVERIFY2(read.problem.empty(), read.problem.c_str());
    QCOMPARE(read.candidates.size(), std::size_t(1));
    for (const ModelColumnInfo& column : typedColumns())
        QCOMPARE(read.candidates[0].*column.field, model.*column.field);
    QCOMPARE(read.candidates[0].source, model.source);
    const auto& kept = read.candidates[0].classification;
    // Leaves the test when no classification came back, before the lines below look into it.
    QVERIFY(kept);
    QCOMPARE(read.candidates[0].classificationSource, std::string("z.csv"));
    QCOMPARE(kept->relativeEntropy, model.classification->relativeEntropy);
    QCOMPARE(kept->entropyLow, model.classification->entropyLow);
    QCOMPARE(kept->avePP, model.classification->avePP);
    QCOMPARE(kept->occ, model.classification->occ);
}

void TestSessionFormat::tooManyModels()
{
    std::vector<Candidate> most(mostModels);
    const std::string text = sessionText(most);
    QCOMPARE(readSessionText(text, "most").candidates.size(), mostModels);
    // One model over the limit refuses the session whole: no candidates come back, not the first
    // 100000.
    most.emplace_back();
    const SessionRead over = readSessionText(sessionText(most), "over");
    QVERIFY(over.candidates.empty());
    QCOMPARE(over.problem, std::string("over: holds 100001 models; Tarnex keeps at most 100000."));
    // These functions return a message, and an empty one means that the size is allowed. The limit
    // itself passes and one more does not.
    QVERIFY(!sessionTooLarge(largestSession + 1).empty());
    QVERIFY(sessionTooLarge(largestSession).empty());
    QVERIFY(!sessionTooLargeToWrite(largestSession + 1).empty());
}

// The models are taken one at a time as they are parsed: a session whose last
// model is damaged names that model, however many came before, and gives none.
void TestSessionFormat::damageDeepInALargeSession()
{
    // The notes alone come to 20,000 times 200, or 4 million characters.
    std::vector<Candidate> models(20'000);
    for (std::size_t i = 0; i < models.size(); ++i) {
        models[i].n = "1377";
        models[i].k = std::to_string(i % 9 + 1);
        models[i].bic = std::to_string(32000 + i);
        models[i].notes = std::string(200, 'x');
    }
    std::string text = sessionText(models);
    // The last match belongs to the last model. The 11 characters replaced are the key, colon,
    // space and quoted value, so this relies on the writer's spacing; without the quotes N becomes
    // a number.
    const std::size_t last = text.rfind("\"N\": \"1377\"");
    text.replace(last, 11, "\"N\": 1377");
    const SessionRead read = readSessionText(text, "big");
    // Models are counted from 1 in messages, so index 19999 is reported as 20000.
    QCOMPARE(read.problem, std::string("big: model 20000: N is not a text."));
    QVERIFY(read.candidates.empty());
}

// No application object is made, so nothing tested here may need one.
QTEST_APPLESS_MAIN(TestSessionFormat)
#include "tst_sessionformat.moc"
