/*
 * Builds the application's menu bar from short tables of rows. The constructor runs three
 * builders, and their order is the order in which the menus are added. Each passes one row for the
 * menu and a list for its items to buildMenu, which turns every row into an item through makeItem.
 */
#include "menubar1.h"

#include <QStringList>

#include <memory>
#include <optional>

using framework::MenuItem;

namespace {

struct ItemRow
{
    const char* name;
    MenuItem::Kind kind;
    const char* text;
    std::optional<const char*> commandKey; // separators get none at all
};

std::unique_ptr<MenuItem> makeItem(const ItemRow& row)
{
    std::unique_ptr<MenuItem> item;
    // The kind picks the class to create. A new kind needs its own case, since item starts null
    // and is dereferenced right after the switch.
    switch (row.kind) {
    case MenuItem::Kind::quit:
        item = std::make_unique<framework::QuitMenuItem>(QString::fromLatin1(row.name));
        break;
    case MenuItem::Kind::prefs:
        item = std::make_unique<framework::PrefsMenuItem>(QString::fromLatin1(row.name));
        break;
    case MenuItem::Kind::plain:
        item = std::make_unique<MenuItem>(QString::fromLatin1(row.name));
        break;
    }
    item->Text = QString::fromLatin1(row.text);
    // Tests whether a key was given, not whether it is empty: "" still assigns CommandKey, while
    // std::nullopt leaves it untouched.
    if (row.commandKey)
        item->CommandKey = QString::fromLatin1(*row.commandKey);
    item->AutoEnable = true;
    item->Visible = true;
    return item;
}

// Creates a menu on the bar, then appends each item to the menu found by its name.
void buildMenu(framework::MenuBar& bar, const ItemRow& menu, std::initializer_list<ItemRow> items)
{
    bar.AddMenu(makeItem(menu));
    for (const ItemRow& row : items)
        bar.Child(QString::fromLatin1(menu.name))->AddMenu(makeItem(row));
}

constexpr auto plain = MenuItem::Kind::plain;

} // namespace

MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

MenuBar1* MenuBar1::instance()
{
    // Initialised once, even if threads race here. The static keeps ownership, so callers must not
    // delete the pointer they get.
    static const auto shared = std::make_unique<MenuBar1>();
    return shared.get();
}

void MenuBar1::Untitled0()
{
    // AboutItem has the kind prefs, so makeItem gives it a PrefsMenuItem rather than a plain
    // MenuItem.
    buildMenu(*this, {"FileMenu", plain, "&File", ""},
              {
                  {"FileQuit", MenuItem::Kind::quit, "E&xit", ""},
                  {"AboutItem", MenuItem::Kind::prefs, "About Title", ""},
              });
}

void MenuBar1::Untitled1()
{
    buildMenu(*this, {"EditMenu", plain, "&Edit", ""},
              {
                  {"EditUndo", plain, "&Undo", "Ctrl+Z"},
                  {"UntitledMenu1", plain, "-", std::nullopt},
                  {"EditCut", plain, "Cu&t", "Ctrl+X"},
                  {"EditCopy", plain, "&Copy", "Ctrl+C"},
                  {"EditPaste", plain, "&Paste", "Ctrl+V"},
                  {"EditClear", plain, "&Delete", ""},
                  {"UntitledMenu0", plain, "-", std::nullopt},
                  {"EditSelectAll", plain, "Select &All", "Ctrl+A"},
              });
}

void MenuBar1::Untitled2()
{
    buildMenu(*this, {"InfoMenu", plain, "Window", ""},
              {
                  {"ControlItem", plain, "Control", ""},
                  {"InfoItem", plain, "Info", ""},
                  // Ctrl+M minimises a window on macOS; Shift keeps clear of it.
                  {"ModelsItem", plain, "Models", "Ctrl+Shift+M"},
              });
}
