#include "ChartPaint.h"

#include <QFont>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace ChartPaint {

QPen textPen()
{
    return QPen(QColor(201, 208, 214), 1);
}

QPen gridPen()
{
    return QPen(QColor(38, 43, 46), 1);
}

QPen crossPen()
{
    QPen pen(QColor(87, 107, 131), 1);
    pen.setDashPattern({10, 7, 4, 7});
    return pen;
}

QPen labelPen()
{
    return QPen(QColor(87, 107, 131), 1);
}

QBrush labelBrush()
{
    return QBrush(QColor(41, 46, 51), Qt::SolidPattern);
}

QPen zeroPen()
{
    QPen pen(QColor(192, 192, 192), 1);
    pen.setDashPattern({2, 1});
    return pen;
}

QPen tooltipBorderPen()
{
    return QPen(QColor(19, 22, 24), 1);
}

QBrush tooltipBrush()
{
    return QBrush(QColor(54, 62, 68, 200), Qt::SolidPattern);
}

QColor codedRed()
{
    return QColor(255, 61, 61);
}

QColor codedGreen()
{
    return QColor(15, 195, 81);
}

QColor riseColor(bool redIsUp)
{
    return redIsUp ? QColor(255, 55, 55) : QColor(QStringLiteral("#0fc351"));
}

QColor fallColor(bool redIsUp)
{
    return riseColor(!redIsUp);
}

QColor riseFillColor(bool redIsUp)
{
    return QColor(redIsUp ? QStringLiteral("#bc3434") : QStringLiteral("#10863d"));
}

QColor fallFillColor(bool redIsUp)
{
    return riseFillColor(!redIsUp);
}

void drawStyledBackground(QPainter& p, QWidget* w)
{
    p.save();
    QStyleOption opt;
    opt.initFrom(w);
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
    p.restore();
}

void drawWatermark(QPainter& p, QFont& font, const QPen& pen, const QString& text, int width, int height, int flags)
{
    p.save();
    font.setPixelSize(qMax(1, width * 50 / 1362));
    p.setFont(font);
    p.setPen(pen);
    const int h2 = height / 2;
    p.drawText(QRect(QPoint(0, h2), QPoint(width - 1, h2 + h2 - 1)), flags, text);
    p.restore();
}

void drawVerticalGrid(QPainter& p, const std::vector<int>& gridX, const QPen& pen, int height)
{
    if (gridX.empty()) return;
    p.setPen(pen);
    for (int x : gridX) p.drawLine(x, 0, x, height);
}

void drawValueLabel(QPainter& p, const QRect& r, const QPen& boxPen, const QBrush& fill, const QPen& textPen,
                    const QString& text)
{
    p.setPen(boxPen);
    p.setBrush(fill);
    p.drawRect(r);
    p.setPen(textPen);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawQuoteTooltip(QPainter& p, const KLineTooltip& tip, int left, const QPen& borderPen, const QBrush& fill,
                      const QPen& textPen, const QPen& redPen, const QPen& greenPen)
{
    const int n = tip.values.size();
    p.setPen(borderPen);
    p.setBrush(fill);
    p.drawRect(QRect(QPoint(left, 0), QPoint(left + 115, n * 18 + 17)));
    p.setPen(textPen);
    p.drawText(QRect(QPoint(left + 2, 0), QPoint(left + 115, 17)), Qt::AlignLeft | Qt::AlignVCenter, tip.title);
    for (int i = 0; i < n; ++i) {
        const KLineTooltipValue& v = tip.values.at(i);
        const QRect row(QPoint(left + 2, 18 + 18 * i), QPoint(left + 115, 35 + 18 * i));
        p.setPen(textPen);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, v.name);
        p.setPen(v.color == 1 ? redPen : v.color == 2 ? greenPen : textPen);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, v.value);
    }
}

TargetDataTooltipArg seriesTooltip(const QList<MapTargetData>& list, const QDateTime& at,
                                   const std::function<QString(double)>& format)
{
    TargetDataTooltipArg tip;
    if (!list.isEmpty()) tip.title = list.last().getDisplyName();
    for (const MapTargetData& series : list) {
        const auto v = series.getlistData().constFind(at);
        if (v == series.getlistData().cend()) continue;
        TargetDataTooltip item;
        item.text = QStringLiteral("%1:%2").arg(series.getTargetDataName(), format(v->value));
        item.color = series.getColor();
        tip.items.append(item);
    }
    return tip;
}

} // namespace ChartPaint
