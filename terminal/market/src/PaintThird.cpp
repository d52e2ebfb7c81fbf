#include "PaintThird.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QPixmap& chosenMark()
{
    static const QPixmap* mark = new QPixmap(QStringLiteral(":/Images/market/right_hook.png"));  // never destroyed, like the application
    return *mark;
}
} // namespace

PaintThird::PaintThird(int pixelSize)
{
    setMouseTracking(true);
    font_.setPixelSize(pixelSize);
}

void PaintThird::setFontSize(int pixelSize)
{
    font_.setPixelSize(pixelSize);
    update();
}

int PaintThird::wrap(TierItem& item, int limit) const
{
    const QFontMetrics fm(font_);
    item.text = item.key;
    if (fm.horizontalAdvance(item.key) <= limit) return 1;
    int sum = 0;
    for (int i = 0; i < item.key.size(); ++i) {
        sum += fm.horizontalAdvance(item.key.at(i));
        if (sum >= limit) {
            if (i == 0) return 1;
            item.text = item.key.left(i) + QLatin1Char('\n') + item.key.mid(i);
            return 2;
        }
    }
    return 1;
}

void PaintThird::setItems(bool& titleChosen, bool isCurrent, int parent, int& titleHeight, int& width,
                          int& visibleHeight, QList<TierItem>& entries)
{
    parentIndex = parent;
    items.clear();
    const QFontMetrics fm(font_);
    const int p = font_.pixelSize();
    const int w8 = fm.horizontalAdvance(QStringLiteral("用于测试名字宽度"));
    titleHeight = p + 24;
    width = w8 + 40;
    const int n = entries.size();
    const bool twoColumns = n >= 14;
    if (twoColumns) width += w8 + 20;

    const int r = p + 4;
    const int gap = 10;
    int y = 0;
    bool chosenFound = false;
    for (int i = 0; i < n; ++i)
        if (entries[i].selected) {
            titleChosen = i == 0;
            chosenFound = true;
            break;
        }
    if (!twoColumns) {
        const int limit = width - 40;
        for (TierItem& e : entries) {
            const int lines = wrap(e, limit);
            const int w = fm.horizontalAdvance(e.key);
            items.append({QRect(20, y, w + 10, lines * r), e});
            y += lines * r + gap;
        }
    } else {
        const int c = width / 2;
        const int limit = c - 20;
        int leftLines = 1;
        for (int i = 0; i < n; ++i) {
            TierItem& e = entries[i];
            const int lines = wrap(e, limit);
            const int w = fm.horizontalAdvance(e.key);
            const bool left = i % 2 == 0;
            items.append({QRect(left ? 20 : c, y, w + 10, lines * r), e});
            if (left) {
                leftLines = lines;
                if (i == n - 1) y += lines * r + gap;
            } else {
                y += ((lines == 2 || leftLines == 2) ? 2 * r : r) + gap;
            }
        }
    }
    if (!chosenFound) {
        titleChosen = false;
        if (isCurrent && !items.isEmpty()) items.first().item.selected = true;
    }
    visibleHeight = n >= 28 ? 14 * p + 206 : y;
    setFixedSize(width, y);
    update();
}

void PaintThird::resetSelection()
{
    for (PaintItem& i : items) i.item.selected = false;
    if (!items.isEmpty()) items.first().item.selected = true;
    update();
}

void PaintThird::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font_);
    const QColor normal(QStringLiteral("#DBE2E8")), lit(QStringLiteral("#3B84EF"));
    const QPoint pointer = mapFromGlobal(QCursor::pos());
    for (const PaintItem& i : items) {
        if (i.item.selected) {
            const QPixmap& mark = chosenMark();
            painter.drawPixmap(i.rect.left() - mark.width() - 5, i.rect.top() + mark.height() / 2, mark);
        }
        painter.setPen(i.item.selected || i.rect.contains(pointer) ? lit : normal);
        painter.drawText(i.rect, Qt::AlignLeft | Qt::AlignVCenter, i.item.text);
    }
}

void PaintThird::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < items.size(); ++i) {
        if (!items[i].rect.contains(event->pos())) continue;
        if (items[i].item.selected) return;
        for (PaintItem& other : items) other.item.selected = false;
        items[i].item.selected = true;
        update();
        emit sigmPressed(items[i].item.key, i, parentIndex);
        return;
    }
}

void PaintThird::mouseMoveEvent(QMouseEvent*)
{
    update();
}

void PaintThird::leaveEvent(QEvent*)
{
    update();
}
