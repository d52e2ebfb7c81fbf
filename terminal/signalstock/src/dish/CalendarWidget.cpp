#include "CalendarWidget.h"

#include <SharedGlobals/ScreensDpi.h>

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

CalendarWidget::CalendarWidget() : BaseStyleWidget(nullptr)
{
    setMouseTracking(true);
    setFontSize(ScreensDpi::getInstance().getFontsize());
    hide();
}

void CalendarWidget::buildHitRects()
{
    hitRects.clear();
    for (int i = 0; i < entries.size(); ++i)
        hitRects.append(QRect(QPoint(10, i * line), QPoint(width() - 11, i * line + line - 1)));
}

void CalendarWidget::setItems(const QList<QPair<QString, QString>>& items)
{
    entries = items;
    buildHitRects();
    if (!entries.isEmpty()) {
        if (isHidden()) show();
        if (height() != line * entries.size()) setFixedHeight(line * entries.size());
        update();
    } else if (!isHidden()) {
        hide();
    }
}

void CalendarWidget::setFontSize(int pixelSize)
{
    line = pixelSize + 8;
    textFont.setPixelSize(pixelSize);
    if (height() != line * entries.size()) setFixedHeight(line * entries.size());
    if (!entries.isEmpty()) buildHitRects();
}

QString CalendarWidget::tipAt(const QPoint& pos) const
{
    for (int i = 0; i < hitRects.size() && i < entries.size(); ++i)
        if (hitRects.at(i).contains(pos)) return entries.at(i).first + entries.at(i).second;
    return QString();
}

void CalendarWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    QPainter p(this);
    p.setFont(textFont);
    const QFontMetrics dateMetrics(textFont);
    const QFontMetrics own = fontMetrics();
    int y = 0;
    for (const auto& item : entries) {
        const int dateWidth = dateMetrics.horizontalAdvance(item.first);
        p.setPen(QColor(QStringLiteral("#FFB70A")));
        p.drawText(QRect(QPoint(0, y), QPoint(dateWidth - 1, y + line - 1)), Qt::AlignVCenter, item.first);
        const QString shown = own.elidedText(item.second, Qt::ElideRight, width() - dateWidth - 10);
        p.setPen(QColor(QStringLiteral("#DBE2E8")));
        p.drawText(QRect(QPoint(dateWidth, y), QPoint(width() - 6, y + line - 1)), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);
        y += line;
    }
}

void CalendarWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QString tip = tipAt(event->pos());
    if (!tip.isEmpty()) QToolTip::showText(QCursor::pos(), tip);
    BaseStyleWidget::mouseMoveEvent(event);
}

void CalendarWidget::leaveEvent(QEvent* event)
{
    BaseStyleWidget::leaveEvent(event);
    if (QToolTip::isVisible()) QToolTip::hideText();
}
