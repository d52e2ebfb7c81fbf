#include "SettingSection.h"

#include <QFontMetrics>
#include <QPainter>

void SettingSection::draw(QPainter& painter, const QFont& font, const QColor& sectionColour,
                          const QColor& titleColour, const QString& title, int top)
{
    const QFontMetrics metrics(font);
    painter.save();
    painter.setFont(font);
    painter.setPen(sectionColour);
    painter.setBrush(sectionColour);
    painter.drawRect(QRect(QPoint(barLeft, top + 3), QPoint(barRight, top + metrics.height() - 3)));
    painter.setPen(titleColour);
    painter.drawText(QRect(titleLeft, top, metrics.horizontalAdvance(title) + 2, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, title);
    painter.restore();
}
