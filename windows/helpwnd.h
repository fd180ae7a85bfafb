#pragma once

#include "menuitems.h"
#include "textarea.h"
#include "window.h"

class Workspace;

// The help window: one editable, scrollable text that explains the criterion.
// Opened (modeless, at most one) by the main window's "?" button and by the
// Window menu's "Info", through the workspace's showHelpWindow().
class helpWnd : public framework::Window, public MenuItemAccessors<helpWnd>
{
public:
    explicit helpWnd(Workspace& workspace) : workspace_(workspace) {}
    framework::TextArea* EditField1() const
    {
        return control<framework::TextArea>(QStringLiteral("EditField1"));
    }

    void EditField1_Open(framework::TextArea* area);
    bool _ControlItem_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override;

private:
    Workspace& workspace_;
    void _CreateControls0();
};
