#include "aboutwnd.h"
#include "appmain.h"
#include "autosave.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "modelstable.h"
#include "modelswnd.h"
#include "system.h"
#include "textlines.h"
#include "windowfixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

// What only a real X server shows: the titles as a window manager reads them,
// and the stacking of windows when no window manager keeps order. Runs on the
// xcb platform under Xvfb, without a window manager.
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    const auto cookie = xcb_intern_atom(connection(), false, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection(), cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

// A text property of the window as the server holds it, or "(none)".
QString windowProperty(QWidget* window, const char* name)
{
    const auto cookie = xcb_get_property(connection(), false, xcb_window_t(window->winId()),
                                         atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection(), cookie, nullptr);
    QString value = QStringLiteral("(none)");
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

// The sizes of the images of a window's _NET_WM_ICON, in the order the server holds them.
QList<QSize> iconSizes(QWidget* window)
{
    const auto cookie = xcb_get_property(connection(), false, xcb_window_t(window->winId()),
                                         atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 20);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection(), cookie, nullptr);
    QList<QSize> sizes;
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int at = 0; at + 2 <= count;) {
            const QSize size(int(values[at]), int(values[at + 1]));
            sizes << size;
            at += 2 + size.width() * size.height();
        }
    }
    free(reply);
    return sizes;
}

// The root's children from bottom to top.
QList<xcb_window_t> stacking()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection(), xcb_query_tree(connection(), root), nullptr);
    QList<xcb_window_t> order;
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            order << children[i];
    }
    free(tree);
    return order;
}

// Moves the real pointer, or presses or releases its first button, as a person
// would: through the server, so that every program sees it.
void fakePointer(uint8_t type, QPoint at = {})
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
    const uint8_t detail = type == XCB_MOTION_NOTIFY ? 0 : 1;
    xcb_test_fake_input(connection(), type, detail, XCB_CURRENT_TIME, root, int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_flush(connection());
    QTest::qWait(40);
}

} // namespace

class TestX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void titlesAreExactlyTheTitles();
    void windowIconOnceThePaintIsDone();
    void messageBoxStaysAboveItsWindow();
    void refusedDropStaysWithTheSource();
    void droppedOutputIsCopiedNeverMoved();
};

void TestX11::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection())
        QFAIL("runs on the xcb platform, under xvfb-run");
    useResources();
}

void TestX11::titlesAreExactlyTheTitles()
{
    removeAllWindows();
    _LateStartup(workspace());
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    ControlWnd* w = framework::implicitInstance<ControlWnd>(workspace());
    auto* help = framework::implicitInstance<helpWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(help));
    xcb_flush(connection());

    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        QCOMPARE(windowProperty(about, name), QString());
        QCOMPARE(windowProperty(w, name), QStringLiteral("Tarnex"));
        QCOMPARE(windowProperty(help, name), QStringLiteral("Info"));
    }
    // Hidden and shown again, the About window keeps its empty title.
    about->Hide();
    about->Show();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(windowProperty(about, "_NET_WM_NAME"), QString());
}

// The icon is not decoded before the first paint, and then the window has it
// at every size a window manager draws it at (twice as dense at a scale of 2).
void TestX11::windowIconOnceThePaintIsDone()
{
    removeAllWindows();
    _LateStartup(workspace());
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const int ratio = qRound(about->devicePixelRatioF());
    QList<QSize> expected;
    for (const int side : {16, 32, 48, 64})
        expected << QSize(side, side) * ratio;
    QTRY_COMPARE(iconSizes(about), expected);
}

void TestX11::messageBoxStaysAboveItsWindow()
{
    removeAllWindows();
    _LateStartup(workspace());
    auto* about = framework::implicitInstance<AboutWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QTest::keyClick(about, Qt::Key_A); // dismissed early; its timer is still pending
    ControlWnd* w = framework::implicitInstance<ControlWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(w));

    bool boxOnTop = false;
    bool checked = false;
    // While Calculate's box for the empty fields is up, the About timer shows the
    // main window again.
    QTimer::singleShot(300, about, [&] {
        about->Timer1_Action(about->Timer1());
        QTimer::singleShot(300, about, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box) {
                const QList<xcb_window_t> order = stacking();
                boxOnTop = order.indexOf(xcb_window_t(box->winId())) >
                           order.indexOf(xcb_window_t(w->winId()));
                box->close();
            }
            checked = true;
        });
    });
    click(w->calcBtn());
    QTRY_VERIFY(checked);
    QVERIFY(boxOnTop);
}

