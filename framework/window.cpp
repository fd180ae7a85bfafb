/*
 * Runs a window made of a menu bar above a content widget, with controls built from table rows and
 * menu commands routed by item name. construct drives the creation: layout, controls and menu
 * handlers first, then placement and showing, and last the open handlers and Event_Open. A chosen
 * menu item goes through dispatchMenuCommand, which offers it to the window's own handler before
 * the built-in quit and editing commands; commandAvailable decides what is enabled when a menu
 * opens. Mouse and key presses are offered to the Event_ methods before Qt's default handling.
 */
#include "window.h"

#include "application.h"
#include "controls.h"
#include "editing.h"
#include "keys.h"
#include "menu.h"
#include "system.h"
#include "windowtitle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace framework {

namespace {

// CustomizeWindowHint switches off the default decorations, so each button has to be asked for by
// its own flag. The maximize button also needs a resizeable window.
Qt::WindowFlags frameFlags(const WindowSettings& settings)
{
    Qt::WindowFlags flags = settings.type == WindowType::modalDialogFrame ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (settings.hasCloseButton)
        flags |= Qt::WindowCloseButtonHint;
    if (settings.hasMinimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (settings.hasMaximizeButton && settings.resizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QAction::MenuRole roleOf(const MenuItem& item)
{
    switch (item.kind()) {
    case MenuItem::Kind::quit:
        return QAction::QuitRole;
    case MenuItem::Kind::prefs:
        return QAction::PreferencesRole;
    case MenuItem::Kind::plain:
        break;
    }
    // NoRole rather than Qt's default, which guesses a role from the item's text and on macOS may
    // move the item into the application menu.
    return QAction::NoRole;
}

// A bar built without a window acts on the window that is active when the command is used. The
// result is null when that is no Window, so users of it have to allow for null.
Window* frontWindow(Window* window)
{
    return window ? window : dynamic_cast<Window*>(QApplication::activeWindow());
}

// Quit and items with AutoEnable off are enabled even without a window. A registered handler takes
// precedence over the editing command of the same name, so its own availability function decides.
bool commandAvailable(Window* window, const MenuItem& item)
{
    if (!item.AutoEnable || item.kind() == MenuItem::Kind::quit)
        return true;
    if (window && window->hasMenuHandler(item.Name))
        return window->menuCommandAvailable(item.Name);
    return window && isEditingCommand(item.Name) &&
           editingCommandAvailable(item.Name, window->editingTarget());
}

} // namespace

// Builds the menus and their items from the tree, leaving out shortcut, role and command for
// separators. Without a window the bar has no parent, and the caller owns it.
QMenuBar* buildMenuBar(const MenuBar& tree, Window* window)
{
    auto* bar = new QMenuBar(window);
    for (const auto& menuItem : tree.children()) {
        QMenu* menu = bar->addMenu(menuItem->Text);
        menu->setObjectName(menuItem->Name);
        menu->menuAction()->setObjectName(menuItem->Name);
        menu->menuAction()->setVisible(menuItem->Visible);
        for (const auto& child : menuItem->children()) {
            QAction* action =
                child->isSeparator() ? menu->addSeparator() : menu->addAction(child->Text);
            action->setObjectName(child->Name);
            action->setVisible(child->Visible);
            if (child->isSeparator())
                continue;
            // An empty CommandKey gives an empty sequence, thus no shortcut. On macOS Qt reads the
            // portable "Ctrl" as the Command key.
            action->setShortcut(QKeySequence(child->CommandKey, QKeySequence::PortableText));
            action->setMenuRole(roleOf(*child));
            // The connections keep plain pointers into the tree, so the tree has to outlive the
            // bar. The bar is their context object: deleting it ends them.
            const MenuItem* item = child.get();
            QObject::connect(action, &QAction::triggered, bar,
                             [window, item] { dispatchMenuCommand(frontWindow(window), *item); });
        }
        // The enabled state is worked out anew each time the menu is about to open. Actions are
        // matched to items by object name, so names should be unique within a menu.
        QObject::connect(menu, &QMenu::aboutToShow, bar, [window, menu, item = menuItem.get()] {
            for (QAction* action : menu->actions()) {
                if (const MenuItem* child = item->Child(action->objectName());
                    child && !child->isSeparator())
                    action->setEnabled(commandAvailable(frontWindow(window), *child));
            }
        });
    }
    return bar;
}

// A handler that returns false declines the command, which then falls through to the built-in
// action. Quit therefore works with no window, and a preferences item without a handler does
// nothing.
void dispatchMenuCommand(Window* window, const MenuItem& item)
{
    if (window && window->runMenuHandler(item.Name))
        return;
    if (item.kind() == MenuItem::Kind::quit)
        Quit(0);
    else if (window && isEditingCommand(item.Name))
        runEditingCommand(item.Name, window->editingTarget());
}

// A plain widget with the menu bar above the content: a main window's docks,
// toolbars and status bar would only add to every start.
Window::Window() : frame_(new QVBoxLayout(this)), content_(new QWidget(this))
{
    // Closing deletes the window, so it has to be created with new, and plain pointers to it go
    // stale afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    frame_->setContentsMargins(0, 0, 0, 0);
    frame_->setSpacing(0);
    frame_->addWidget(content_);
    // Focus that moves to nothing or outside the content leaves the remembered widget as it is,
    // for editingTarget to fall back on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && content_->isAncestorOf(now))
            contentFocus_ = now;
    });
}

// Gives the window's focus widget if it lies in the content, else the content widget that last had
// the focus; null if there is none. Callers pass the result on unchecked.
QWidget* Window::editingTarget() const
{
    QWidget* focus = focusWidget();
    return focus && content_->isAncestorOf(focus) ? focus : contentFocus_.data();
}

void Window::Show()
{
    show();
    raise();
    activateWindow();
    // Without a window manager nothing keeps a modal box above the window it
    // blocks; raised over it, the box would be hidden and the program look frozen.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

void Window::Hide()
{
    hide();
}

// Deletes the old bar before building the new one; null just removes it. The tree is kept by
// pointer for menuItem, so it has to stay alive while attached.
void Window::attachMenuBar(MenuBar* bar)
{
    menuTree_ = bar;
    delete menuBar_;
    menuBar_ = bar ? buildMenuBar(*bar, this) : nullptr;
    frame_->setMenuBar(menuBar_);
}

void Window::attachApplicationMenuBar()
{
    if (auto* app = Application::instance())
        attachMenuBar(app->menuBar());
}

MenuItem* Window::menuItem(const QString& name) const
{
    return menuTree_ ? menuTree_->find(name) : nullptr;
}

void Window::_AddMenuHandler(const QString& itemName, std::function<bool()> handler)
{
    menuHandlers_.insert(itemName, std::move(handler));
}

void Window::_AddMenuHandler(const QString& itemName, std::function<bool()> handler,
                             std::function<bool()> available)
{
    menuHandlers_.insert(itemName, std::move(handler));
    menuAvailability_.insert(itemName, std::move(available));
}

// An item without an availability function counts as available.
bool Window::menuCommandAvailable(const QString& itemName) const
{
    const auto available = menuAvailability_.value(itemName);
    return !available || available();
}

bool Window::runMenuHandler(const QString& itemName)
{
    // A copy is run, so the function stays alive even if it changes the registered handlers.
    const auto handler = menuHandlers_.value(itemName);
    return handler && handler();
}

void Window::construct()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
    // Every window of the program is visible from its construction on.
    const QWidget* parentWindow = QApplication::activeWindow();
    // The active window was read before show(), after which this window may itself be the active
    // one. With none active, the primary screen is used.
    QScreen* screen = parentWindow ? parentWindow->screen() : QGuiApplication::primaryScreen();
    if (location_ == DefaultLocation::centredOnParentScreen && screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    keepOnScreen(screen);
    show();
    keepOnScreen(screen); // again with the frame the window manager gave it
    for (const auto& handler : openHandlers_)
        handler();
    Event_Open();
}

void Window::keepOnScreen(QScreen* screen)
{
    if (!screen)
        return;
    // Shrunk to the available area first (a large scale factor, a small
    // screen), then moved into it: every button stays within reach.
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // resize() takes the size without the frame, so the frame's share is set aside first. On an
    // available area of 1024x768 with a decoration of 2x30, a window of 1000x800 becomes 1000x738,
    // and its frame fills the height exactly.
    const QSize decoration = frame.size() - size();
    const QSize fits = size().boundedTo(available.size() - decoration);
    if (fits != size())
        resize(fits.expandedTo(minimumSize()).boundedTo(available.size() - decoration));
    QRect placed = frameGeometry();
    // QRect's right() is left + width - 1, hence the + 1: with an area from 0 to 1023 and a frame
    // 1002 wide, left may be at most 22. std::max keeps the upper bound from falling below the
    // lower one, which std::clamp requires; a frame too wide for the area is thus put at its left
    // edge.
    placed.moveLeft(std::clamp(placed.left(), available.left(),
                               std::max(available.left(), available.right() - placed.width() + 1)));
    placed.moveTop(std::clamp(placed.top(), available.top(),
                              std::max(available.top(), available.bottom() - placed.height() + 1)));
    move(placed.topLeft());
}

bool Window::Event_MouseDown(qint64, qint64)
{
    return false;
}

bool Window::Event_KeyDown(const QString&)
{
    return false;
}

// Has to run before the window is shown, because setWindowFlags hides a visible window.
void Window::applySettings(const WindowSettings& settings)
{
    setWindowTitle(settings.title);
    setWindowFlags(frameFlags(settings));
    location_ = settings.location;
    if (settings.backgroundColor) {
        content_->setAutoFillBackground(true);
        setColour(content_, QPalette::Window, *settings.backgroundColor);
    }
    // The size in the settings is that of the content alone. A bar 22 high turns 600x400 into
    // 600x422, so the bar has to be attached before this call to be counted.
    const int menuHeight = menuBar_ ? menuBar_->sizeHint().height() : 0;
    if (settings.resizeable) {
        setMinimumSize(64, 64);
        setMaximumSize(32000, 32000);
        resize(settings.size.width(), settings.size.height() + menuHeight);
    } else {
        // The layout's constraint makes the window follow the fixed content plus the menu bar, so
        // no height is added here.
        content_->setFixedSize(settings.size);
        frame_->setSizeConstraint(QLayout::SetFixedSize);
    }
}

void Window::add(const QString& name, QObject* control)
{
    control->setObjectName(name);
    controls_.insert(name, control);
}

// Creates the widget for the row's kind, registers it under its name, then applies what the kinds
// share. The content widget owns it, and the geometry is in the content's coordinates. A new
// ControlKind needs a case here: without one the widget stays null and add dereferences it.
QWidget* Window::addControl(const ControlRow& row)
{
    QWidget* widget = nullptr;
    switch (row.kind) {
    case ControlKind::Label: {
        auto* label = new Label(content_);
        label->setText(QString::fromUtf8(row.text));
        label->setWordWrap(row.multiline);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        widget = label;
        break;
    }
    case ControlKind::TextField: {
        auto* field = new TextField(content_);
        field->setText(QString::fromUtf8(row.text));
        field->setMaximumCharactersAllowed(row.maxChars);
        field->setFrame(true);
        setColour(field, QPalette::Base, Qt::white);
        setColour(field, QPalette::Text, Qt::black);
        widget = field;
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new PushButton(content_);
        button->setText(QString::fromUtf8(row.text));
        button->setAutoDefault(false);
        button->setDefault(true);
        widget = button;
        break;
    }
    case ControlKind::Canvas: {
        auto* canvas = new Canvas(content_);
        if (row.backdrop)
            canvas->setBackdrop(row.backdrop(), row.denser, row.fitted);
        widget = canvas;
        break;
    }
    }
    add(QString::fromUtf8(row.name), widget);
    widget->setGeometry(row.geometry);

    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setTextFormat(Qt::PlainText); // a label shows its text, never markup
        label->setAlignment(row.alignment | Qt::AlignVCenter);
        label->setAutoFillBackground(!row.transparent);
        setColour(label, QPalette::WindowText, row.textColor);
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        field->setAlignment(row.alignment | Qt::AlignVCenter);
    }
    if (row.kind == ControlKind::Label || row.kind == ControlKind::PushButton)
        applyFont(widget, row.fontSize, row.bold);
    else if (row.kind == ControlKind::TextField)
        applyFont(widget, row.fontSize, false);

    // ClickFocus keeps a field out of the Tab chain but usable with the mouse. The other kinds
    // take no focus, so pressing a button leaves it in the field being edited.
    if (row.kind == ControlKind::TextField)
        widget->setFocusPolicy(row.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    else
        widget->setFocusPolicy(Qt::NoFocus);
    if (row.tabStop)
        tabStops_.emplace(row.tabIndex, widget);
    if (row.accessibleName)
        widget->setAccessibleName(QString::fromUtf8(row.accessibleName));
    if (row.accessibleDescription)
        widget->setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
    widget->setVisible(row.visible);
    return widget;
}

// Links neighbours in pairs: three stops make two calls, first to second, then second to third. It
// reads what addControl collected, so it has to run after the controls are added.
void Window::applyTabOrder()
{
    QWidget* previous = nullptr;
    for (const auto& [index, widget] : tabStops_) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

bool Window::event(QEvent* event)
{
    // The base class goes first, so that the checks below see the window's state after the event.
    // A changed window id means a new native window, which needs its title set again.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
        showExactTitle(this);
    // A window manager frames the window after it is shown: once the frame is
    // known, the whole window, frame and all, is kept on the screen.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && isVisible() &&
        frameGeometry().size() != size() && frameGeometry().size() != framedAs_) {
        framedAs_ = frameGeometry().size();
        // Done once per window, so that a user who later moves it partly off the screen is not
        // overruled.
        if (!framedOnScreen_) {
            framedOnScreen_ = true;
            // Put off to the event loop, so the window is not moved from inside its own move or
            // resize event. The timer is bound to this window and does not fire once the window is
            // gone.
            QTimer::singleShot(0, this, [this] { keepOnScreen(screen()); });
        }
    }
    return handled;
}

// Event_Close runs while the window and its controls still exist. It cannot refuse: the event is
// accepted whatever it does, and deletion follows.
void Window::closeEvent(QCloseEvent* event)
{
    Event_Close();
    discarded_ = true;
    event->accept();
}

// The position is relative to the whole window, menu bar included. A press on a child widget
// arrives here only if the child ignored it.
void Window::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (Event_MouseDown(at.x(), at.y()))
        event->accept();
    else
        QWidget::mousePressEvent(event);
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // A modifier pressed alone skips Event_KeyDown and goes straight to Qt, as does a key for
    // which the handler returns false.
    if (!isModifierOnly(*event) && Event_KeyDown(keyDownText(*event)))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace framework
