/*
 * Builds the calculator window and runs it: four input fields, a result field that stays hidden
 * until there is something to show, and three buttons. The controls come from one constant table
 * and are afterwards found by name, so they must exist before handlers are attached. Calculate
 * passes the raw texts of the fields to calcCriterion, then either reports the rejected field or
 * shows the result and adds the model to the workspace's table. Key presses pass through a filter
 * first, and an accepted key or another edit by the user takes the old result away, so a shown
 * result belongs to the inputs beside it.
 */
#include "controlwnd.h"

#include "autosave.h"

#include "criterion.h"
#include "keyfilter.h"
#include "modelstable.h"
#include "pictures.h"
#include "system.h"
#include "workspace.h"

#include <array>

using framework::ControlKind;
using framework::ControlRow;

namespace {

// The controls sit at fixed positions, which is why the size is fixed too. The Clear button
// reaches furthest right, to 460 + 120 = 580 of 600, and the button row ends at 428 + 40 = 468 of
// 500. Check these sums when moving a control or changing the size.
const framework::WindowSettings settings{
    .title = QStringLiteral("Tarnex"),
    .size = {600, 500},
    .resizeable = false,
    .type = framework::WindowType::document,
    .hasCloseButton = true,
    .hasMinimizeButton = true,
    .hasMaximizeButton = false,
    .location = framework::DefaultLocation::platformDefault,
    .backgroundColor = QColor(255, 255, 255),
};

constexpr auto right = Qt::AlignRight;
constexpr auto centre = Qt::AlignHCenter;

// In creation order. Only the four input fields are Tab stops.
// clang-format off
const std::array<ControlRow, 16> controls{{
    {.name = "bicText", .kind = ControlKind::Label, .geometry = {40, 270, 80, 22}, .text = "BIC:",
     .bold = true, .alignment = right, .tabIndex = 3},
    {.name = "clearBtn", .kind = ControlKind::PushButton, .geometry = {460, 428, 120, 40},
     .text = "Clear", .fontSize = 18, .bold = true, .tabIndex = 4,
     .accessibleName = "Clear", .accessibleDescription = "Empties every field and hides the result"},
    {.name = "helpBtn", .kind = ControlKind::PushButton, .geometry = {260, 428, 80, 40},
     .text = "?", .fontSize = 18, .bold = true, .tabIndex = 5,
     .accessibleName = "Help",
     .accessibleDescription = "Opens the help window, which explains the criterion"},
    {.name = "calcBtn", .kind = ControlKind::PushButton, .geometry = {20, 428, 120, 40},
     .text = "Calculate", .fontSize = 18, .bold = true, .tabIndex = 6,
     .accessibleName = "Calculate",
     .accessibleDescription = "Computes the result from the four inputs"},
    {.name = "entropyText", .kind = ControlKind::Label, .geometry = {40, 300, 80, 22},
     .text = "Entropy:", .bold = true, .alignment = right, .tabIndex = 7},
    {.name = "entropyFld", .kind = ControlKind::TextField, .geometry = {145, 300, 80, 22},
     .alignment = centre, .tabIndex = 2, .tabStop = true, .maxChars = 9,
     .accessibleName = "Entropy",
     .accessibleDescription = "The entropy of the model's classification, usually between 0 and 1"},
    {.name = "Canvas1", .kind = ControlKind::Canvas, .geometry = {20, 7, 311, 160},
     .tabIndex = 10, .backdrop = Morvax, .denser = denserMorvax},
    {.name = "nyText", .kind = ControlKind::Label, .geometry = {40, 210, 80, 20}, .text = "N:",
     .bold = true, .alignment = right, .tabIndex = 11},
    {.name = "nFld", .kind = ControlKind::TextField, .geometry = {145, 210, 80, 22},
     .alignment = centre, .tabIndex = 3, .tabStop = true, .maxChars = 6,
     .accessibleName = "Number of subjects (N)",
     .accessibleDescription = "The sample size the model was fitted to, a whole number"},
    {.name = "bicFld", .kind = ControlKind::TextField, .geometry = {145, 270, 80, 22},
     .alignment = centre, .tabIndex = 1, .tabStop = true, .maxChars = 9,
     .accessibleName = "BIC", .accessibleDescription = "The model's Bayesian information criterion"},
    {.name = "TarnexText", .kind = ControlKind::Label, .geometry = {345, 243, 100, 22},
     .text = "Tarnex:", .bold = true, .alignment = right, .tabIndex = 12, .visible = false,
     .textColor = QColor(108, 0, 0)},
    {.name = "TarnexFld", .kind = ControlKind::TextField, .geometry = {450, 242, 80, 22},
     .alignment = centre, .tabIndex = 13, .visible = false, .maxChars = 9,
     .accessibleName = "Tarnex result",
     .accessibleDescription = "The BIC with the entropy penalty; the smallest value marks the model to prefer"},
    {.name = "clasTxt", .kind = ControlKind::Label, .geometry = {40, 240, 80, 22},
     .text = "Num Classes:", .bold = true, .alignment = right, .tabIndex = 14},
    {.name = "clasFld", .kind = ControlKind::TextField, .geometry = {145, 240, 80, 22},
     .alignment = centre, .tabIndex = 4, .tabStop = true, .maxChars = 6,
     .accessibleName = "Number of classes (K)",
     .accessibleDescription = "The number of classes or profiles of the model, a whole number"},
    {.name = "Label1", .kind = ControlKind::Label, .geometry = {320, 39, 210, 20},
     .text = "by the Tarnex authors", .bold = true, .alignment = centre, .tabIndex = 15,
     .textColor = QColor(156, 0, 2)},
    {.name = "Canvas2", .kind = ControlKind::Canvas, .geometry = {320, 56, 210, 100},
     .tabIndex = 16, .backdrop = bic, .denser = denserBic},
}};
// clang-format on

int keyCode(const QString& key)
{
    // Gives the first UTF-16 unit of the key's text, so "5" becomes 53. A key without text gives
    // 0, which also keeps at(0) from being called on an empty string; the filter then decides
    // about 0 like any other code.
    return key.isEmpty() ? 0 : key.at(0).unicode();
}

} // namespace

