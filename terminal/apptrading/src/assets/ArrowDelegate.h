#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

// Paints every cell of the lending dialog's lists itself: two-line cells, fixed fonts and
// colours, and a band under the row the mouse is over. GUI thread.
class ArrowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ArrowDelegate(QObject* parent = nullptr);
    ~ArrowDelegate() override;

    void setKind(int kind) { m_kind = kind; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    int hoverRow = -1;

private:
    int m_kind = 1;
    QFont m_font10, m_font11, m_font12, m_font13;
    QColor m_main{0xD8, 0xDF, 0xEB};
    QColor m_second{0x8B, 0x97, 0xA3};
    QColor m_operationHover{0x4E, 0x93, 0xF6};
    QColor m_operation{0x3B, 0x84, 0xEF};
};
