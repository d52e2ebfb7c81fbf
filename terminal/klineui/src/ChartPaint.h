#pragma once

// Painting steps and palette the chart panels share, so that the panels look alike by
// construction. GUI thread only, like the panels.

#include <KLineViewKit/ChartData.h>

#include "ChartMath.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <functional>
#include <map>
#include <vector>

class QFont;
class QWidget;

namespace ChartPaint {

// The panels' common palette.
QPen textPen();
QPen gridPen();
QPen crossPen();
QPen labelPen();
QBrush labelBrush();
QPen zeroPen();
QPen tooltipBorderPen();
QBrush tooltipBrush();

// The fixed red and green: value colour codes 1 and 2, and the panels' colours before a
// convention is chosen.
QColor codedRed();
QColor codedGreen();

// Rise and fall colours under the chosen convention (red for a rise, or green for a rise).
QColor riseColor(bool redIsUp);
QColor fallColor(bool redIsUp);
QColor riseFillColor(bool redIsUp);
QColor fallFillColor(bool redIsUp);

// The widget's style sheet background.
void drawStyledBackground(QPainter& p, QWidget* w);

// Faint name text in the lower half of a panel, its size following the panel's width.
void drawWatermark(QPainter& p, QFont& font, const QPen& pen, const QString& text, int width, int height,
                   int flags);

// Vertical grid lines at the bar-grid positions, full height.
void drawVerticalGrid(QPainter& p, const std::vector<int>& gridX, const QPen& pen, int height);

// A value box on an axis: outlined, filled, text centred.
void drawValueLabel(QPainter& p, const QRect& r, const QPen& boxPen, const QBrush& fill, const QPen& textPen,
                    const QString& text);

// The bar's quote box at the top: title, then one row per value; value colour codes are red
// (1) and green (2) whatever the colour convention.
void drawQuoteTooltip(QPainter& p, const KLineTooltip& tip, int left, const QPen& borderPen, const QBrush& fill,
                      const QPen& textPen, const QPen& redPen, const QPen& greenPen);

// Each series' value at the cursor time, the last series naming the group.
TargetDataTooltipArg seriesTooltip(const QList<MapTargetData>& list, const QDateTime& at,
                                   const std::function<QString(double)>& format);

// A series as a polyline through its points that have an x and a valid value.
template <typename YOf>
void strokeSeries(QPainter& p, const MapTargetData& series, const std::map<QDateTime, int>& timeX, YOf yOf)
{
    QPainterPath path;
    bool started = false;
    const auto& values = series.getlistData();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto xi = timeX.find(it.key());
        if (xi == timeX.end() || !ChartMath::isValid(it.value().value)) continue;
        const QPointF pt(xi->second, yOf(it.value().value));
        if (started) {
            path.lineTo(pt);
        } else {
            path.moveTo(pt);
            started = true;
        }
    }
    if (!started) return;
    p.setPen(QPen(series.getColor(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A series as bars from the zero line, positive ones in one pen and the rest in the other,
// then the dashed zero line up to `right`.
template <typename YOf>
void drawZeroBars(QPainter& p, const MapTargetData& series, const std::map<QDateTime, int>& timeX, YOf yOf,
                  const QPen& positivePen, const QPen& otherPen, const QPen& zeroLinePen, int right)
{
    using ChartMath::px;
    const double y0 = yOf(0);
    const auto& values = series.getlistData();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto xi = timeX.find(it.key());
        if (xi == timeX.end() || !ChartMath::isValid(it.value().value)) continue;
        p.setPen(it.value().value > 0 ? positivePen : otherPen);
        p.drawLine(xi->second, px(yOf(it.value().value)), xi->second, px(y0));
    }
    p.setPen(zeroLinePen);
    p.drawLine(0, px(y0), right, px(y0));
}

} // namespace ChartPaint
