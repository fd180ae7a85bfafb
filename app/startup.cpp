#include "startup.h"

#include "aboutwnd.h"
#include "display.h"
#include "implicitinstance.h"
#include "lazyicon.h"
#include "menubar1.h"
#include "resources.h"
#include "savefile.h"
#include "version.h"
#include "workspace.h"

#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// One picture for each of the sizes a window's icon is drawn at, 64 px (and the
// double-density sizes) from the largest.
QIcon applicationIcon()
{
    std::map<int, QString> files;
    for (const int side : {16, 32, 48, 256})
        files.emplace(side, QStringLiteral(":/icons/tarnex-%1.png").arg(side));
    return framework::lazyIcon(std::move(files), {16, 32, 48, 64});
}

std::unique_ptr<Tarnex> _NewAppInstance(char* programName)
{
    // Qt would act on options of its own (-reverse, -stylesheet FILE, ...); the
    // program reads no command line, so Qt gets the program's name alone. Qt keeps
    // references to both for the application's life.
    static int argc = 1;
    static char* argv[] = {programName, nullptr};
    argv[0] = programName;
    std::unique_ptr<Tarnex> app;
    {
        const PlatformStartGuard guard;
        app = std::make_unique<Tarnex>(argc, argv);
    }
    app->setVersionData(version::major, version::minor, version::bug, version::nonRelease,
                        version::stageCode, QString::fromUtf8(version::shortVersion),
                        QString::fromUtf8(version::packageInfo),
                        QString::fromUtf8(version::longVersion));
    // Settings and the saved models go under the program's own name.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnex"));
    app->setMenuBar(MenuBar1::instance());
    framework::setWindowIconOncePainted(applicationIcon());
    return app;
}

AboutWnd* _MakeDefaultView(Workspace& workspace)
{
    return framework::implicitInstance<AboutWnd>(workspace);
}

} // namespace

std::unique_ptr<Tarnex> _EarlyStartup(int argc, char** argv)
{
    // Qt 6 scales for every screen's DPI; fractional factors are passed through
    // unrounded, as per-monitor awareness (the Windows manifest) expects.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    static char unnamed[] = "tarnex";
    return _NewAppInstance(argc > 0 && argv[0] ? argv[0] : unnamed);
}

AboutWnd* _LateStartup(Workspace& workspace)
{
    return _MakeDefaultView(workspace);
}

void useInstalledResources()
{
    // Beside the executable in the build tree; the data folder after installation;
    // the bundle's resources on macOS.
    const QString dir = QCoreApplication::applicationDirPath();
    framework::setResourceFolders({dir + QStringLiteral("/resources"),
                                   dir + QStringLiteral("/" TARNEX_DATA_FROM_BIN),
                                   dir + QStringLiteral("/../Resources")});
}

int _Main(int argc, char** argv)
{
    if (!checkDisplayAvailable())
        return 1;
    reportWritesPastFileSizeLimit();
    try {
        const auto app = _EarlyStartup(argc, argv);
        useInstalledResources();
        // Runs once the event loop has started, when initialisation is complete.
        auto* workspace = new Workspace(app.get());
        QTimer::singleShot(0, app.get(), [workspace] { _LateStartup(*workspace); });
        return app->exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Tarnex stopped after an unexpected error: %s\n", error.what());
        return 1;
    }
}
