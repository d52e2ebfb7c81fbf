#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QStyledItemDelegate>

// Paints one completer row: name, code below it, and the exchange badge. GUI thread.
class SARVIKCHARTLIB_API MyListDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MyListDelgate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }
    // A rate of 0 or less takes the screen's.
    void loadStyle(double rate);
    const QFont& mainFont() const { return m_font; }

private:
    int m_left = 20;
    QFont m_font;
    QPen m_namePen;
    QPen m_selectedNamePen;
    QBrush m_hoverBrush;
    QBrush m_selectedBrush;
    QFont m_codeFont;
    QPen m_codePen;
    QFont m_badgeFont;
    QPen m_badgePen;
};
