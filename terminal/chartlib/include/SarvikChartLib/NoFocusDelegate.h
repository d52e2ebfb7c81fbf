#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QStyledItemDelegate>

// Item delegate of the trading tables: no focus frame, and an item's own text colour
// survives selection. GUI thread.
class SARVIKCHARTLIB_API NoFocusDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    NoFocusDelegate() = default;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