void ControlWnd::Layout()
{
    attachApplicationMenuBar();
    applySettings(settings);
}

void ControlWnd::CreateControls()
{
    _CreateControls0();
}

void ControlWnd::_CreateControls0()
{
    // Must run first: the accessors used below look controls up by name, and the tab order can
    // only cover controls that have been added.
    for (const ControlRow& row : controls)
        addControl(row);
    applyTabOrder();
    // The captions of the input rows and of the result read as one column.
    framework::matchFontSizes({nyText(), clasTxt(), bicText(), entropyText(), TarnexText()});

    // The handlers capture this window, so they must not be called after it is gone. They are set
    // on mouse down, so the action belongs to the press and not to the release.
    clearBtn()->setMouseDownHandler(
        [this](PushButton* b, qint64 x, qint64 y) { return clearBtn_MouseDown(b, x, y); });
    helpBtn()->setMouseDownHandler(
        [this](PushButton* b, qint64 x, qint64 y) { return helpBtn_MouseDown(b, x, y); });
    calcBtn()->setMouseDownHandler(
        [this](PushButton* b, qint64 x, qint64 y) { return calcBtn_MouseDown(b, x, y); });
    entropyFld()->setKeyDownHandler(
        [this](TextField* f, const QString& key) { return entropyFld_KeyDown(f, key); });
    nFld()->setKeyDownHandler(
        [this](TextField* f, const QString& key) { return nFld_KeyDown(f, key); });
    bicFld()->setKeyDownHandler(
        [this](TextField* f, const QString& key) { return bicFld_KeyDown(f, key); });
    clasFld()->setKeyDownHandler(
        [this](TextField* f, const QString& key) { return clasFld_KeyDown(f, key); });
    // A text changed without a key (paste, drop, undo, cut) no longer matches the
    // result either.
    for (TextField* field : {nFld(), clasFld(), bicFld(), entropyFld()})
        connect(field, &TextField::userChangedText, this, &ControlWnd::withdrawResultText);
    // The result field is only 80 wide, so a long result gets smaller type instead of being cut
    // off.
    TarnexFld()->setShrinkToFit(true);
}

void ControlWnd::AddMenuHandlers()
{
    // The names are the keys that tie a handler to its menu item, so renaming an item means
    // changing it here as well. Each handler returns true to report the command as handled.
    _AddMenuHandler(QStringLiteral("FileQuit"), [this] { return _FileQuit_Action(); });
    _AddMenuHandler(QStringLiteral("InfoItem"), [this] { return _InfoItem_Action(); });
    _AddMenuHandler(QStringLiteral("AboutItem"), [this] { return _AboutItem_Action(); });
    _AddMenuHandler(QStringLiteral("ModelsItem"), [this] {
        workspace_.showModelsWindow();
        return true;
    });
}

bool ControlWnd::_FileQuit_Action()
{
    framework::Quit(0);
    return true;
}

bool ControlWnd::_InfoItem_Action()
{
    workspace_.showHelpWindow();
    return true;
}

bool ControlWnd::_AboutItem_Action()
{
    workspace_.showAboutWindow();
    return true;
}

void ControlWnd::Event_Open()
{
    // Input starts at N, the topmost field. The tabIndex values from top to bottom are 3, 4, 1, 2,
    // so going on from N leads to the classes and then round to BIC and entropy, which is the
    // order on screen.
    nFld()->setFocus();
}

