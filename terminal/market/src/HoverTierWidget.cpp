#include "HoverTierWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QPixmap& subBlockMark()
{
    static const QPixmap* mark = new QPixmap(QStringLiteral(":/Images/market/righthook_default.png"));  // never destroyed, like the application
    return *mark;
}
} // namespace

HoverTierWidget::HoverTierWidget()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setMouseTracking(true);
    font_.setPixelSize(ScreensDpi::getInstance().getFontsize() + 2);
}

void HoverTierWidget::setFontSize(int pixelSize)
{
    font_.setPixelSize(pixelSize);
}

void HoverTierWidget::setItems(const QList<TierItem>& entries)
{
    hoveredIndex = -1;
    items.clear();
    const QFontMetrics fm(font_);
    const int width = fm.horizontalAdvance(QStringLiteral("用于测试宽度啊")) + 40;
    const int p = font_.pixelSize();
    int y = 10;
    for (const TierItem& e : entries) {
        items.append({QRect(20, y, fm.horizontalAdvance(e.key), p), e});
        y += p + 10;
    }
    setFixedSize(width, y + 10);
    setFocus();
    update();
}

void HoverTierWidget::setItemSelected(const QString& key, bool chosen)
{
    for (PaintItem& i : items)
        if (i.item.key == key) {
            i.item.selected = chosen;
            update();
            return;
        }
}

void HoverTierWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font_);
    const QFontMetrics fm(font_);
    const QColor normal(QStringLiteral("#DBE2E8")), lit(QStringLiteral("#3B84EF"));
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    for (const PaintItem& i : items) {
        // The text may run past the key's width up to the popup's margin.
        QRect r = i.rect;
        r.setRight(width() - 20);
        painter.setPen(i.item.selected || i.rect.contains(pointer) ? lit : normal);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(i.item.text.isEmpty() ? i.item.key : i.item.text,
                                                                         Qt::ElideRight, width() - 40));
        if (hasChildren(i.item)) {
            const QPixmap& mark = subBlockMark();
            painter.drawPixmap(width() - mark.width() - 20, i.rect.top(), mark);
        }
    }
}

void HoverTierWidget::mouseMoveEvent(QMouseEvent* event)
{
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].rect.contains(event->pos())) continue;
        if (i != hoveredIndex) {
            hoveredIndex = i;
            emit sigHover(!hasChildren(items[i].item), items[i].item.key);
        }
        break;
    }
    update();
}

void HoverTierWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (PaintItem& i : items) i.item.selected = false;
    for (PaintItem& i : items) {
        if (!i.rect.contains(event->pos())) continue;
        i.item.selected = true;
        update();
        emit sigmPressed(i.item.key);
        return;
    }
    update();
}
