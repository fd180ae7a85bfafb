#pragma once

#include <QString>

#include <memory>
#include <vector>

namespace framework {

// A node of a menu tree: the bar's children are menus, a menu's children are its
// items. Items are dispatched by Name; Text "-" makes a separator.
class MenuItem
{
public:
    enum class Kind { plain, quit, prefs };

    explicit MenuItem(QString name, Kind kind = Kind::plain) : Name(std::move(name)), kind_(kind) {}
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString Name;
    QString Text;
    QString CommandKey; // "Ctrl+" and a letter, or empty
    bool AutoEnable = true;
    bool Visible = true;

    Kind kind() const { return kind_; }
    bool isSeparator() const { return Text == QLatin1String("-"); }

    // Appends a child at the end; the menu owns it.
    void AddMenu(std::unique_ptr<MenuItem> child) { children_.push_back(std::move(child)); }
    // The direct child of that name, or null.
    MenuItem* Child(const QString& name) const;
    // The item of that name anywhere below this one, or null.
    MenuItem* find(const QString& name) const;
    const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }

private:
    Kind kind_;
    std::vector<std::unique_ptr<MenuItem>> children_;
};

// The platform's quit command: its own action ends the application.
class QuitMenuItem : public MenuItem
{
public:
    explicit QuitMenuItem(QString name) : MenuItem(std::move(name), Kind::quit) {}
};

// The platform's preferences command; its own action does nothing here, so it
// only works where a window registers a handler for it.
class PrefsMenuItem : public MenuItem
{
public:
    explicit PrefsMenuItem(QString name) : MenuItem(std::move(name), Kind::prefs) {}
};

class MenuBar : public MenuItem
{
public:
    MenuBar() : MenuItem(QStringLiteral("MenuBar")) {}
};

} // namespace framework
