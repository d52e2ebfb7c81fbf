#include "PaintInfoPixmap.h"

#include <SharedGlobals/LTranslater.h>

#include <QPainter>

PaintInfoPixmap::PaintInfoPixmap()
{
    setFixedHeight(200);
}

void PaintInfoPixmap::setMarketKind(int kind)
{
    if (kind != marketKind) {
        marketKind = kind;
        items.clear();
        const bool hk = kind == 1;
        auto text = [](int n) { return LTranslater::getTranstext(n); };
        items.append({QImage(QStringLiteral(":/Images/dealWidget/picDishDelay.png")), text(297), text(hk ? 303 : 307)});
        items.append({QImage(QStringLiteral(":/Images/dealWidget/picInfo.png")), text(hk ? 299 : 308), text(hk ? 304 : 309)});
        items.append({QImage(QStringLiteral(":/Images/dealWidget/picDishBroker.png")), text(305), text(306)});
    }
    update();
}

void PaintInfoPixmap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(QStringLiteral("#D8DFEB")));
    QFont titleFont = font();
    titleFont.setPixelSize(15);
    QFont textFont = font();
    textFont.setPixelSize(12);
    int y = 20;
    for (const InfoItem& item : items) {
        p.drawImage(QPoint(20, y), item.image);
        const int x = item.image.width() + 30;
        p.setFont(titleFont);
        p.drawText(QRect(x, y, width(), 15), Qt::AlignLeft | Qt::AlignVCenter, item.title);
        p.setFont(textFont);
        p.drawText(QRect(x, y + 25, width(), 15), Qt::AlignLeft | Qt::AlignVCenter, item.text);
        y += item.image.height() + 20;
    }
}
