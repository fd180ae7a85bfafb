/*
 * Starts the command-line program as a child process for each check and holds its standard output,
 * standard error and exit status against what is expected. Inputs are fixtures or small tables
 * written into a temporary folder that lives as long as the test object, so initTestCase must fill
 * it before any other test names those files. The tests with a _data partner run once per row of
 * that table; the others build a case step by step and read the JSON back. Throughout, status 0
 * means the inputs were read, 1 that something was refused, left out or could not be written, and
 * 2 that the program was used wrongly or needs an answer from the user. A second theme is that one
 * bad input must not cost the good ones their result.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <random>

// tarnex-cli as a script runs it: real files and standard input, its output
// and its exit status, in any locale.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitStatus_data();
    void exitStatus();
    void sameOutputInEveryLocale();
    void hostileInputs();
    void lostOutputIsAnError_data();
    void lostOutputIsAnError();
    void posteriorsGoToTheirModel();
    void mplusSaveFileBesideItsOutput();
    void posteriorsOfAnotherModelAreRefused_data();
    void posteriorsOfAnotherModelAreRefused();
    void posteriorsFromStandardInputAndOfOneClass();
    void anAbsurdClassCountSpoilsNoOtherFile();
    void tablesAsPackagesWriteThem_data();
    void tablesAsPackagesWriteThem();
    void sessionsAsTheWindowSavesThem_data();
    void sessionsAsTheWindowSavesThem();

private:
    // What one finished process left behind. The two streams are kept apart, since many tests need
    // a message on standard error while standard output stays valid JSON.
    struct Run
    {
        // The program's own exit status, or -1 when it crashed, could not be started or ran out of
        // time. No test expects -1, so each of those fails a status check.
        int status;
        QByteArray out, err;
    };
    Run run(const QStringList& arguments, const QByteArray& input = {},
            const QStringList& environment = {}) const;
    QString file(const QString& name, const QByteArray& contents) const;

    // Made with the test object and deleted with it. All tests share it unless they make a folder
    // of their own, so a file name used twice means the later contents replace the earlier ones.
    QTemporaryDir folder_;
};

#include "sessiontable.h"

namespace {

// The table most cases build on. The figure 32618.5 that several tests look for belongs to its
// last row: 31832 + 2 × (1 − .794) × 1377 × ln 4 = 31832 + 786.5. For K = 1 the added part is 0
// because ln 1 is 0, so 32374 stays the smallest Tarnex, while BIC alone is smallest at K = 4.
// Changing a number here changes expectations in many rows.
const QByteArray workedExample = "Model\tK\tN\tBIC\tEntropy\n"
                                 "equal\t1\t1377\t32374\t1.00\n"
                                 "equal\t2\t1377\t32062\t.747\n"
                                 "equal\t3\t1377\t31892\t.774\n"
                                 "equal\t4\t1377\t31832\t.794\n";

} // namespace

// Runs the program to its end and collects everything it wrote. The child inherits this process's
// environment with the given NAME=value settings laid over it, and it gets the input bytes on
// standard input followed by the end of the file.
TestCli::Run TestCli::run(const QStringList& arguments, const QByteArray& input,
                          const QStringList& environment) const
{
    // When the wait below fails, this object's destructor kills a child that is still running, so
    // a hanging program does not outlive its test.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Split at the first equals sign only, so a value that has one itself stays whole; "LANG="
    // sets the variable to nothing instead of removing it.
    for (const QString& setting : environment)
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TARNEX_CLI), arguments);
    process.write(input);
    // Without this the child would wait for more input for ever whenever it reads standard input.
    // The channel closes only after the bytes queued by write have gone out.
    process.closeWriteChannel();
    // False for a timeout of 60 seconds and also for a program that could not be started, so a
    // wrong TARNEX_CLI shows up as "did not finish" too.
    if (!process.waitForFinished(60'000))
        return {-1, {}, "did not finish"};
    // An exit code means something only after a normal exit; a process ended by a signal is turned
    // into -1 so that it cannot pass for status 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// Writes a file into the shared folder, replacing one of the same name, and gives its full path.
// The QFile is closed as the function returns, so the contents are on disk before a caller starts
// the program on them.
QString TestCli::file(const QString& name, const QByteArray& contents) const
{
    QFile out(folder_.filePath(name));
    if (out.open(QIODevice::WriteOnly))
        out.write(contents);
    return out.fileName();
}

// QtTest calls this before the first test and runs none of the others if it fails. The table is
// stored a second time as notes.out to have a file whose ending promises an Mplus output and whose
// contents are something else.
void TestCli::initTestCase()
{
    QVERIFY(folder_.isValid());
    file(QStringLiteral("example.tsv"), workedExample);
    file(QStringLiteral("notes.out"), workedExample);
    QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"),
                        folder_.filePath(QStringLiteral("three.out"))));
}

// One row for each behaviour seen from a script: arguments, standard input, exit status and a
// piece of text to find on each stream. File names are given bare and get the folder's path in
// exitStatus, as the folder's place is not fixed.
void TestCli::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // standard output holds it
    QTest::addColumn<QString>("err"); // standard error holds it

    QTest::newRow("a table") << QStringList{QStringLiteral("example.tsv")} << QByteArray() << 0
                             << "N = 1377: Tarnex prefers K = 1, BIC prefers K = 4."
                             << "";
    QTest::newRow("standard input, Markdown out")
        << QStringList{QStringLiteral("--format"), QStringLiteral("md")} << workedExample << 0
        << "| **32374.0** |"
        << "";
    // The "-" puts standard input in the list beside a file. The expected text starts with the
    // data set's name, which tells the Mplus model of N = 850 from the rows of N = 1377.
    QTest::newRow("an output and a table together")
        << QStringList{QStringLiteral("three.out"), QStringLiteral("-"), QStringLiteral("--format"),
                       QStringLiteral("csv")}
        << workedExample << 0 << "survey.dat,850,3,8396.164," // two data sets: the column shows
        << "";
    QTest::newRow("a row that cannot be read")
        << QStringList{} << QByteArray(workedExample + "equal\t5\t1377\t31x800\t.8\n") << 1
        << "32618.5"
        << "standard input:6: \u201c31x800\u201d in column \u201cBIC\u201d is not a "
           "number";
    QTest::newRow("a file that is not there")
        << QStringList{QStringLiteral("example.tsv"), QStringLiteral("missing.csv")} << QByteArray()
        << 1 << "32618.5"
        << "missing.csv: cannot be read";
    // AIC does not stand in for BIC. Nothing is left to compare, but this is an unreadable input
    // with status 1, not a question with status 2, because no option could supply the missing
    // column.
    QTest::newRow("no column for K")
        << QStringList{} << QByteArray("Classes,N,AIC\n2,500,4447\n") << 1 << ""
        << "standard input: no column gives BIC";
    // A header with more than one possible meaning is not guessed at: the program stops and prints
    // the very option that settles it. The next row gives that option and finds the 15 in the
    // output.
    QTest::newRow("df is a question")
        << QStringList{} << QByteArray("K,N,BIC,Entropy,df\n2,1377,32062,.747,15\n") << 2 << ""
        << "--column \"df=parameters\"";
    QTest::newRow("df answered") << QStringList{QStringLiteral("--column"),
                                                QStringLiteral("df=parameters"),
                                                QStringLiteral("--format"), QStringLiteral("tsv")}
                                 << QByteArray("K,N,BIC,Entropy,df\n2,1377,32062,.747,15\n") << 0
                                 << "\t15\t"
                                 << "";
    // NEC is the classification entropy divided by the gain in LL over one class. For K = 2 that
    // is .188 × 500 × ln 2 / 150.15 = 0.434, for K = 3 it is .155 × 500 × ln 3 / 210.30 = 0.405,
    // so K = 3 is preferred. The row for K = 1 has no entropy but must be there, since its LL is
    // what the gain is measured from.
    const QByteArray fits = "K,N,BIC,LL,npar,Entropy\n1,500,6450.52,-3200.40,8,\n"
                            "2,500,6206.15,-3050.25,17,0.812\n3,500,6141.78,-2990.10,26,0.845\n";
    QTest::newRow("criteria on request")
        << QStringList{QStringLiteral("--criteria"), QStringLiteral("caic,NEC"),
                       QStringLiteral("--format"), QStringLiteral("json")}
        << fits << 0 << "\"NEC\": {\"K\": 3"
        << "";
    QTest::newRow("criteria on request, all, in the table's note")
        << QStringList{QStringLiteral("--criteria"), QStringLiteral("all")} << fits << 0
        << "AWE (no EN): \u22122LL + 2p (3/2 + ln N)"
        << "";
    QTest::newRow("an unknown criterion")
        << QStringList{QStringLiteral("--criteria"), QStringLiteral("caic,icl")} << fits << 2
        << ""
        << "unknown criterion \u201cicl\u201d; --criteria takes CAIC, AIC3, AICc, HQ, KIC, CLC, "
           "AWE, AWE_no_EN, NEC or all.";
    // With semicolons between the cells the comma is free to be either kind: 32,062 may be 32062
    // or 32.062. The row after it answers with --decimal-point and gets 32062.
    QTest::newRow("a comma that could be either")
        << QStringList{} << QByteArray("K;N;BIC;Entropy\n2;1377;32,062;.747\n") << 2 << ""
        << "--decimal-comma or --decimal-point";
    QTest::newRow("the comma answered")
        << QStringList{QStringLiteral("--decimal-point")}
        << QByteArray("K;N;BIC;Entropy\n2;1377;32,062;.747\n") << 0 << "32062"
        << "";
    // The values 1 and 2 under N look like class counts and no other column gives K, so the
    // program asks instead of taking them for sample sizes.
    QTest::newRow("an N column of class numbers")
        << QStringList{} << QByteArray("N\tBIC\tEntropy\n1\t32374\t\n2\t32062\t.747\n") << 2 << ""
        << "--column \"N=K\"";
    // Without LL and a parameter count nothing in the numbers can prove the scale, so the option
    // decides and the sign is turned: -4500.2 becomes 4500.2. N comes from an option as well,
    // because the table has no such column.
    QTest::newRow("mclust's scale")
        << QStringList{QStringLiteral("--bic-scale"), QStringLiteral("mclust"),
                       QStringLiteral("--n"),         QStringLiteral("500"),
                       QStringLiteral("--format"),    QStringLiteral("csv")}
        << QByteArray("G\tBIC\tEntropy\n2\t-4500.2\t.8\n") << 0 << "\n500,2,4500.2,"
        << "";
    QTest::newRow("an unknown format")
        << QStringList{QStringLiteral("--format"), QStringLiteral("xls")} << QByteArray() << 2 << ""
        << "unknown format \u201cxls\u201d";
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("--colour")} << QByteArray() << 2 << ""
        << "Unknown option 'colour'";
    QTest::newRow("a column without a quantity")
        << QStringList{QStringLiteral("--column"), QStringLiteral("df=volume")} << QByteArray() << 2
        << ""
        << "--column takes HEADER=quantity";
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << QByteArray() << 0
                          << "Exit status: 0 when every input was read"
                          << "";
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << QByteArray() << 0
                             << "tarnex-cli 1."
                             << "";
    // Inputs that must never take part in the decision.
    QTest::newRow("an impossible entropy")
        << QStringList{} << QByteArray(workedExample + "equal\t5\t1377\t30000\t13\n") << 1
        << "1 model left out: row 5, the entropy 13 lies outside 0 to 1."
        << "standard input: model 5 is left out: the entropy 13 lies outside 0 to 1";
    QTest::newRow("a parameter count below 0")
        << QStringList{} << QByteArray("K\tN\tBIC\tEntropy\tp\n2\t500\t4000\t.8\t-5\n") << 1
        << "1 model left out: row 1, the number of parameters -5 is not a whole number from 0."
        << "standard input: model 1 is left out";
    // The BIC of 30000 is bait. Taken with N = 1377 the row would have a Tarnex of about 30000 + 2
    // × .2 × 1377 × ln 5 = 30886, below the 32374 of K = 1, so "prefers K = 1" holds only while
    // the row is kept out.
    QTest::newRow("an N that is not whole")
        << QStringList{} << QByteArray(workedExample + "equal\t5\t1377.9\t30000\t.8\n") << 1
        << "Tarnex prefers K = 1"
        << "standard input:6: \u201c1377.9\u201d in column \u201cN\u201d is not a whole number";
    // No single reading of the comma suits both columns: as a decimal mark it makes N a fraction,
    // as a thousands separator it spoils the entropy. The contradiction is put to the user with
    // status 2.
    QTest::newRow("a comma read two ways")
        << QStringList{} << QByteArray("K\tN\tBIC\tEntropy\n2\t1,377\t32062\t0,747\n") << 2 << ""
        << "thousands separator in column \u201cN\u201d (\u201c1,377\u201d is 1377) but a decimal "
           "comma "
           "in column \u201cEntropy\u201d (\u201c0,747\u201d is 0.747); a count is never a "
           "fraction; say "
           "which with --decimal-comma or --decimal-point";
    // Checked on the first row: 2 × -843.2 − 11 × ln 150 = -1686.4 − 55.12 = -1741.52, the BIC as
    // given. The usual formula would give +1741.52, so the scale is known without an option.
    // Saying so is a note and leaves the status at 0.
    QTest::newRow("mclust's scale proven by LL and p")
        << QStringList{}
        << QByteArray("G\tN\tLL\tnpar\tBIC\tEntropy\n2\t150\t-843.2\t11\t-1741.52\t0.95\n"
                      "3\t150\t-795.8\t17\t-1676.78\t0.93\n")
        << 0 << "1741.52"
        << "standard input: every row's BIC equals 2 LL \u2212 p ln N, mclust's larger-is-better "
           "scale, and none equals \u22122 LL + p ln N: read on mclust's scale";
    // The numbers settle what they prove, whatever the option says.
    QTest::newRow("mclust's scale proven, the usual asked for")
        << QStringList{QStringLiteral("--bic-scale"), QStringLiteral("usual")}
        << QByteArray("G\tN\tLL\tnpar\tBIC\tEntropy\n2\t150\t-843.2\t11\t-1741.52\t0.95\n") << 1
        << "" << "not the usual scale asked for; the table is not read";
    // The same model with its sign the usual way: 1686.4 + 55.12 = 1741.52. An option that the
    // numbers contradict refuses the whole table, as turning the sign would make the worst model
    // look best.
    QTest::newRow("the usual scale proven, mclust's asked for")
        << QStringList{QStringLiteral("--bic-scale"), QStringLiteral("mclust")}
        << QByteArray("G\tN\tLL\tnpar\tBIC\tEntropy\n2\t150\t-843.2\t11\t1741.52\t0.95\n") << 1
        << "" << "mclust's scale asked for; the table is not read";
    // With -843.2 as the LL, AIC is 1686.4 + 22 = 1708.4, just as the table has it. Taken as −2LL
    // the same cell would give -821.2, so the values overrule the header.
    QTest::newRow("a -2LL column whose values are the LL")
        << QStringList{}
        << QByteArray("K\tN\t-2LL\tnpar\tAIC\tBIC\tEntropy\n2\t150\t-843.2\t11\t1708.4\t1741.52\t.9\n")
        << 0 << "1741.52" << "column \u201c-2LL\u201d headed \u22122LL, but its values fit";
    // CAIC is BIC plus one for each parameter: 4072.1 for K = 2 and 4008.2 for K = 3. It needs no
    // entropy, so a table without that column is still worth comparing and the status stays 0.
    QTest::newRow("no entropy column: compared without Tarnex")
        << QStringList{QStringLiteral("--criteria"), QStringLiteral("caic")}
        << QByteArray("Label\tN\tK\tLL\tp\tBIC\nx\t500\t2\t-2000\t10\t4062.1\n"
                      "x\t500\t3\t-1950\t15\t3993.2\n")
        << 0 << "CAIC prefers K = 3"
        << "standard input: no column gives entropy, so its models have no Tarnex";
    QTest::newRow("a criterion without its inputs prefers nothing")
        << QStringList{QStringLiteral("--criteria"), QStringLiteral("nec")} << QByteArray(workedExample)
        << 0 << "NEC prefers no K: no model has a value, and it needs LL" << "";
    // NaN counts as an absent value, and one class needs no entropy. K = 1 keeps its 32374, below
    // the 32062 + 482.9 = 32544.9 of K = 2. The first header cell is blank because pandas writes
    // its index there.
    QTest::newRow("pandas' NaN for a one-class entropy")
        << QStringList{}
        << QByteArray(",K,N,BIC,Entropy\n0,1,1377,32374.0,NaN\n1,2,1377,32062.0,0.747\n") << 0
        << "Tarnex prefers K = 1, BIC prefers K = 2"
        << "";
    // The second copy is pasted without its header, which gives rows 1 to 4 and 5 to 8; K = 3 is
    // therefore in rows 3 and 7. Repeated models are pointed out in the output but are no error.
    QTest::newRow("the same table twice")
        << QStringList{}
        << QByteArray(workedExample + workedExample.mid(workedExample.indexOf('\n') + 1)) << 0
        << "K = 3 is in the table twice: rows 3 and 7."
        << "";
    QTest::newRow("a .out file that is no Mplus output")
        << QStringList{QStringLiteral("notes.out")} << QByteArray() << 1 << ""
        << "notes.out: is not an Mplus output file";
}

void TestCli::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Only names with a dot and one of these endings are files. A bare "csv" or "tsv" is a value
    // of --format and must stay as it is.
    for (QString& argument : arguments) {
        if (argument.endsWith(QLatin1String(".tsv")) || argument.endsWith(QLatin1String(".out")) ||
            argument.endsWith(QLatin1String(".csv")))
            argument = folder_.filePath(argument);
    }
    const Run result = run(arguments, input);
    // The texts are checked before the status, so that a failing row prints what the program said
    // and not just two numbers. A row that expects an empty text asks nothing of that stream,
    // since any text contains it; such a row does not prove that the stream was silent.
    QVERIFY2(QString::fromUtf8(result.out).contains(out), result.out.constData());
    QVERIFY2(QString::fromUtf8(result.err).contains(err), result.err.constData());
    QCOMPARE(result.status, status);
    if (status == 2 && !arguments.contains(QStringLiteral("--help")))
        QVERIFY(result.out.isEmpty()); // an ambiguity or wrong usage writes nothing
}

// Compares the output byte for byte between the C locale and two other settings. Under a decimal
// comma a careless conversion would read .774 as 0 or write 0,774, which is not JSON.
void TestCli::sameOutputInEveryLocale()
{
    const QStringList arguments{QStringLiteral("--format"), QStringLiteral("json"),
                                folder_.filePath(QStringLiteral("example.tsv")),
                                folder_.filePath(QStringLiteral("three.out"))};
    const Run plain = run(arguments, {}, {QStringLiteral("LC_ALL=C")});
    QCOMPARE(plain.status, 0);
    // The decimal comma's locale must exist, or this would compare C with C (test.sh makes it).
    QProcess locales;
    locales.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    QVERIFY(locales.waitForFinished());
    // The system lists the locale in this spelling although the environment asks for de_DE.UTF-8;
    // both name the same one. If it were not installed, setting it would fail and the program
    // would stay in the C locale.
    QVERIFY(locales.readAllStandardOutput().split('\n').contains("de_DE.utf8"));
    for (const QString& locale : {QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=")}) {
        const Run other = run(arguments, {}, {locale});
        QCOMPARE(other.out, plain.out);
        QCOMPARE(other.status, 0);
    }
    // Equal outputs could still be equally wrong, so the values are looked at too. Models follow
    // the order of the arguments: four rows of example.tsv, then the one of three.out, which makes
    // index 2 the row of K = 3 and index 4 the Mplus model.
    const QJsonObject root = QJsonDocument::fromJson(plain.out).object();
    const QJsonArray models = root.value(QStringLiteral("models")).toArray();
    QCOMPARE(models.size(), 5);
    QCOMPARE(models[2].toObject().value(QStringLiteral("entropy")).toDouble(), 0.774);
    QCOMPARE(models[4].toObject().value(QStringLiteral("source")).toString(),
             QStringLiteral("three.out; TITLE: three classes, equal variances"));
}

// Never a crash or a hang: each refused or read with a message.
void TestCli::hostileInputs()
{
    // Enlarging the file without writing to it gives it 200 MB in length and hardly any blocks on
    // disk, so the refusal by size is tested cheaply.
    QFile huge(folder_.filePath(QStringLiteral("huge.tsv")));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    QVERIFY(huge.resize(200LL * 1024 * 1024)); // sparse
    huge.close();
    QByteArray binary(1 << 20, '\0');
    // The product is unsigned and wraps at 32 bits; its top byte jumps about over the whole range,
    // 0, 158, 60 and so on. The bytes look like binary data and yet are the same in each run, so a
    // failure can be repeated.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 2654435761u) >> 24);
    const QString binaryFile = file(QStringLiteral("binary.dat"), binary);
    // 50 MB without a single line end. It is expected to be read and found to have no usable
    // column, which tests a reader that has to hold a whole line at once.
    const QString oneLine = file(QStringLiteral("line.txt"), QByteArray(50 << 20, 'x'));

    // The readable table comes last, so its result in the output proves that none of the three
    // before it ended the run.
    const Run result = run(
        {huge.fileName(), binaryFile, oneLine, folder_.filePath(QStringLiteral("example.tsv"))});
    QCOMPARE(result.status, 1);
    QVERIFY2(result.err.contains("huge.tsv: is too large to read (200 MB"), result.err);
    QVERIFY(result.err.contains("binary.dat: "));
    QVERIFY(result.err.contains("line.txt: no column gives"));
    QVERIFY(result.out.contains("32618.5")); // the readable file is still compared
}

// Each script makes standard output fail in its own way and prints the status that follows. A
// script is needed because these conditions (a closed descriptor, an ignored signal, a size limit)
// are set up by the shell before the program starts.
void TestCli::lostOutputIsAnError_data()
{
    QTest::addColumn<QString>("script"); // $0 is tarnex-cli, $1 a large table
    QTest::addColumn<QString>("status"); // what the script prints: tarnex-cli's exit status
    QTest::newRow("a full disk") << R"("$0" --format json "$1" > /dev/full; echo $?)"
                                 << "1";
    QTest::newRow("a closed standard output") << R"("$0" --format json "$1" >&-; echo $?)"
                                              << "1";
    // An ignored signal stays ignored in the programs the shell starts, so writing to the closed
    // pipe returns an error instead of ending the process. PIPESTATUS[0] is the status of
    // tarnex-cli; $? would be that of head.
    QTest::newRow("a pipe closed early, SIGPIPE ignored")
        << R"(trap '' PIPE; "$0" --format json "$1" | head -c 1 > /dev/null; echo ${PIPESTATUS[0]})"
        << "1";
    // A file-size limit makes a failed write, not a process killed by SIGXFSZ.
    QTest::newRow("a file-size limit")
        << R"(ulimit -f 4; "$0" --format json "$1" > "$1.json"; echo $?)" << "1";
    // Here the signal has its normal effect, and the shell reports 128 plus its number, 13 for
    // SIGPIPE.
    QTest::newRow("a pipe closed early") // ended by the signal, as other tools are
        << R"("$0" --format json "$1" | head -c 1 > /dev/null; echo ${PIPESTATUS[0]})"
        << "141";
}

void TestCli::lostOutputIsAnError()
{
    QFETCH(QString, script);
    QFETCH(QString, status);
    QByteArray table = "K\tN\tBIC\tEntropy\tModel\n";
    // The JSON of 3000 models is far more than a pipe holds or than ulimit -f 4 lets through. With
    // a small table the last write could succeed before head has gone, and the loss would not be
    // noticed.
    for (int i = 0; i < 3000; ++i)
        table += QByteArray::number(2 + i % 5) + "\t1377\t" + QByteArray::number(32000 + i) +
                 "\t.75\tm" + QByteArray::number(i) + "\n";
    const QString big = file(QStringLiteral("big.tsv"), table);
    QProcess shell;
    // Bash takes the words after the script as $0, $1 and so on, so the paths need no quoting
    // inside the script text.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), script, QStringLiteral(TARNEX_CLI), big});
    QVERIFY(shell.waitForFinished(60'000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()).trimmed(), status);
    // Only a program that lives to see the failed write can report it; the one ended by SIGPIPE
    // has no chance to print anything.
    if (status == QLatin1String("1"))
        QVERIFY(
            shell.readAllStandardError().contains("tarnex-cli: writing standard output failed"));
}

// mclust's posteriors of faithful (N 272, K 3) go to the model of that N and
// K: its entropy comes from them, its JSON carries the diagnostics; several
// such models stop with the option that settles it; a printed entropy that
// cannot be theirs is said.
void TestCli::posteriorsGoToTheirModel()
{
    const QString posteriors = QStringLiteral(TARNEX_FIXTURES "/posteriors/mclust-faithful-z.csv");
    QFile expectedFile(QStringLiteral(TARNEX_FIXTURES "/posteriors/mclust-faithful-z.entropy"));
    QVERIFY(expectedFile.open(QIODevice::ReadOnly));
    // The expected entropy is kept in a file beside the posteriors, so the program's result is
    // compared with a figure it did not produce here.
    const double expected = expectedFile.readAll().trimmed().toDouble();
    const QStringList json{QStringLiteral("--format"), QStringLiteral("json")};
    const auto modelsOf = [](const Run& result) {
        return QJsonDocument::fromJson(result.out).object().value(QStringLiteral("models")).toArray();
    };

    const QString table = file(QStringLiteral("faithful.csv"),
                               "Model,K,N,BIC,Entropy\nVVV,2,272,2322.2,.9\nVVV,3,272,2346.1,\n");
    // Lines ended by CR alone, read a piece at a time, give the same figures.
    QFile original(posteriors);
    QVERIFY(original.open(QIODevice::ReadOnly));
    // CR LF is first reduced to LF. Replacing LF at once would turn each CR LF into two CRs, and
    // with them an empty line after each row.
    const QString crOnly = file(QStringLiteral("z-cr.csv"), original.readAll().replace("\r\n", "\n").replace('\n', '\r'));
    const Run fromCr = run(json + QStringList{table, QStringLiteral("--posteriors"), crOnly});
    QVERIFY2(fromCr.err.isEmpty() && fromCr.status == 0, fromCr.err);
    const Run attached = run(json + QStringList{table, QStringLiteral("--posteriors"), posteriors});
    QVERIFY2(attached.err.isEmpty(), attached.err);
    // The diagnostics of the second model, the one with K = 3. Their source is taken out before
    // comparing because it names the file, and the two runs read files of different names.
    const auto classification = [&](const Run& result) {
        QJsonObject q = modelsOf(result)[1].toObject().value(QStringLiteral("classification")).toObject();
        q.remove(QStringLiteral("source"));
        return q;
    };
    QCOMPARE(classification(fromCr), classification(attached));
    QCOMPARE(attached.status, 0);
    const QJsonObject three = modelsOf(attached)[1].toObject();
    QVERIFY(std::abs(three.value(QStringLiteral("entropy")).toDouble() - expected) < 1e-8);
    const QJsonObject quality = three.value(QStringLiteral("classification")).toObject();
    QCOMPARE(quality.value(QStringLiteral("cases")).toDouble(), 272.0);
    QCOMPARE(quality.value(QStringLiteral("avepp")).toArray().size(), 3);
    QVERIFY(std::abs(quality.value(QStringLiteral("entropy")).toDouble() - expected) < 1e-12);
    // isNull is false for a key that is absent, so the JSON has to carry the key with the value
    // null. The same holds for the other isNull checks on models without posteriors.
    QVERIFY(modelsOf(attached)[0].toObject().value(QStringLiteral("classification")).isNull());

    const QString two = file(QStringLiteral("two.csv"), "Model,K,N,BIC,Entropy\nVVV,3,272,2346.1,\n"
                                                         "EEE,3,272,2350.3,\n");
    // Both rows have N = 272 and K = 3, so size alone cannot choose. The message offers the option
    // with "=1", ready to be copied.
    const Run ambiguous = run(json + QStringList{two, QStringLiteral("--posteriors"), posteriors});
    QCOMPARE(ambiguous.status, 2);
    QVERIFY2(ambiguous.err.contains("--posteriors \"" + posteriors.toUtf8() + "=1\""),
             ambiguous.err);
    const Run settled = run(json + QStringList{two, QStringLiteral("--posteriors"), posteriors + "=2"});
    QCOMPARE(settled.status, 0);
    // "=2" counts from 1 and the JSON array from 0, so the posteriors must be at index 1 and
    // nothing at index 0.
    QVERIFY(modelsOf(settled)[1].toObject().value(QStringLiteral("classification")).isObject());
    QVERIFY(modelsOf(settled)[0].toObject().value(QStringLiteral("classification")).isNull());

    const QString other = file(QStringLiteral("other.csv"), "K,N,BIC,Entropy\n3,300,2346.1,.8\n");
    const Run unmatched = run(json + QStringList{other, QStringLiteral("--posteriors"), posteriors});
    QCOMPARE(unmatched.status, 1);
    QVERIFY2(unmatched.err.contains("no model has N = 272 and K = 3"), unmatched.err);

    // mclust prints no entropy: with posteriors, a table without the column is read.
    const QString bare = file(QStringLiteral("bare.csv"), "K,N,BIC\n2,272,2322.2\n3,272,2346.1\n");
    QCOMPARE(run(json + QStringList{bare}).status, 0); // compared by BIC alone, and said so
    const Run withPosteriors = run(json + QStringList{bare, QStringLiteral("--posteriors"), posteriors});
    QCOMPARE(withPosteriors.status, 0);
    // The entropy that Tarnex needs can only have come from the posteriors, since the table has no
    // such column.
    QVERIFY(modelsOf(withPosteriors)[1].toObject().value(QStringLiteral("tarnex")).isDouble());
    QVERIFY2(withPosteriors.err.isEmpty(), withPosteriors.err);

    const QString printed = file(QStringLiteral("printed.csv"), "K,N,BIC,Entropy\n3,272,2346.1,.50\n");
    const Run disagreeing = run(json + QStringList{printed, QStringLiteral("--posteriors"), posteriors});
    QCOMPARE(disagreeing.status, 0);
    QVERIFY2(disagreeing.err.contains("probably not of the same model"), disagreeing.err);
    // The printed entropy wins over the one from the posteriors: the user is warned, but the
    // number in the table is not replaced.
    QCOMPARE(modelsOf(disagreeing)[0].toObject().value(QStringLiteral("entropy")).toDouble(), 0.5);
}

// A file is never given to a model of another K or N, named or not; MODEL in
// FILE=MODEL is the model's number in the output, from 1, as JSON numbers it.
void TestCli::posteriorsOfAnotherModelAreRefused_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("err");
    QTest::newRow("a model of another K")
        << "=1" << "holds the posteriors of N = 272 and K = 3, but model 1 has N = 272 and K = 2; "
                   "they are not attached";
    QTest::newRow("a one-class model")
        << "=3" << "holds the posteriors of N = 272 and K = 3, but model 3 has N = 272 and K = 1";
    QTest::newRow("a model of another N")
        << "=4" << "but model 4 has N = 300 and K = 3";
    QTest::newRow("no such model") << "=9" << "there is no model 9 (there are 4)";
    QTest::newRow("a label for MODEL")
        << "=VVV" << "MODEL in FILE=MODEL is the model's number in the output, counted from 1, "
                     "not \u201cVVV\u201d";
}

void TestCli::posteriorsOfAnotherModelAreRefused()
{
    QFETCH(QString, model);
    QFETCH(QString, err);
    const QString posteriors = QStringLiteral(TARNEX_FIXTURES "/posteriors/mclust-faithful-z.csv");
    // Model 2 is the one the posteriors would fit. Having it in the table shows that a wrongly
    // named model is refused outright and the file is not quietly given to the model that matches.
    const QString table = file(QStringLiteral("four.csv"), "Model,K,N,BIC,Entropy\nVVV,2,272,2322.2,.9\n"
                                                          "VVV,3,272,2346.1,.8\nVVV,1,272,2400.0,\n"
                                                          "VVV,3,300,2346.1,.8\n");
    const Run result = run({QStringLiteral("--format"), QStringLiteral("json"), table,
                            QStringLiteral("--posteriors"), posteriors + model});
    // The refused file makes the status 1, yet all four models are still written, none of them
    // with a classification and the first with its own entropy.
    QCOMPARE(result.status, 1);
    QVERIFY2(QString::fromUtf8(result.err).contains(err), result.err.constData());
    const QJsonArray models =
        QJsonDocument::fromJson(result.out).object().value(QStringLiteral("models")).toArray();
    QCOMPARE(models.size(), 4);
    for (const QJsonValue m : models)
        QVERIFY(m.toObject().value(QStringLiteral("classification")).isNull());
    QCOMPARE(models[0].toObject().value(QStringLiteral("entropy")).toDouble(), 0.9);
}

void TestCli::posteriorsFromStandardInputAndOfOneClass()
{
    QFile z(QStringLiteral(TARNEX_FIXTURES "/posteriors/mclust-faithful-z.csv"));
    QVERIFY(z.open(QIODevice::ReadOnly));
    const QByteArray posteriors = z.readAll();
    const QString table = file(QStringLiteral("k123.csv"), "Model,K,N,BIC,Entropy\nVVV,1,272,2400.0,\n"
                                                         "VVV,2,272,2322.2,.9\nVVV,3,272,2346.1,\n");
    // What a loop over K saves for one class: 272 rows that each hold the probability 1. It agrees
    // in N and K with model 1, but a single class has nothing to diagnose, so it brings a note and
    // no classification.
    const QString one = file(QStringLiteral("z_k1.csv"), "V1\n" + QByteArray("1\n").repeated(272));
    const QStringList json{QStringLiteral("--format"), QStringLiteral("json"), table};
    // "-" is standard input, as for a table; a one-class file, as a loop over K writes it, is a note.
    const Run piped = run(json + QStringList{QStringLiteral("--posteriors"), QStringLiteral("-"),
                                             QStringLiteral("--posteriors"), one},
                          posteriors);
    QVERIFY2(piped.status == 0, piped.err.constData());
    QVERIFY2(piped.err.contains("z_k1.csv: note: holds one class"), piped.err.constData());
    const QJsonArray models =
        QJsonDocument::fromJson(piped.out).object().value(QStringLiteral("models")).toArray();
    QVERIFY(!models[2].toObject().value(QStringLiteral("classification")).isNull());
    QVERIFY(models[0].toObject().value(QStringLiteral("classification")).isNull());
    // Standard input can be read once.
    for (const QStringList& twice : {QStringList{QStringLiteral("--posteriors"), QStringLiteral("-"),
                                                 QStringLiteral("--posteriors"), QStringLiteral("-"), table},
                                     QStringList{QStringLiteral("--posteriors"), QStringLiteral("-")},
                                     QStringList{QStringLiteral("-"), QStringLiteral("--posteriors"),
                                                 QStringLiteral("-")}}) {
        // Standard input is wanted twice in each of these: by two --posteriors, by --posteriors
        // and the table that is read from there when no file is named, and by a table given as
        // "-". The second reader would find it already at its end, so the program must refuse
        // before it starts.
        const Run refused = run(twice, posteriors);
        QCOMPARE(refused.status, 2);
        QVERIFY2(refused.err.contains("can be read only once"), refused.err.constData());
    }
}

namespace {

// Posteriors of 300 cases and 3 classes drawn at random, saved as Mplus saves
// them (two data fields, CPROB1-3 and C as F10.3, an ID as I6), and the
// figures computed apart from the values as printed.
struct SavedPosteriors
{
    QByteArray file;
    double entropy = 0;
    // For each class: the mean posterior of the cases assigned to it, how many cases those are,
    // and the mean posterior over all cases.
    double avePP[3] = {}, modal[3] = {}, proportions[3] = {};
};

// Builds the file's text and, from the same draws, the figures the program should find in it. Two
// tests call it, and its columns must stay in step with saveDataSection below.
SavedPosteriors savedPosteriors()
{
    SavedPosteriors saved;
    // A fixed seed gives the same file in each run. Another standard library may draw other
    // numbers from it, which does no harm because the expected figures are computed from whatever
    // was drawn.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> uniform(0, 1);
    const int cases = 300;
    double en = 0, sums[3] = {}, modalSums[3] = {};
    for (int i = 0; i < cases; ++i) {
        // A clear favourite and two others, rounded to three decimals, the
        // third the rest so that the row sums to 1 as printed.
        const int favourite = i % 3;
        // At least 0.55, so the favourite is always the most likely class: the other two share at
        // most 0.45. With 0.700 on top and 0.120 second, the third gets 0.180.
        const double top = std::round((0.55 + 0.45 * uniform(random)) * 1000) / 1000;
        const double second = std::round((1 - top) * uniform(random) * 1000) / 1000;
        double z[3];
        z[favourite] = top;
        z[(favourite + 1) % 3] = second;
        z[(favourite + 2) % 3] = std::round((1 - top - second) * 1000) / 1000;
        // Each field is padded to its full width with no separator, so a value is found by its
        // position alone. The asterisk in row 6 stands in a data field, not in a posterior, and
        // must not cost the row its place.
        QByteArray line = QByteArray::number(uniform(random) * 4, 'f', 3).rightJustified(10) +
                          (i == 5 ? QByteArray("*").rightJustified(10) // a missing datum
                                  : QByteArray::number(uniform(random), 'f', 3).rightJustified(10));
        for (const double value : z)
            line += QByteArray::number(value, 'f', 3).rightJustified(10);
        line += QByteArray::number(favourite + 1, 'f', 3).rightJustified(10);
        line += QByteArray::number(i + 1).rightJustified(6);
        saved.file += line + "\r\n";
        for (int c = 0; c < 3; ++c) {
            // Read back from the printed text, so that the expected figures rest on the same
            // three-decimal values the program sees.
            const double printed = QByteArray::number(z[c], 'f', 3).toDouble();
            // A posterior of 0 adds nothing. Without the test, 0 times the logarithm of 0 would be
            // NaN and spoil the whole sum.
            en -= printed > 0 ? printed * std::log(printed) : 0;
            sums[c] += printed;
        }
        saved.modal[favourite] += 1;
        modalSums[favourite] += top;
    }
    // Relative entropy: 1 when each case is certain, 0 when all classes are equally likely. The
    // divisor is the largest possible sum, 300 × ln 3 = 329.6.
    saved.entropy = 1 - en / (cases * std::log(3.0));
    for (int c = 0; c < 3; ++c) {
        // The favourite goes round the classes, so each has 100 cases and the division is never by
        // 0.
        saved.avePP[c] = modalSums[c] / saved.modal[c];
        saved.proportions[c] = sums[c] / cases;
    }
    return saved;
}

// Describes the lines savedPosteriors writes: six fields of ten characters and an ID of six. The
// save file is named by a Windows path, of which only the last part can be looked for beside the
// output.
const char* const saveDataSection = "SAVEDATA INFORMATION\n\n"
                                    "  Order and format of variables\n\n"
                                    "    Y1             F10.3\n    Y2             F10.3\n"
                                    "    CPROB1         F10.3\n    CPROB2         F10.3\n"
                                    "    CPROB3         F10.3\n    C              F10.3\n"
                                    "    ID             I6\n\n"
                                    "  Save file\n    C:\\analyses\\cprobs.dat\n\n"
                                    "  Save file format\n    6F10.3 I6\n\n"
                                    "  Save file record length    10000\n\n"
                                    "  Save missing symbol        *\n\n";

} // namespace

// An output whose SAVEDATA INFORMATION describes a file of posteriors takes its
// classification from the file beside it, unasked; a refused row or a file
// not there is said on standard error, and the output's own tables stay.
void TestCli::mplusSaveFileBesideItsOutput()
{
    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const SavedPosteriors saved = savedPosteriors();
    QByteArray output = fixture.readAll();
    // The fixture is made to agree with the generated file in N, and just below in its printed
    // entropy. A mismatch would bring warnings, and the test later requires standard error to be
    // empty. The search is for the exact text, spaces included.
    output.replace("Number of observations                                         850",
                   "Number of observations                                         300");
    output.replace("0.774", QByteArray::number(saved.entropy, 'f', 3));
    // Class tables of the output's own, for the program to fall back on. Without them the cases
    // where the save file cannot be used would have no classification to show.
    output += "\nAverage Latent Class Probabilities for Most Likely Latent Class Membership (Row)\n"
              "by Latent Class (Column)\n\n           1        2        3\n\n"
              "    1   0.900    0.050    0.050\n    2   0.050    0.900    0.050\n"
              "    3   0.050    0.050    0.900\n\n";
    output += saveDataSection;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lca3.out"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(output) == output.size());
    out.close();
    const QStringList json{QStringLiteral("--format"), QStringLiteral("json"), path};
    const auto classification = [](const Run& result) {
        return QJsonDocument::fromJson(result.out).object().value(QStringLiteral("models"))
            .toArray()[0].toObject().value(QStringLiteral("classification")).toObject();
    };

    // No file beside it: the output's tables, and a word on standard error.
    Run result = run(json);
    QCOMPARE(result.status, 0);
    QVERIFY2(result.err.contains("lca3.out: loaded, but the save file cprobs.dat is not beside "
                                 "the output; the output's class tables are used"),
             result.err);
    QCOMPARE(classification(result).value(QStringLiteral("basis")).toString(),
             QStringLiteral("output class tables"));

    // A folder or a FIFO by that name is said to be one, and never opened.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("cprobs.dat")));
    result = run(json);
    QVERIFY2(result.err.contains("the save file cprobs.dat is a folder, so it is not read"), result.err);
    QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("cprobs.dat")));
    // Opening a FIFO for reading waits until someone writes to it, and here nobody does. A program
    // that opened it before checking its kind would hang until run gives up.
    QVERIFY(mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("cprobs.dat"))).constData(), 0600) == 0);
    result = run(json);
    QVERIFY2(result.err.contains("the save file cprobs.dat is not a regular file (a FIFO, device "
                                 "or socket), so it is not read"),
             result.err);
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("cprobs.dat"))));

    QFile save(folder.filePath(QStringLiteral("cprobs.dat")));
    QVERIFY(save.open(QIODevice::WriteOnly) && save.write(saved.file) == saved.file.size());
    save.close();
    result = run(json);
    // Silence also shows that the asterisk in the data field of row 6 was accepted as a missing
    // value.
    QVERIFY2(result.err.isEmpty(), result.err);
    QJsonObject q = classification(result);
    QCOMPARE(q.value(QStringLiteral("basis")).toString(), QStringLiteral("posterior probabilities"));
    QCOMPARE(q.value(QStringLiteral("source")).toString(), QStringLiteral("cprobs.dat"));
    QVERIFY(std::abs(q.value(QStringLiteral("entropy")).toDouble() - saved.entropy) < 1e-12);
    for (int c = 0; c < 3; ++c) {
        const double avePP = q.value(QStringLiteral("avepp")).toArray()[c].toDouble();
        const double pi = q.value(QStringLiteral("proportions")).toArray()[c].toDouble();
        QVERIFY(std::abs(avePP - saved.avePP[c]) < 1e-12);
        QVERIFY(std::abs(pi - saved.proportions[c]) < 1e-12);
        QCOMPARE(q.value(QStringLiteral("modal_counts")).toArray()[c].toDouble(), saved.modal[c]);
        // The odds of correct classification: the odds of the mean posterior over the odds of the
        // class's share. With 0.8 and one third that is 4 / 0.5 = 8. Dividing by small differences
        // magnifies rounding, hence the wider tolerance.
        const double occ = (avePP / (1 - avePP)) / (pi / (1 - pi));
        QVERIFY(std::abs(q.value(QStringLiteral("occ")).toArray()[c].toDouble() - occ) < 1e-9);
    }

    // A missing symbol where a posterior belongs: that row is refused and named.
    QByteArray damaged = saved.file;
    const qsizetype third = damaged.indexOf("\r\n", damaged.indexOf("\r\n") + 2) + 2;
    // Two data fields and CPROB1 take the first 30 characters, so the ten from there on are
    // CPROB2, the posterior of class 2. The asterisk is padded to the same width, which keeps the
    // fields behind it in place.
    damaged.replace(third + 30, 10, QByteArray("*").rightJustified(10));
    QVERIFY(save.open(QIODevice::WriteOnly) && save.write(damaged) == damaged.size());
    save.close();
    result = run(json);
    QVERIFY2(result.err.contains("the save file cprobs.dat: line 3 \xe2\x80\x9c*\xe2\x80\x9d in class 2 "
                                 "is not a number"),
             result.err);
    // One refused row leaves 299 cases against the model's 300. The rest is not used as if it were
    // complete; the classification comes from the output's tables again.
    QVERIFY2(result.err.contains("holds 299 cases of 3 classes, not the model's N and K"), result.err);
    QCOMPARE(classification(result).value(QStringLiteral("basis")).toString(),
             QStringLiteral("output class tables"));
}

// An output whose K is absurd beside its save file is named with its reason;
// the good outputs given with it are read and written.
void TestCli::anAbsurdClassCountSpoilsNoOtherFile()
{
    QFile fixture(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray good = fixture.readAll();
    QTemporaryDir folder;
    // QVERIFY leaves only this lambda when it fails: the failure is recorded, but the test goes on
    // with the next step.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    };
    QByteArray absurd = good;
    // No array could be made with that many elements, so K has to be checked against the file's 7
    // variables before any memory is set aside for it.
    absurd.replace("c(3)", "c(9007199254740992)");
    write(QStringLiteral("a.out"), good);
    write(QStringLiteral("huge.out"), absurd + saveDataSection);
    write(QStringLiteral("cprobs.dat"), savedPosteriors().file);
    QByteArray two = good;
    two.replace("c(3)", "c(2)");
    write(QStringLiteral("z.out"), two);
    // The folder itself is the argument. By name the absurd output stands between the two good
    // ones, and cprobs.dat lies there too without counting as a model.
    const Run result = run({QStringLiteral("--format"), QStringLiteral("json"), folder.path()});
    QCOMPARE(result.status, 0); // read, with a word on its save file
    QVERIFY2(result.err.contains("huge.out: loaded, but the save file C:\\analyses\\cprobs.dat has 7 "
                                 "variables, too few for the 9007199254740992 classes of CLASSES"),
             result.err);
    // The absurd output is among the three: only its save file is set aside, not the model.
    QCOMPARE(QJsonDocument::fromJson(result.out).object().value(QStringLiteral("models")).toArray().size(), 3);
}

void TestCli::tablesAsPackagesWriteThem_data()
{
    QTest::addColumn<QString>("fixture");
    // Table by table: the status expected of a plain run, the options for a second run, and the K
    // that Tarnex and BIC should prefer there.
    QTest::addColumn<int>("status"); // without an option
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("tarnexK");
    QTest::addColumn<int>("bicK");
    // mclust: BIC larger-is-better, proven by LL and npar; NaN for one class.
    for (const char* file :
         {"mclust-faithful-write.csv", "mclust-faithful-write2.csv", "mclust-faithful-print.txt"})
        QTest::newRow(file) << file << 0 << QStringList{} << 2 << 2;
    // pandas: an index column or none, NaN for one class, a column Tarnex does not know.
    for (const char* file :
         {"sklearn-iris-to_csv.csv", "sklearn-iris-to_csv-noindex.csv", "sklearn-iris-print.txt"})
        QTest::newRow(file) << file << 0 << QStringList{} << 4 << 4;
}

// Written by R and pandas from real fits (tests/fixtures/packages has the scripts).
void TestCli::tablesAsPackagesWriteThem()
{
    QFETCH(QString, fixture);
    QFETCH(int, status);
    QFETCH(QStringList, options);
    QFETCH(int, tarnexK);
    QFETCH(int, bicK);
    const QString path = QStringLiteral(TARNEX_FIXTURES "/packages/") + fixture;
    const Run plain = run({QStringLiteral("--format"), QStringLiteral("json"), path});
    QCOMPARE(plain.status, status);
    const Run settled =
        run(options + QStringList{QStringLiteral("--format"), QStringLiteral("json"), path});
    // mclust's scale is proven by the numbers, and said.
    QCOMPARE(settled.err.contains("read on mclust's scale"), fixture.startsWith(QLatin1String("mclust")));
    QVERIFY2(fixture.startsWith(QLatin1String("mclust")) || settled.err.isEmpty(), settled.err);
    QCOMPARE(settled.status, 0);
    const QJsonObject root = QJsonDocument::fromJson(settled.out).object();
    const QJsonArray models = root.value(QStringLiteral("models")).toArray();
    QCOMPARE(models.size(), 4);
    for (int k = 1; k <= 4; ++k) {
        const QJsonObject model = models[k - 1].toObject();
        QCOMPARE(model.value(QStringLiteral("K")).toInt(), k);
        QVERIFY(model.value(QStringLiteral("tarnex")).isDouble()); // K = 1 too: NaN is no value
    }
    for (const QJsonValue warning : root.value(QStringLiteral("warnings")).toArray())
        QVERIFY2(!warning.toString().contains(QStringLiteral("left out")),
                 qPrintable(warning.toString()));
    // Takes the first entry whatever its key is, as each of these tables holds a single data set.
    // There has to be one, since begin() of an empty object cannot be read.
    const QJsonObject preferred =
        root.value(QStringLiteral("preferred")).toObject().begin()->toObject();
    QCOMPARE(
        preferred.value(QStringLiteral("tarnex")).toObject().value(QStringLiteral("K")).toInt(),
        tarnexK);
    QCOMPARE(preferred.value(QStringLiteral("BIC")).toObject().value(QStringLiteral("K")).toInt(),
             bicK);
}


void TestCli::sessionsAsTheWindowSavesThem_data()
{
    // The rows come from the shared table of sessions, so a session added there is tested here
    // without a change to this code.
    sessionTableData(QStringLiteral(TARNEX_FIXTURES));
}

// A session file is read by the window's own reader: the same models, or the
// same problem, and a damaged one is an error like any unreadable file. On
// standard input a session is known by its opening brace.
void TestCli::sessionsAsTheWindowSavesThem()
{
    QFETCH(QString, file);
    QFETCH(int, models);
    QFETCH(QString, problem);
    const QString path = QStringLiteral(TARNEX_FIXTURES "/sessions/") + file;
    QFile session(path);
    QVERIFY(session.open(QIODevice::ReadOnly));
    const QByteArray bytes = session.readAll();
    // Each session is read twice, by its path and as bytes on standard input without a file name,
    // and both must give the same number of models or the same problem.
    for (const Run& read : {run({QStringLiteral("--format"), QStringLiteral("json"), path}),
                            run({QStringLiteral("--format"), QStringLiteral("json")}, bytes)}) {
        if (!problem.isEmpty() && !bytes.trimmed().startsWith('{'))
            continue; // no session on standard input: read as a table there
        // (A session's models may still have cells the comparison refuses.)
        if (!problem.isEmpty())
            QCOMPARE(read.status, 1);
        QVERIFY2(read.err.contains(problem.toUtf8()), read.err.constData());
        QCOMPARE(QJsonDocument::fromJson(read.out).object().value("models").toArray().size(),
                 models);
    }
}

// No application object is made. None is needed: waitForFinished moves a QProcess's data along by
// itself, without an event loop.
QTEST_APPLESS_MAIN(TestCli)
#include "tst_cli.moc"
