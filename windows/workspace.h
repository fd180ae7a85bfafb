#pragma once

#include "sessionfile.h"

#include <QObject>
#include <QString>

class Autosave;
class ModelsTable;

// What one running Tarnex works on: the table of candidate models, brought back
// from and kept in its autosave, and the windows that show it. Each window is
// given the workspace when it is built and opens the others through it, so no
// window includes another's header and nothing reaches the table but through
// the workspace it was given.
class Workspace : public QObject
{
    Q_OBJECT

public:
    // The autosave is the data folder's unless another file is named.
    explicit Workspace(QObject* parent = nullptr, const QString& autosave = {});

    // Made on first use with the models saved last time, and saved from then on:
    // a start that never shows a model reads no autosave.
    ModelsTable* table();

    // Each shows its window, building it on first use.
    void showMainWindow();
    void showModelsWindow();
    void showHelpWindow();
    void showAboutWindow();

private:
    QString autosave_;
    ModelsTable* table_ = nullptr;
};

// Brings back the models saved last time into the table and keeps them from
// then on, once its changes pause: the autosave, a child of the table.
Autosave* keepModels(ModelsTable* table, const QString& path);

// The autosave of a table, once keepModels has given it one.
Autosave* autosaveOf(const ModelsTable* table);
