#pragma once

#include <QMenu>

class ModelsTable;

// The criteria on request, one checkable item each (named "criterion_KEY"),
// described from the registry: ticking one asks the table to compute it.
class CriteriaMenu : public QMenu
{
public:
    CriteriaMenu(ModelsTable* table, QWidget* parent);

    // Ticks the criteria the table computes, however they were asked for.
    void showAsked();

private:
    ModelsTable* table_;
};
