/*
 * Compiles the program's resource script with windres and checks the binary result: version
 * strings, fixed version numbers, manifest and icons. initTestCase does this once, splits the .res
 * file with readResources and keeps the entries in a member that the other tests read through only
 * or directly. QTest runs initTestCase first and skips the tests if it fails, so they can count on
 * a filled list. The expected versions come from version.h, so the script and the header have to
 * agree.
 */
#include "version.h"

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

struct Resource
{
    // The numeric resource type, or -1 for a type given by name.
    int type;
    QByteArray data;
};

// The entries of a compiled .res file: a header (sizes, type, name, ...) and data,
// each aligned to four bytes.
QList<Resource> readResources(const QByteArray& res)
{
    QList<Resource> entries;
    QDataStream in(res);
    in.setByteOrder(QDataStream::LittleEndian);
    while (!in.atEnd()) {
        // Header size, data and padding are all counted from here, not from where the reads below
        // stop.
        const qint64 start = in.device()->pos();
        quint32 dataSize = 0, headerSize = 0;
        quint16 typeMark = 0, typeId = 0;
        in >> dataSize >> headerSize >> typeMark >> typeId;
        if (in.status() != QDataStream::Ok)
            break;
        // A .res file opens with an empty entry that marks its format; it and other entries
        // without data are left out.
        if (dataSize > 0)
            entries.push_back(
                {typeMark == 0xFFFF ? int(typeId) : -1, res.mid(start + headerSize, dataSize)});
        // Rounds up to a multiple of four: an end at 85 gives 88, one at 88 stays.
        const qint64 next = (start + headerSize + dataSize + 3) & ~qint64(3);
        // The buffer is read-only, so a seek past its end fails and a cut-off file ends the loop.
        if (!in.device()->seek(next))
            break;
    }
    return entries;
}

// Gives the characters in the machine's byte order without a terminator; callers append QChar(0)
// where a match must end with the string.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void versionResource_data();
    void versionResource();
    void fixedVersionPart();
    void manifest();
    void iconGroup();

private:
    QTemporaryDir folder;
    QList<Resource> resources;
    QByteArray only(int type);
};

// Returns the data of the one resource of this type. With none the result is empty, which the
// callers' checks then catch; with several it is the last one. Both cases leave a warning in the
// log.
QByteArray TestResources::only(int type)
{
    QByteArray found;
    int count = 0;
    for (const Resource& resource : resources) {
        if (resource.type == type) {
            found = resource.data;
            ++count;
        }
    }
    if (count != 1)
        qWarning("%d resources of type %d", count, type);
    return found;
}

void TestResources::initTestCase()
{
    QVERIFY(folder.isValid());
    const QString output = folder.filePath("tarnex.res");
    QProcess windres;
    windres.start(QStringLiteral(WINDRES), {"-i", TARNEX_RC_FILE, "-O", "res", "-o", output});
    // Also false if windres could not be started, so the exit code is looked at only after a
    // finished run.
    QVERIFY(windres.waitForFinished(60000));
    QVERIFY2(windres.exitCode() == 0, windres.readAllStandardError().constData());
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    resources = readResources(file.readAll());
    QVERIFY(!resources.isEmpty());
}

void TestResources::versionResource_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QString shortVersion = QString::fromLatin1(version::shortVersion);
    QTest::newRow("CompanyName") << "CompanyName"
                                 << "The Tarnex authors";
    QTest::newRow("LegalCopyright") << "LegalCopyright"
                                    << "The Tarnex authors";
    QTest::newRow("FileVersion") << "FileVersion" << QString::fromLatin1(version::full);
    QTest::newRow("FileDescription") << "FileDescription"
                                     << "Tarnex";
    QTest::newRow("ProductVersion") << "ProductVersion" << shortVersion;
    QTest::newRow("ProductName") << "ProductName"
                                 << "Tarnex";
    QTest::newRow("OriginalFilename") << "OriginalFilename"
                                      << "Tarnex.exe";
    QTest::newRow("InternalName") << "InternalName"
                                  << "Tarnex";
    QTest::newRow("LongVersion") << "LongVersion" << QString::fromLatin1(version::longVersion);
    QTest::newRow("PackageInfo") << "PackageInfo" << QString::fromLatin1(version::packageInfo);
    QTest::newRow("Release") << "Release"
                             << "Final";
}

