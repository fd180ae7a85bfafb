#pragma once

#include "controls.h"
#include "timer.h"
#include "window.h"

class Workspace;

// The About window, which is also the start-up splash: two pictures and the
// rights notice. It hides itself and shows the main window 4000 ms after it was
// built, or at once on a mouse press or key. Reached through
// the workspace's showAboutWindow(); "About Title" shows it again.
class AboutWnd : public framework::Window
{
public:
    explicit AboutWnd(Workspace& workspace) : workspace_(workspace) {}
    framework::Label* StaticText2() const
    {
        return control<framework::Label>(QStringLiteral("StaticText2"));
    }
    framework::Timer* Timer1() const { return control<framework::Timer>(QStringLiteral("Timer1")); }
    framework::Canvas* Canvas1() const
    {
        return control<framework::Canvas>(QStringLiteral("Canvas1"));
    }
    framework::Canvas* Canvas2() const
    {
        return control<framework::Canvas>(QStringLiteral("Canvas2"));
    }

    void Timer1_Action(framework::Timer* timer);

protected:
    void Layout() override;
    void CreateControls() override;
    bool Event_MouseDown(qint64 x, qint64 y) override;
    bool Event_KeyDown(const QString& key) override;

private:
    Workspace& workspace_;
    void _CreateControls0();
    void dismiss();
};
