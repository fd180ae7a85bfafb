/*
 * Builds the help window around a single text area and ties two menu items to the workspace, which
 * shows the other windows. The area is filled when the controls are created, but its title is made
 * bold only by the handler run on opening.
 */
#include "helpwnd.h"

#include "helptext.h"
#include "workspace.h"

namespace {

const framework::WindowSettings settings{
    .title = QStringLiteral("Info"),
    .size = {550, 500},
    .resizeable = true,
    .type = framework::WindowType::document,
    .hasCloseButton = true,
    .hasMinimizeButton = true,
    .hasMaximizeButton = false,
    .location = framework::DefaultLocation::centredOnParentScreen,
    .backgroundColor = std::nullopt,
};

} // namespace

void helpWnd::Layout()
{
    attachApplicationMenuBar();
    applySettings(settings);
}

void helpWnd::CreateControls()
{
    _CreateControls0();
}

void helpWnd::_CreateControls0()
{
    auto* area = new framework::TextArea(content());
    // EditField1() finds the area by this name, so the two must change together.
    add(QStringLiteral("EditField1"), area);
    // Fixed size at the top left: it does not follow the window when resized.
    area->setGeometry(0, 0, 551, 498);
    area->setMonospacedFont(QStringLiteral("Courier"), 12);
    area->setFrameShape(QFrame::StyledPanel);
    area->setReadOnly(false);
    area->setFocusPolicy(Qt::ClickFocus);
    area->setValue(QString::fromStdString(helpText()));
    area->setAccessibleName(QStringLiteral("Help text"));
    area->setAccessibleDescription(
        QStringLiteral("Explains the criterion, with a worked example and references"));
    onOpen([this, area] { EditField1_Open(area); });
}

void helpWnd::EditField1_Open(framework::TextArea*)
{
    // These numbers fit the six characters of the title that starts the text; a title of another
    // length needs another number here.
    EditField1()->setBold(0, 6, true);
}

void helpWnd::AddMenuHandlers()
{
    _AddMenuHandler(QStringLiteral("ControlItem"), [this] { return _ControlItem_Action(); });
    _AddMenuHandler(QStringLiteral("ModelsItem"), [this] {
        workspace_.showModelsWindow();
        return true;
    });
}

bool helpWnd::_ControlItem_Action()
{
    workspace_.showMainWindow();
    return true;
}