void TestResources::versionResource()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray info = only(16);
    // The terminator keeps a key from matching the start of a longer one.
    const qsizetype keyAt = info.indexOf(utf16(key + QChar(0)));
    QVERIFY2(keyAt > 0, qPrintable(key));
    // The value follows its key, after padding to four bytes.
    const qsizetype valueAt = info.indexOf(utf16(value + QChar(0)), keyAt + (key.size() + 1) * 2);
    // The key and its terminator take two bytes a character, and padding adds at most two: for
    // Release the value may start 16 to 18 bytes after the key. A value that belongs to a later
    // key lies further off.
    QVERIFY2(valueAt > keyAt && valueAt - keyAt <= (key.size() + 1) * 2 + 2, qPrintable(value));
    QVERIFY(info.contains(utf16(QStringLiteral("040904B0"))));
}

void TestResources::fixedVersionPart()
{
    const QByteArray info = only(16);
    // The signature 0xFEEF04BD as it lies in memory, lowest byte first. It opens the fixed part,
    // so field(0) would be the signature itself.
    const qsizetype at = info.indexOf(QByteArray::fromHex("BD04EFFE"));
    QVERIFY(at > 0);
    const auto field = [&](int index) {
        return qFromLittleEndian<quint32>(info.constData() + at + 4 * index);
    };
    // Two 16-bit numbers share one field: version 1.2 gives 0x00010002.
    const quint32 high = (quint32(version::major) << 16) | quint32(version::minor);
    const quint32 low = (quint32(version::bug) << 16) | quint32(version::nonRelease);
    QCOMPARE(field(2), high); // file version
    QCOMPARE(field(3), low);
    QCOMPARE(field(4), high); // product version
    QCOMPARE(field(5), low);
    QCOMPARE(field(7), 0u); // no file flags
    QCOMPARE(field(8), 4u); // 32-bit Windows
    QCOMPARE(field(9), 1u); // an application
    // The translation: US English, Unicode.
    QVERIFY(info.contains(QByteArray::fromHex("0904B004")));
}

void TestResources::manifest()
{
    const QString text = QString::fromUtf8(only(24));
    QVERIFY(text.contains(QStringLiteral("version=\"%1\" name=\"Tarnex.exe\" type=\"win32\"")
                              .arg(QString::fromLatin1(version::full))));
    QVERIFY(text.contains(QStringLiteral("level=\"asInvoker\" uiAccess=\"false\"")));
    QVERIFY(
        text.contains(QStringLiteral("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"")));
    // Windows versions that know dpiAwareness, checked next, prefer it; older ones read dpiAware.
    QVERIFY(text.contains(QStringLiteral(">True/pm</dpiAware>")));
    QVERIFY(text.contains(QStringLiteral(">permonitorv2,permonitor</dpiAwareness>")));
    QCOMPARE(text.count(QStringLiteral("<supportedOS ")), 4);
}

void TestResources::iconGroup()
{
    const QByteArray group = only(14);
    QVERIFY(group.size() >= 6);
    // The header is six bytes with the count in the last two; entries of 14 bytes follow.
    const int count = qFromLittleEndian<quint16>(group.constData() + 4);
    QCOMPARE(count, 7);
    QStringList images;
    for (int i = 0; i < count; ++i) {
        const char* entry = group.constData() + 6 + 14 * i;
        // The side is one byte, which cannot hold 256, so the format writes 0 for it. The cast
        // matters where char is signed.
        const int side = quint8(entry[0]) == 0 ? 256 : quint8(entry[0]);
        const int bits = qFromLittleEndian<quint16>(entry + 6);
        images << QStringLiteral("%1x%1@%2").arg(side).arg(bits);
    }
    // The order is checked as well: the 8-bit images come first, then the 32-bit ones from large
    // to small.
    QCOMPARE(images, QStringList({"48x48@8", "32x32@8", "16x16@8", "256x256@32", "48x48@32",
                                  "32x32@32", "16x16@32"}));
    // The group only lists the images; each is a resource of its own, so their number must match
    // the count above.
    int icons = 0;
    for (const Resource& resource : resources)
        icons += resource.type == 3;
    QCOMPARE(icons, 7);
}

QTEST_APPLESS_MAIN(TestResources)
#include "tst_resources.moc"
