#include "DealTextCache.h"

#include <QFontMetricsF>
#include <QPainter>

void DealTextCache::setFont(const QFont& newFont)
{
    if (newFont == font && lineHeight > 0) return;
    font = newFont;
    lineHeight = QFontMetricsF(font).height();
    texts.clear();
}

const QStaticText* DealTextCache::laidOut(const QString& text)
{
    auto it = texts.find(text);
    if (it == texts.end()) {
        // A bounded store: a long day of distinct texts starts it afresh rather than growing.
        if (texts.size() >= capacity) texts.clear();
        texts.insert(text, Entry());
        return nullptr;
    }
    if (!it->prepared) {
        it->laid.setText(text);
        it->laid.setTextFormat(Qt::PlainText);
        it->laid.prepare(QTransform(), font);
        it->prepared = true;
    }
    return &it->laid;
}

void DealTextCache::draw(QPainter& painter, const QRect& rect, int flags, const QString& text)
{
    if (text.isEmpty()) return;
    const QStaticText* kept = laidOut(text);
    // A text larger than its cell is clipped by drawText; that rare case keeps its own path.
    if (!kept || kept->size().width() > rect.width() || lineHeight > rect.height()) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QStaticText& laid = *kept;
    const QSizeF size = laid.size();
    qreal x = rect.x(), y = rect.y();
    if (flags & Qt::AlignRight)
        x += rect.width() - size.width();
    else if (flags & Qt::AlignHCenter)
        x += (rect.width() - size.width()) / 2;
    if (flags & Qt::AlignBottom)
        y += rect.height() - lineHeight;
    else if (flags & Qt::AlignVCenter)
        y += (rect.height() - lineHeight) / 2;
    painter.drawStaticText(QPointF(x, y), laid);
}
