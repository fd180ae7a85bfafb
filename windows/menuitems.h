#pragma once

#include "menu.h"

// The accessors of the shared menu bar's items, one per item and named like it,
// for the windows that carry that menu bar. Each looks its item up by name.
template <class W> class MenuItemAccessors
{
public:
    using MenuItem = framework::MenuItem;

    MenuItem* InfoMenu() const { return item("InfoMenu"); }
    MenuItem* InfoItem() const { return item("InfoItem"); }
    MenuItem* ControlItem() const { return item("ControlItem"); }
    MenuItem* ModelsItem() const { return item("ModelsItem"); }
    MenuItem* EditMenu() const { return item("EditMenu"); }
    MenuItem* EditSelectAll() const { return item("EditSelectAll"); }
    MenuItem* UntitledMenu0() const { return item("UntitledMenu0"); }
    MenuItem* EditClear() const { return item("EditClear"); }
    MenuItem* EditPaste() const { return item("EditPaste"); }
    MenuItem* EditCopy() const { return item("EditCopy"); }
    MenuItem* EditCut() const { return item("EditCut"); }
    MenuItem* UntitledMenu1() const { return item("UntitledMenu1"); }
    MenuItem* EditUndo() const { return item("EditUndo"); }
    MenuItem* FileMenu() const { return item("FileMenu"); }
    framework::PrefsMenuItem* AboutItem() const
    {
        return dynamic_cast<framework::PrefsMenuItem*>(item("AboutItem"));
    }
    framework::QuitMenuItem* FileQuit() const
    {
        return dynamic_cast<framework::QuitMenuItem*>(item("FileQuit"));
    }

private:
    MenuItem* item(const char* name) const
    {
        return static_cast<const W*>(this)->menuItem(QString::fromLatin1(name));
    }
};
