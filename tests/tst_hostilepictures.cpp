/*
 * Checks that the main and about windows still open, paint and calculate when their picture files
 * are missing or unusable. Each data row writes the same bytes to both picture files in a
 * temporary folder, points the resource lookup there and then creates the windows. The helpers
 * build a small PNG that claims a huge size. Qt Test runs the slots in declared order, and
 * theLookupIsTriedAgain() starts from the state the last row leaves behind.
 */
#include "aboutwnd.h"
#include "implicitinstance.h"
#include "memory.h"
#include "modalwatcher.h"
#include "pictures.h"
#include "windowfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Bitwise CRC-32 in the reflected form PNG uses. The cast to quint8 keeps a negative char from
// spreading its sign into the upper bits.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. A 13-byte IHDR thus
// takes 4 + 4 + 13 + 4 = 25 bytes.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray body = QByteArray(type) + data;
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    return out + body + crc;
}

// A well-formed PNG whose header declares a picture of the given size.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;                                                           // bits per sample
    header[9] = 6;                                                           // RGBA
    // qCompress() puts a 4-byte length before the zlib stream, which PNG does not allow, so mid(4)
    // drops it.
    const QByteArray pixels = qCompress(QByteArray(64 * 1024, '\0')).mid(4); // a zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", pixels) +
           chunk("IEND", {});
}

} // namespace

class TestHostilePictures : public QObject
{
    Q_OBJECT

private slots:
    void windowsWorkWithoutTheirPictures_data();
    void windowsWorkWithoutTheirPictures();
    void theLookupIsTriedAgain();
};

void TestHostilePictures::windowsWorkWithoutTheirPictures_data()
{
    const QByteArray good = [] {
        QFile file(QStringLiteral(TARNEX_SOURCE_RESOURCES "/bic.png"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty") << true << QByteArray();
    QTest::newRow("truncated") << true << good.left(good.size() / 3);
    QTest::newRow("not a picture") << true << QByteArray("Tarnex is not a picture\n");
    // Decoded at 4 bytes a pixel this would take 14.4 billion bytes, though the file holds just 64
    // KiB of compressed zeros.
    QTest::newRow("declares 60000 x 60000") << true << pngDeclaring(60000, 60000);
}

void TestHostilePictures::windowsWorkWithoutTheirPictures()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QTemporaryDir folder;
    for (const char* name : {"Morvax.png", "bic.png"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (present)
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    useResources(folder.path());
    const qint64 peakBefore = peakResidentKb();

    ModalWatcher watcher;
    ControlWnd* w = freshMainWindow();
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    for (framework::Canvas* canvas :
         {w->Canvas1(), w->Canvas2(), about->Canvas1(), about->Canvas2()})
        QVERIFY(canvas->backdrop().isNull());
    QVERIFY(!w->grab().isNull()); // paints
    QVERIFY(!about->grab().isNull());
    fill(w, "1377", "2", "32062", ".747");
    click(w->calcBtn());
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("32545.0"));
    QVERIFY(watcher.texts.isEmpty());
    // The limit is 64 MB, counted in kB, so allocating and filling the declared picture would
    // exceed it.
    QVERIFY2(peakResidentKb() - peakBefore < 64 * 1024,
             qPrintable(QStringLiteral("peak grew by %1 kB").arg(peakResidentKb() - peakBefore)));
}

void TestHostilePictures::theLookupIsTriedAgain()
{
    // A failed lookup must not be remembered: once the folder is right, the same call has to
    // deliver the picture.
    QVERIFY(Morvax().isNull());
    useResources();
    QVERIFY(!Morvax().isNull());
    QVERIFY(!bic().isNull());
    ControlWnd* w = freshMainWindow();
    // Equal cache keys mean that the canvas shows the same pixmap data and not a second decoded
    // copy.
    QCOMPARE(w->Canvas1()->backdrop().cacheKey(), Morvax().cacheKey());
}

QTEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures.moc"
