/*
 * Checks the accessible name, description and role of the controls through Qt's own accessibility
 * interface, inside the real application object. Each data row names one control; the test builds
 * a new main window for it, finds the widget and compares what the interface reports.
 */
#include "appmain.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "windowfixture.h"

#include <QAccessible>

// What a screen reader announces for each control a person works with.
class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useResources(); }
    void namesAndDescriptions_data();
    void namesAndDescriptions();
};

void TestAccessibility::namesAndDescriptions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");

    // Roles are cast to int to match the type the column was declared with; the streamed types
    // must agree with addColumn in number and order.
    QTest::newRow("nFld") << "nFld"
                          << "Number of subjects (N)" << int(QAccessible::EditableText);
    QTest::newRow("clasFld") << "clasFld"
                             << "Number of classes (K)" << int(QAccessible::EditableText);
    QTest::newRow("bicFld") << "bicFld"
                            << "BIC" << int(QAccessible::EditableText);
    QTest::newRow("entropyFld") << "entropyFld"
                                << "Entropy" << int(QAccessible::EditableText);
    QTest::newRow("TarnexFld") << "TarnexFld"
                               << "Tarnex result" << int(QAccessible::EditableText);
    QTest::newRow("calcBtn") << "calcBtn"
                             << "Calculate" << int(QAccessible::Button);
    QTest::newRow("helpBtn") << "helpBtn"
                             << "Help" << int(QAccessible::Button);
    QTest::newRow("clearBtn") << "clearBtn"
                              << "Clear" << int(QAccessible::Button);
    QTest::newRow("help text") << "EditField1"
                               << "Help text" << int(QAccessible::EditableText);
}

void TestAccessibility::namesAndDescriptions()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    ControlWnd* w = freshMainWindow();
    // The help text is a field of the help window, not of the main one, so that row makes the help
    // window and asks it for the field. The other rows look their control up by name in the main
    // window.
    QWidget* widget = control == QLatin1String("EditField1")
                          ? framework::implicitInstance<helpWnd>(workspace())->EditField1()
                          : w->control<QWidget>(control);
    QVERIFY(widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    // Only the length is held to a minimum, so a description can be reworded freely but not
    // dropped.
    QVERIFY(accessible->text(QAccessible::Description).size() > 10);
    QCOMPARE(int(accessible->role()), role);
}

TARNEX_APP_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
