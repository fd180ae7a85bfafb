// Starts exactly as Tarnex does and quits once the About window has been painted.
#include "aboutwnd.h"
#include "firstpaint.h"
#include "implicitinstance.h"
#include "startup.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    const auto app = _EarlyStartup(argc, argv);
    useInstalledResources();
    QTimer::singleShot(0, app.get(), [] {
        _LateStartup();
        // The window frame paints nothing of its own; its content area does.
        new QuitAfterFirstPaint(framework::implicitInstance<AboutWnd>()->content());
    });
    return app->exec();
}
