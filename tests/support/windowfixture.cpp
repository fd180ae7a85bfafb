#include "windowfixture.h"

#include "implicitinstance.h"
#include "resources.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

void useResources(const QString& folder)
{
    framework::setResourceFolders({folder});
}

Workspace& workspace()
{
    // The application object owns it, as the program's own start arranges.
    static QPointer<Workspace> shared;
    if (!shared)
        shared = new Workspace(qApp);
    return *shared;
}

void removeAllWindows()
{
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Deleted rather than closed: closing the main window would ask the
    // application to quit, and every later event loop of the test would end at
    // once. Deleting a window also deletes its menus, so collect first.
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<framework::Window*>(widget))
            windows << widget;
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

ControlWnd* freshMainWindow()
{
    removeAllWindows();
    auto* window = framework::implicitInstance<ControlWnd>(workspace());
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
