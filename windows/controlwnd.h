#pragma once

#include "controls.h"
#include "criterion.h"
#include "menuitems.h"
#include "window.h"

class Workspace;

// The calculator's main window: four inputs, the result pair, two pictures and the
// Calculate, Help and Clear buttons. Reached through
// the workspace's showMainWindow(), first when the splash goes away;
// closing it ends the program.
class ControlWnd : public framework::Window, public MenuItemAccessors<ControlWnd>
{
public:
    explicit ControlWnd(Workspace& workspace) : workspace_(workspace) {}
    using Label = framework::Label;
    using TextField = framework::TextField;
    using PushButton = framework::PushButton;
    using Canvas = framework::Canvas;

    Label* bicText() const { return control<Label>(QStringLiteral("bicText")); }
    PushButton* clearBtn() const { return control<PushButton>(QStringLiteral("clearBtn")); }
    PushButton* helpBtn() const { return control<PushButton>(QStringLiteral("helpBtn")); }
    PushButton* calcBtn() const { return control<PushButton>(QStringLiteral("calcBtn")); }
    Label* entropyText() const { return control<Label>(QStringLiteral("entropyText")); }
    TextField* entropyFld() const { return control<TextField>(QStringLiteral("entropyFld")); }
    Canvas* Canvas1() const { return control<Canvas>(QStringLiteral("Canvas1")); }
    Label* nyText() const { return control<Label>(QStringLiteral("nyText")); }
    TextField* nFld() const { return control<TextField>(QStringLiteral("nFld")); }
    TextField* bicFld() const { return control<TextField>(QStringLiteral("bicFld")); }
    Label* TarnexText() const { return control<Label>(QStringLiteral("TarnexText")); }
    TextField* TarnexFld() const { return control<TextField>(QStringLiteral("TarnexFld")); }
    Label* clasTxt() const { return control<Label>(QStringLiteral("clasTxt")); }
    TextField* clasFld() const { return control<TextField>(QStringLiteral("clasFld")); }
    Label* Label1() const { return control<Label>(QStringLiteral("Label1")); }
    Canvas* Canvas2() const { return control<Canvas>(QStringLiteral("Canvas2")); }

    bool clearBtn_MouseDown(PushButton* button, qint64 x, qint64 y);
    bool helpBtn_MouseDown(PushButton* button, qint64 x, qint64 y);
    bool calcBtn_MouseDown(PushButton* button, qint64 x, qint64 y);
    bool entropyFld_KeyDown(TextField* field, const QString& key);
    bool nFld_KeyDown(TextField* field, const QString& key);
    bool bicFld_KeyDown(TextField* field, const QString& key);
    bool clasFld_KeyDown(TextField* field, const QString& key);

    bool _FileQuit_Action();
    bool _InfoItem_Action();
    bool _AboutItem_Action();

protected:
    void Layout() override;
    void CreateControls() override;
    void AddMenuHandlers() override;
    void Event_Open() override;
    void Event_Close() override;

private:
    // A second Tarnex, or a data folder that takes no file, keeps nothing: said once.
    void tellWhenNothingIsKept();

    Workspace& workspace_;
    bool toldNothingIsKept_ = false;
    void _CreateControls0();
    // Beeps and returns true when the field's filter refuses the key.
    bool refuseKey(InputField field, const QString& key);
    // Empties and hides the result field; the label keeps its visibility.
    void withdrawResultText();
};