void TestX11::refusedDropStaysWithTheSource()
{
    ControlWnd* w = freshMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    type(w->bicFld(), QStringLiteral("32062"));

    QProcess source;
    source.start(QStringLiteral(DRAG_SOURCE), {QStringLiteral("32,062.5"), "700", "600"});
    QVERIFY(source.waitForStarted());
    QByteArray said;
    QTRY_VERIFY2((said += source.readAllStandardOutput()).contains("ready"),
                 said + source.readAllStandardError());

    // Press on the source's text, drag it over the BIC field and let go.
    const QPoint from(712, 615);
    const QPoint to = w->bicFld()->mapToGlobal(w->bicFld()->rect().center());
    const int beeps = framework::beepCount();
    fakePointer(XCB_MOTION_NOTIFY, from);
    fakePointer(XCB_BUTTON_PRESS);
    for (int step = 1; step <= 20; ++step)
        fakePointer(XCB_MOTION_NOTIFY, from + (to - from) * step / 20);
    fakePointer(XCB_BUTTON_RELEASE);
    QTRY_COMPARE(framework::beepCount(), beeps + 1); // the drop arrived, and was refused
    QTest::qWait(300);

    QCOMPARE(w->bicFld()->text(), QStringLiteral("32062"));
    // The source was told so: no Move, so it keeps its text.
    QTRY_VERIFY((said += source.readAllStandardOutput()).contains("action"));
    QVERIFY2(!said.contains(QByteArray("action ") + QByteArray::number(int(Qt::MoveAction))),
             said.constData());
    source.kill();
    source.waitForFinished();
}

// A file manager dragging an Mplus output onto the Models window: the model is
// read, and the file manager is told Copy, so it never deletes the file.
void TestX11::droppedOutputIsCopiedNeverMoved()
{
    freshMainWindow();
    workspace().table()->replaceAll({});
    workspace().showModelsWindow();
    auto* models = framework::implicitInstance<ModelsWnd>(workspace());
    QVERIFY(QTest::qWaitForWindowExposed(models));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("c3.out"));
    QVERIFY(QFile::copy(QStringLiteral(TARNEX_FIXTURES "/three-classes.out"), path));

    QProcess source;
    source.start(QStringLiteral(DRAG_SOURCE), {QUrl::fromLocalFile(path).toString(),
                                               QStringLiteral("20"), QStringLiteral("20")});
    QVERIFY(source.waitForStarted());
    QByteArray said;
    QTRY_VERIFY2((said += source.readAllStandardOutput()).contains("ready"),
                 said + source.readAllStandardError());
    models->raise();
    const QPoint from(32, 35);
    const QPoint to = models->grid()->mapToGlobal(models->grid()->rect().center());
    fakePointer(XCB_MOTION_NOTIFY, from);
    fakePointer(XCB_BUTTON_PRESS);
    for (int step = 1; step <= 20; ++step)
        fakePointer(XCB_MOTION_NOTIFY, from + (to - from) * step / 20);
    fakePointer(XCB_BUTTON_RELEASE);

    QTRY_COMPARE(workspace().table()->rowCount(), 1);
    QVERIFY(startsWith(workspace().table()->candidates()[0].source, "c3.out; TITLE: "));
    QTRY_VERIFY((said += source.readAllStandardOutput()).contains("action"));
    QVERIFY2(said.contains(QByteArray("action ") + QByteArray::number(int(Qt::CopyAction))),
             said.constData());
    QVERIFY(QFile::exists(path));
    source.kill();
    source.waitForFinished();
}

TARNEX_APP_TEST_MAIN(TestX11)
#include "tst_x11.moc"
