#include "aboutwnd.h"
#include "implicitinstance.h"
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
    // Alone in its process at ratio 2: there the test above looks for the denser
    // versions in its own folder, and each is looked for once only.
    void picturesStaySharp();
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

// At the screen's pixel ratio (run once at 1 and once at 2): every canvas either
// shows a version of its picture pixel for pixel, cropped at most by a few units,
// or one scaled down by a good margin; never blown up or scaled by nearly 1.
void TestPictures::picturesStaySharp()
{
    useResources();
    ControlWnd* w = freshMainWindow();
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    about->Show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const qreal ratio = w->devicePixelRatioF();

    const struct
    {
        framework::Canvas* canvas;
        QPixmap (*picture)();
        QImage (*denser)(int);
        QImage (*fitted)(QSize);
    } canvases[] = {{w->Canvas1(), Morvax, denserMorvax, nullptr},
                    {w->Canvas2(), bic, denserBic, nullptr},
                    {about->Canvas1(), Morvax, denserMorvax, nullptr},
                    {about->Canvas2(), bic, denserBic, fittedBic}};
    for (const auto& [canvas, picture, denser, fitted] : canvases) {
        const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal scale = canvas->backdropScale();
        QVERIFY2(scale == 1 || scale <= 0.6, qPrintable(QString::number(scale)));
        if (scale != 1)
            continue;
        // Its versions: each density, and the one drawn at the size shown.
        const QSize fittedSize = (QSizeF(picture().size().scaled(canvas->size(), Qt::KeepAspectRatio)) *
                                  ratio).toSize();
        bool matched = false;
        for (int density = 0; density <= 3 && !matched; ++density) {
            const QImage version = (density == 0   ? (fitted ? fitted(fittedSize) : QImage())
                                    : density == 1 ? picture().toImage()
                                                   : denser(density))
                                       .convertToFormat(QImage::Format_RGB32);
            if (version.isNull())
                continue;
            const QSize common = shown.size().boundedTo(version.size());
            matched = shown.size().width() <= version.width() + 1 &&
                      shown.copy(QRect(QPoint(), common)) == version.copy(QRect(QPoint(), common));
        }
        QVERIFY2(matched, qPrintable(canvas->objectName() + " at ratio " + QString::number(ratio)));
    }
    // Where the picture fits, or comes drawn at the size shown, it is shown pixel for pixel.
    QCOMPARE(w->Canvas1()->backdropScale(), 1.0);
    QCOMPARE(w->Canvas2()->backdropScale(), 1.0);
    QCOMPARE(about->Canvas2()->backdropScale(), 1.0);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
