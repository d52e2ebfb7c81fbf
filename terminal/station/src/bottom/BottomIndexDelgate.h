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

    // The width the view has for all its items, less their spacing: when the items are wider
    // together, their names give up the difference (elided), so the figures of the last index
    // still show before the market flags. 0: no limit.
    void setRoom(int width, int spacing)
    {
        m_room = width;
        m_spacing = spacing;
    }
    int room() const { return m_room; }
    const QFont& font() const { return m_font; }
    // The width of the item's name as painted in an item of its hinted width.
    int nameRoom(const QModelIndex& index) const;

    QColor risingColour() const { return m_rising; }
    QColor fallingColour() const { return m_falling; }

private:
    QColor m_rising;
    QColor m_falling;
    QColor m_flat;
    QFont m_font;
    int m_offset = 3;
    int m_room = 0;
    int m_spacing = 0;

    int naturalWidth(const QModelIndex& index) const;
    int nameWidth(const QModelIndex& index) const;
};
