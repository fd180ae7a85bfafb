/*
 * Finds menu items by exact name, one level down or depth first through the whole subtree; of
 * items with the same name, the first one met wins.
 */
#include "menu.h"

namespace framework {

MenuItem* MenuItem::Child(const QString& name) const
{
    for (const auto& child : children_) {
        if (child->Name == name)
            return child.get();
    }
    return nullptr;
}

MenuItem* MenuItem::find(const QString& name) const
{
    for (const auto& child : children_) {
        if (child->Name == name)
            return child.get();
        if (MenuItem* found = child->find(name))
            return found;
    }
    return nullptr;
}

} // namespace framework
