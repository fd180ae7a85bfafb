#pragma once

#include <QHeaderView>
#include <QStyleOptionHeader>

// The Models window's column header: its sort arrow points up when the smallest
// values come first, as people read an arrow (Qt draws that order "down").
class SortHeader : public QHeaderView
{
public:
    explicit SortHeader(QWidget* parent);
    // The arrow painted on a section: SortUp, SortDown or None.
    QStyleOptionHeader::SortIndicator arrowOf(int logicalIndex) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
};
