#include "application.h"

#include "menu.h"
#include "window.h"

#include <QMenuBar>

namespace framework {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application::~Application()
{
    delete standaloneMenuBar_;
}

Application* Application::instance()
{
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

void Application::setVersionData(int major, int minor, int bug, int nonRelease, int stage,
                                 const QString& shortVersion, const QString& packageInfo,
                                 const QString& longVersion)
{
    version_ = {major, minor, bug, nonRelease, stage, shortVersion, packageInfo, longVersion};
    // No display name: Qt would add it to every window title.
    setApplicationName(packageInfo);
    setApplicationVersion(
        QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(bug).arg(nonRelease));
}

void Application::setMenuBar(MenuBar* bar)
{
    menuBar_ = bar;
#ifdef Q_OS_MACOS
    // The screen's menu bar shows this one while a window without its own is in front.
    delete standaloneMenuBar_;
    standaloneMenuBar_ = buildMenuBar(*bar, nullptr);
#endif
}

} // namespace framework
