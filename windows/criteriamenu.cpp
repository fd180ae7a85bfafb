/*
 * Turns ticks in a menu into the table's list of criteria to compute, and that list back into
 * ticks. The table holds the choice; the menu keeps no copy and reads the list afresh at each
 * toggle and each showAsked().
 */
#include "criteriamenu.h"

#include "columns.h"
#include "comparison.h"
#include "modelstable.h"

#include <algorithm>

CriteriaMenu::CriteriaMenu(ModelsTable* table, QWidget* parent) : QMenu(parent), table_(table)
{
    for (const Criterion criterion : criteriaOnRequest()) {
        const ModelColumnInfo& info = columnInfo(criterion);
        auto* item = addAction(QString::fromUtf8(info.name));
        item->setObjectName(QStringLiteral("criterion_%1").arg(QString::fromUtf8(info.key)));
        item->setCheckable(true);
        item->setToolTip(QString::fromUtf8(info.description));
        item->setStatusTip(QString::fromUtf8(info.description));
        connect(item, &QAction::toggled, this, [this, criterion](bool on) {
            std::vector<Criterion> asked = table_->askedCriteria();
            const auto at = std::find(asked.begin(), asked.end(), criterion);
            // Where the table already agrees with the tick there is nothing to do. This keeps the
            // ticks that showAsked() sets from sending the list back to the table.
            if (on == (at != asked.end()))
                return;
            if (on)
                asked.push_back(criterion);
            else
                asked.erase(at);
            // In the order of the columns, however they were chosen.
            std::sort(asked.begin(), asked.end());
            table_->setAskedCriteria(asked);
        });
    }
    setToolTipsVisible(true);
}

void CriteriaMenu::showAsked()
{
    const std::vector<Criterion>& asked = table_->askedCriteria();
    const std::vector<Criterion> all = criteriaOnRequest();
    // Items and criteria are paired by position: the constructor adds one action per entry of
    // criteriaOnRequest(), in that order, so no other action may be put before them.
    const QList<QAction*> items = actions();
    for (std::size_t i = 0; i < all.size() && i < std::size_t(items.size()); ++i)
        items[qsizetype(i)]->setChecked(std::find(asked.begin(), asked.end(), all[i]) !=
                                        asked.end());
}