void ControlWnd::Event_Close()
{
    // Closing this window ends the program with the same exit code as the Quit command, even when
    // the help or models window is still open.
    framework::Quit(0);
}

bool ControlWnd::clearBtn_MouseDown(PushButton*, qint64, qint64)
{
    nFld()->setFocus();
    // Empties the result along with the inputs. Models already added to the workspace's table stay
    // there.
    for (TextField* field : {bicFld(), entropyFld(), nFld(), clasFld(), TarnexFld()})
        field->setText(QString());
    TarnexText()->setVisible(false);
    TarnexFld()->setVisible(false);
    return false;
}

bool ControlWnd::helpBtn_MouseDown(PushButton*, qint64, qint64)
{
    workspace_.showHelpWindow();
    return false;
}

bool ControlWnd::calcBtn_MouseDown(PushButton*, qint64, qint64)
{
    // The texts go in unchecked; calcCriterion does the validation and names the field it rejects.
    const CriterionOutcome outcome =
        calcCriterion(nFld()->text().toStdString(), clasFld()->text().toStdString(),
                      bicFld()->text().toStdString(), entropyFld()->text().toStdString());
    if (outcome.rejected) {
        framework::MsgBox(QString::fromStdString(outcome.rejected->message) +
                          QStringLiteral("\r\n"));
        // The name has an explicit length and need not end in a null character. It must equal a
        // name in the controls table, because the field to focus is looked up by it.
        const auto name = fieldName(outcome.rejected->field);
        control<TextField>(QString::fromLatin1(name.data(), qsizetype(name.size())))->setFocus();
        // Leaves before anything is shown or stored, so rejected input never reaches the models
        // table.
        return false;
    }
    TarnexText()->setVisible(true);
    TarnexFld()->setVisible(true);
    TarnexFld()->setText(QString::fromStdString(outcome.resultText));
    // Every calculated model is kept for the comparison of the Models window.
    workspace_.table()->addCalculated(nFld()->text(), clasFld()->text(), bicFld()->text(),
                                      entropyFld()->text());
    tellWhenNothingIsKept();
    return false;
}

void ControlWnd::tellWhenNothingIsKept()
{
    // Said where the user calculates, once: the Models window says it among its warnings.
    const Autosave* autosave = autosaveOf(workspace_.table());
    // Silent when the table has no autosave, when saving works (an empty reason), or when this
    // window has already said it.
    if (toldNothingIsKept_ || !autosave || autosave->savesNothing().isEmpty())
        return;
    // Set before the box opens, so a calculation made while it is up cannot bring up a second one.
    toldNothingIsKept_ = true;
    framework::MsgBox(QStringLiteral("The models you calculate are not kept between runs. ") +
                      autosave->savesNothing());
}

bool ControlWnd::refuseKey(InputField field, const QString& key)
{
    // The result means "refused": false lets the key through, true follows a beep. Callers must
    // return true at once on refusal, before they touch any field, so that a refused key leaves
    // the inputs and the result as they were.
    if (keyFilterVerdict(field, keyCode(key)) == KeyVerdict::accept)
        return false;
    framework::Beep();
    return true;
}

void ControlWnd::withdrawResultText()
{
    // Runs for accepted keys and, through userChangedText, for edits made without one. The inputs
    // are left alone.
    TarnexFld()->setText(QString());
    TarnexFld()->setVisible(false);
}

bool ControlWnd::nFld_KeyDown(TextField*, const QString& key)
{
    if (refuseKey(InputField::nFld, key))
        return true;
    withdrawResultText();
    return false;
}

bool ControlWnd::clasFld_KeyDown(TextField*, const QString& key)
{
    if (refuseKey(InputField::clasFld, key))
        return true;
    // A new number of classes belongs to another model: its BIC and entropy go too.
    bicFld()->setText(QString());
    // After a 3-class model, typing 4 empties BIC and entropy, so the old fit's values cannot be
    // calculated with 4 classes. N stays, since the sample does not depend on the number of
    // classes.
    entropyFld()->setText(QString());
    TarnexText()->setVisible(false);
    withdrawResultText();
    return false;
}

bool ControlWnd::bicFld_KeyDown(TextField*, const QString& key)
{
    if (refuseKey(InputField::bicFld, key))
        return true;
    withdrawResultText();
    return false;
}

// The BIC and entropy fields share one filter.
bool ControlWnd::entropyFld_KeyDown(TextField* field, const QString& key)
{
    // The filter is therefore asked about InputField::bicFld here too; a rule for entropy alone
    // would need its own refuseKey call. The field argument is ignored by the callee, so passing
    // the entropy field changes nothing.
    return bicFld_KeyDown(field, key);
}
