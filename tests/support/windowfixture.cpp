#include "windowfixture.h"

#include "implicitinstance.h"
#include "resources.h"

#include <QApplication>
#include <QTest>

void useResources(const QString& folder)
{
    framework::setResourceFolders({folder});
}

ControlWnd* freshMainWindow()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // Deleted rather than closed: closing the main window would ask the
    // application to quit, and every later event loop of the test would end at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<framework::Window*>(widget))
            delete window;
    }
    auto* window = framework::implicitInstance<ControlWnd>();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("main window did not become active");
    return window;
}

void press(QWidget* widget)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
}

void release(QWidget* widget)
{
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->rect().center());
}

void click(QWidget* widget)
{
    press(widget);
    release(widget);
}

void type(QWidget* field, const QString& text)
{
    QTest::keyClicks(field, text);
}

void fill(ControlWnd* w, const QString& n, const QString& k, const QString& bic,
          const QString& entropy)
{
    type(w->clasFld(), k);
    type(w->nFld(), n);
    type(w->bicFld(), bic);
    type(w->entropyFld(), entropy);
}
