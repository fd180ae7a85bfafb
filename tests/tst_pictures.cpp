#include "modalwatcher.h"
#include "pictures.h"
#include "windowfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A picture that is missing leaves its canvas empty without a word; the next
// access looks again, and once loaded a picture is kept.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void missingPictureLeavesItsCanvasEmpty();
};

void TestPictures::missingPictureLeavesItsCanvasEmpty()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString source = QStringLiteral(TARNEX_SOURCE_RESOURCES);
    QVERIFY(QFile::copy(source + "/Morvax.png", folder.filePath("Morvax.png")));
    useResources(folder.path());

    ModalWatcher watcher;
    ControlWnd* w = freshMainWindow();
    QVERIFY(w->isVisible());
    QVERIFY(!w->Canvas1()->backdrop().isNull());
    QVERIFY(w->Canvas2()->backdrop().isNull());
    QTest::qWait(20);
    QVERIFY(watcher.texts.isEmpty());

    // The window still calculates.
    fill(w, "100", "2", "1000", "1.5");
    click(w->calcBtn());
    QCOMPARE(w->TarnexFld()->text(), QStringLiteral("930.7"));

    // The lookup is asked again, and a loaded picture is the same object from then on.
    QVERIFY(QFile::copy(source + "/bic.png", folder.filePath("bic.png")));
    const QPixmap loaded = bic();
    QVERIFY(!loaded.isNull());
    QVERIFY(QFile::remove(folder.filePath("bic.png")));
    QCOMPARE(bic().cacheKey(), loaded.cacheKey());
    QCOMPARE(freshMainWindow()->Canvas2()->backdrop().cacheKey(), loaded.cacheKey());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
