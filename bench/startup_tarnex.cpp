// Starts exactly as Tarnex does and quits once the About window has been painted.
#include "aboutwnd.h"
#include "firstpaint.h"
#include "startup.h"
#include "workspace.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    const auto app = _EarlyStartup(argc, argv);
    useInstalledResources();
    auto* workspace = new Workspace(app.get());
    QTimer::singleShot(0, app.get(), [workspace] {
        // The window frame paints nothing of its own; its content area does.
        new QuitAfterFirstPaint(_LateStartup(*workspace)->content());
    });
    return app->exec();
}
