#pragma once

#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

// Paints an index: its name, then last, change and change percent in the direction's colour,
// underlined under the pointer. GUI thread.
class BottomIndexDelgate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit BottomIndexDelgate(QObject* parent = nullptr);

    void setRedIsUp(bool redIsUp);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    QColor risingColour() const { return m_rising; }
    QColor fallingColour() const { return m_falling; }

private:
    QColor m_rising;
    QColor m_falling;
    QColor m_flat;
    QFont m_font;
    int m_offset = 3;
};
