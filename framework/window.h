#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QMenuBar;
class QVBoxLayout;

namespace framework {

class MenuBar;
class MenuItem;
class Window;

// A window's own menu bar showing the shared menu tree. Commands go to the window
// (or, for a bar without one, to the window in front).
QMenuBar* buildMenuBar(const MenuBar& tree, Window* window);

// Runs a command: the window's handler for the item's name if it has one that
// takes it, otherwise the item's own action (quit; the editing commands on the
// window's focused text control).
void dispatchMenuCommand(Window* window, const MenuItem& item);

enum class WindowType { document = 0, modalDialogFrame = 2 };
enum class DefaultLocation { platformDefault = 0, centredOnParentScreen = 3 };

struct WindowSettings
{
    QString title;
    QSize size;
    bool resizeable = false;
    WindowType type = WindowType::document;
    bool hasCloseButton = true;
    bool hasMinimizeButton = true;
    bool hasMaximizeButton = false;
    DefaultLocation location = DefaultLocation::platformDefault;
    std::optional<QColor> backgroundColor;
};

enum class ControlKind { Label, TextField, PushButton, Canvas };

// One row of a window's control table. Geometry is relative to the content area.
struct ControlRow
{
    const char* name;
    ControlKind kind;
    QRect geometry;
    const char* text = "";
    int fontSize = 12;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft;
    int tabIndex = 0;
    bool tabStop = false; // reached by the Tab key; other fields still take a click
    bool visible = true;
    int maxChars = 0;
    QColor textColor = Qt::black;
    bool multiline = false;
    bool transparent = false;
    QPixmap (*backdrop)() = nullptr;          // the picture
    QImage (*denser)(int density) = nullptr;  // the same at 2 or 3 pixels a unit
    QImage (*fitted)(QSize pixels) = nullptr; // the same drawn at the size shown
    const char* accessibleName = nullptr;     // what a screen reader announces
    const char* accessibleDescription = nullptr;
};

// A window whose controls are kept under their names. It is built in three steps
// (Layout, CreateControls, then the Open events) by implicitInstance(), and
// closing it discards it.
class Window : public QWidget
{
public:
    Window();

    void Show();
    void Hide();
    // True once the window was closed; it is then on its way out and no longer counts.
    bool isDiscarded() const { return discarded_; }

    template <class T> T* control(const QString& name) const
    {
        return qobject_cast<T*>(controls_.value(name));
    }
    QWidget* content() const { return content_; }
    // The window's own menu bar, above its content; null without one.
    QMenuBar* menuBar() const { return menuBar_; }

    // Shows the shared menu tree as this window's menu bar.
    void attachMenuBar(MenuBar* bar);
    // The same, with the application's menu bar (none without an Application).
    void attachApplicationMenuBar();
    MenuBar* menuTree() const { return menuTree_; }
    // The item of that name anywhere in the window's menu bar, or null.
    MenuItem* menuItem(const QString& name) const;

    void _AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    // The same, with when the command can be chosen: its item is shown enabled
    // exactly then (without it, always while the window has the handler).
    void _AddMenuHandler(const QString& itemName, std::function<bool()> handler,
                         std::function<bool()> available);
    // Runs the handler registered for the item; false when the window has none.
    bool runMenuHandler(const QString& itemName);
    bool hasMenuHandler(const QString& itemName) const { return menuHandlers_.contains(itemName); }
    // Whether the window's handler for the item can be chosen now.
    bool menuCommandAvailable(const QString& itemName) const;

    // The text control that the editing commands act on: the focused control, or
    // the one that had the focus before the menu bar took it for keyboard navigation.
    QWidget* editingTarget() const;

    // The building sequence; called once, by implicitInstance().
    void construct();
    // Shrinks and moves the window into the screen's available area.
    void keepOnScreen(QScreen* screen);

protected:
    virtual void Layout() = 0;
    virtual void CreateControls() = 0;
    virtual void AddMenuHandlers() {}
    virtual void Event_Open() {}
    virtual void Event_Close() {}
    virtual bool Event_MouseDown(qint64 x, qint64 y);
    virtual bool Event_KeyDown(const QString& key);

    void applySettings(const WindowSettings& settings);
    // Creates the control of a table row, adds it under its name and applies the row.
    QWidget* addControl(const ControlRow& row);
    void add(const QString& name, QObject* control);
    // Chains the Tab stops added so far in the order of their TabIndex.
    void applyTabOrder();
    void onOpen(std::function<void()> handler) { openHandlers_.push_back(std::move(handler)); }

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QVBoxLayout* frame_;
    QWidget* content_;
    QMenuBar* menuBar_ = nullptr;
    QHash<QString, QPointer<QObject>> controls_;
    QHash<QString, std::function<bool()>> menuHandlers_;
    QHash<QString, std::function<bool()>> menuAvailability_;
    MenuBar* menuTree_ = nullptr;
    std::vector<std::function<void()>> openHandlers_;
    std::map<int, QWidget*> tabStops_;
    DefaultLocation location_ = DefaultLocation::platformDefault;
    QPointer<QWidget> contentFocus_;
    bool discarded_ = false;
    bool framedOnScreen_ = false; // kept on the screen with its frame once known
    QSize framedAs_;
};

} // namespace framework
