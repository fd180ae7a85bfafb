/*
 * Puts up two pictures and a notice, and gives way to the main window on the first of three
 * events. The timer, a mouse press and a key press all end in dismiss(), which hides this window
 * and asks the workspace for the main one. Layout() applies the fixed settings, and
 * CreateControls() builds the contents from the constant rows below plus the timer.
 */
#include "aboutwnd.h"

#include "pictures.h"
#include "workspace.h"

using framework::ControlKind;

namespace {

const framework::WindowSettings settings{
    .title = QString(),
    .size = {525, 300},
    .resizeable = true,
    .type = framework::WindowType::modalDialogFrame,
    .hasCloseButton = true,
    .hasMinimizeButton = true,
    .hasMaximizeButton = true,
    .location = framework::DefaultLocation::platformDefault,
    .backgroundColor = QColor(255, 255, 255),
};

const framework::ControlRow notice{.name = "StaticText2",
                                   .kind = ControlKind::Label,
                                   .geometry = {0, 265, 518, 15},
                                   .text = "\u00a9 2026 The Tarnex authors",
                                   .fontSize = 9,
                                   .alignment = Qt::AlignHCenter,
                                   .tabIndex = 3,
                                   .textColor = QColor(128, 0, 2),
                                   .multiline = true};
const framework::ControlRow morvax{.name = "Canvas1",
                                   .kind = ControlKind::Canvas,
                                   .geometry = {20, 48, 310, 157},
                                   .tabIndex = 4,
                                   .transparent = true,
                                   .backdrop = Morvax,
                                   .denser = denserMorvax};
// Starts at x 322 while the morvax row reaches 20 + 310 = 330, so the two canvases overlap by 8
// units; both are transparent.
const framework::ControlRow formula{.name = "Canvas2",
                                    .kind = ControlKind::Canvas,
                                    .geometry = {322, 98, 183, 100},
                                    .tabIndex = 5,
                                    .transparent = true,
                                    .backdrop = bic,
                                    .denser = denserBic,
                                    .fitted = fittedBic};

} // namespace

void AboutWnd::Layout()
{
    applySettings(settings); // no menu bar of its own
}

void AboutWnd::CreateControls()
{
    _CreateControls0();
}

void AboutWnd::_CreateControls0()
{
    addControl(notice);

    auto* timer = new framework::Timer(this);
    add(QStringLiteral("Timer1"), timer);
    timer->setPeriod(4000);
    // Single mode matters because dismiss() does not stop the timer: a repeating one would call up
    // the main window again every 4000 ms.
    timer->setRunMode(framework::Timer::RunMode::single);
    timer->setActionHandler([this](framework::Timer* t) { Timer1_Action(t); });

    addControl(morvax);
    addControl(formula);
}

void AboutWnd::dismiss()
{
    // A timer action can still arrive after the window was closed; without this return it would
    // bring up the main window.
    if (isDiscarded()) // closed, and only waiting to be deleted
        return;
    Hide();
    workspace_.showMainWindow();
}

void AboutWnd::Timer1_Action(framework::Timer*)
{
    dismiss();
}

// The position is ignored, so a press anywhere in the window counts.
bool AboutWnd::Event_MouseDown(qint64, qint64)
{
    dismiss();
    return false;
}

bool AboutWnd::Event_KeyDown(const QString&)
{
    dismiss();
    return false;
}
