/*
 * Creates the models table on demand, ties it to its autosave and opens the windows, passing
 * itself to each. The table is a child of the workspace and the autosave is looked up as a child
 * of the table.
 */
#include "workspace.h"

#include "aboutwnd.h"
#include "autosave.h"
#include "controlwnd.h"
#include "helpwnd.h"
#include "implicitinstance.h"
#include "modelstable.h"
#include "modelswnd.h"

Workspace::Workspace(QObject* parent, const QString& autosave)
    : QObject(parent), autosave_(autosave)
{
}

ModelsTable* Workspace::table()
{
    if (!table_) {
        table_ = new ModelsTable(this);
        keepModels(table_, autosave_.isEmpty() ? autosavePath() : autosave_);
    }
    return table_;
}

void Workspace::showMainWindow()
{
    framework::implicitInstance<ControlWnd>(*this)->Show();
}

void Workspace::showModelsWindow()
{
    framework::implicitInstance<ModelsWnd>(*this)->Show();
}

void Workspace::showHelpWindow()
{
    framework::implicitInstance<helpWnd>(*this)->Show();
}

void Workspace::showAboutWindow()
{
    framework::implicitInstance<AboutWnd>(*this)->Show();
}

Autosave* keepModels(ModelsTable* table, const QString& path)
{
    Autosave* autosave = restoreSession(table->models(), path, table);
    // Connected after restoreSession() returns, so changes made during that call do not reach
    // modelsChanged() through this connection.
    QObject::connect(table, &ModelsTable::changed, autosave, &Autosave::modelsChanged);
    return autosave;
}

Autosave* autosaveOf(const ModelsTable* table)
{
    // Depends on the object name "autosave"; gives null when no direct child matches.
    return table->findChild<Autosave*>(QStringLiteral("autosave"), Qt::FindDirectChildrenOnly);
}
