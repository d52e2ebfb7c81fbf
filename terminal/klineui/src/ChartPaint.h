#pragma once

// Painting steps and palette the chart panels share, so that the panels look alike by
// construction. GUI thread only, like the panels.

#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/TargetRecords.h>

#include "ChartMath.h"

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVector>

#include <functional>
#include <map>
#include <vector>

class QFont;
class QWidget;

namespace ChartPaint {

// Axis-aligned lines and bars as filled rectangles, collected per colour and painted with one
// call per colour: Qt's raster engine fills a one-pixel drawLine span by span, a rectangle at
// once. A rectangle that overlaps pending ones of another colour paints those first, so what
// is added later still lies on top, as with painting one by one. Paints what is left when
// flushed or destroyed.
class RectBatch {
public:
    explicit RectBatch(QPainter& p) : painter(p) {}
    ~RectBatch() { flush(); }
    RectBatch(const RectBatch&) = delete;
    RectBatch& operator=(const RectBatch&) = delete;

    void add(const QColor& color, const QRect& r);
    // The pixels of a one-pixel drawLine between the points, both ends included.
    void hLine(const QColor& color, int x1, int x2, int y);
    void vLine(const QColor& color, int x, int y1, int y2);
    // The pixels drawRect(r) outlines with a one-pixel pen: r.width() + 1 by r.height() + 1.
    void outline(const QColor& color, const QRect& r);
    void flush();

private:
    struct Bucket {
        QColor color;
        QVector<QRect> rects;
        QRect bounds;
    };
    QPainter& painter;
    std::vector<Bucket> buckets;
};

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

// Colours of single widgets, named by their use, so that the whole look is set here.
QColor watermarkColor();      // a panel's faint name text
QColor separatorColor();      // box borders and the navigator's tick lines
QColor timeBoxColor();        // the time box under the cursor in the time axes
QColor stripTimeTextColor();  // the time in that box, in the time-share axis
QColor stripCursorPenColor(); // the navigator's drag cursor: outline
QColor stripCursorFillColor(); // and fill
QColor costLineColor();       // the user's cost price across the time-share panel
QColor lastPriceMarkColor();  // the last-price line before it takes its series' colour
QColor positionBoxColor();    // the position figures' box
QColor areaTopColor();        // the shade under the main time-share line: top
QColor areaBottomColor();     // and bottom
QColor neutralStickColor();   // volume sticks of neither side
QColor subAxisTextColor();    // the time-share indicator panel's axis texts
QColor newsMarkColor();       // the news markers over the K-line chart
QColor newsListColor();       // the news list: background
QColor newsOutlineColor();    // its outline and arrow
QColor newsHoverColor();      // the row under the mouse
QColor bookTextColor();       // order book: titles and level numbers
QColor bookMarkColor();       // its marker between the columns
QColor bookLineColor();       // its frame lines
QColor bookPlainPriceColor(); // a price with neither colour code
QColor bookMiddleColor();     // its middle column
QColor popupLineColor();      // price popup: title text and row separators
QColor popupTitleColor();     // its title bar and border
QColor popupBackgroundColor(); // its background

// The widget's style sheet background.
void drawStyledBackground(QPainter& p, QWidget* w);

// The still parts of a panel's picture, kept between its paints, so that a paint draws again
// only the columns whose data changed. The panel decides what changed.
class StillImage {
public:
    // Starts `p` on the columns from `from` on (all of them when the image has another size or
    // pixel ratio than the widget, or after invalidate()), cleared and with the widget's
    // styled background, clipped to them. Returns the area being drawn.
    QRect begin(QPainter& p, QWidget& w, int from);
    // Ends what begin() started. A picture drawn whole that covers every pixel (an opaque
    // styled background) is kept without alpha, so that copying it is a plain copy, and the
    // widget is told that it paints all its pixels.
    void end(QPainter& p, QWidget& w);
    // Draws the image at the widget's origin.
    void paintTo(QPainter& p) const { p.drawImage(QPointF(0, 0), image); }
    // The next begin() draws everything; until then the widget's parent paints under it again,
    // as a new style or size may leave pixels uncovered.
    void invalidate(QWidget& w);
    // The next begin() draws everything.
    void redrawWhole() { whole = true; }
    // Whether the next begin() draws everything.
    bool needsWhole(const QWidget& w) const;

private:
    QImage image;
    bool whole = true;
    bool drawingWhole = false;
};

// Faint name text in the lower half of a panel, its size following the panel's width.
void drawWatermark(QPainter& p, QFont& font, const QPen& pen, const QString& text, int width, int height,
                   int flags);

// Vertical grid lines at the bar-grid positions, full height.
void drawVerticalGrid(RectBatch& batch, const std::vector<int>& gridX, const QColor& color, int height);

// A value box on an axis: outlined, filled, text centred.
void drawValueLabel(QPainter& p, const QRect& r, const QPen& boxPen, const QBrush& fill, const QPen& textPen,
                    const QString& text);

// The bar's quote box at the top: title, then one row per value; value colour codes are red
// (1) and green (2) whatever the colour convention.
void drawQuoteTooltip(QPainter& p, const KLineTooltip& tip, int left, const QPen& borderPen, const QBrush& fill,
                      const QPen& textPen, const QPen& redPen, const QPen& greenPen);

// Each series' value at the cursor time followed by the series' unit, the last series naming
// the group.
TargetDataTooltipArg seriesTooltip(const QList<MapTargetData>& list, const QDateTime& at,
                                   const std::function<QString(double)>& format);

// Calls f(x, time, value) for each entry of `values` whose time has an x in `timeX`, in time
// order. Both are sorted by time, so they are walked side by side instead of searched.
// `values` is a QMap by time or a TargetSeries.
template <typename Series, typename F>
void forEachPlaced(const Series& values, const std::map<QDateTime, int>& timeX, F f)
{
    if (values.isEmpty() || timeX.empty()) return;
    auto v = values.lowerBound(timeX.begin()->first);
    auto t = timeX.begin();
    while (v != values.cend() && t != timeX.end()) {
        if (t->first < v.key()) {
            ++t;
        } else if (v.key() < t->first) {
            ++v;
        } else {
            f(t->second, v.key(), v.value());
            ++v;
            ++t;
        }
    }
}

// Adds a point to a polyline unless it repeats the last one, as QPainterPath::lineTo does.
inline void extendLine(QVector<QPointF>& line, const QPointF& pt)
{
    if (line.isEmpty() || line.back() != pt) line.append(pt);
}

// Strokes a polyline with the painter's pen; a single point paints nothing, like a path
// that only moves.
inline void strokeLine(QPainter& p, const QVector<QPointF>& line)
{
    if (line.size() > 1) p.drawPolyline(line.constData(), line.size());
}

// A series as a polyline through its points that have an x and a valid value.
template <typename YOf>
void strokeSeries(QPainter& p, const MapTargetData& series, const std::map<QDateTime, int>& timeX, YOf yOf)
{
    QVector<QPointF> line;
    line.reserve(qMin(series.getlistData().size(), static_cast<int>(timeX.size())));
    forEachPlaced(series.getlistData(), timeX, [&](int x, const QDateTime&, const TargetData& d) {
        if (ChartMath::isValid(d.value)) extendLine(line, QPointF(x, yOf(d.value)));
    });
    p.setPen(QPen(series.getColor(), 1));
    p.setBrush(Qt::NoBrush);
    strokeLine(p, line);
}

// A series as bars from the zero line, positive ones in one colour and the rest in the other,
// then the dashed zero line up to `right`.
template <typename YOf>
void drawZeroBars(QPainter& p, const MapTargetData& series, const std::map<QDateTime, int>& timeX, YOf yOf,
                  const QColor& positive, const QColor& other, const QPen& zeroLinePen, int right)
{
    using ChartMath::px;
    const double y0 = yOf(0);
    {
        RectBatch bars(p);
        forEachPlaced(series.getlistData(), timeX, [&](int x, const QDateTime&, const TargetData& d) {
            if (ChartMath::isValid(d.value)) bars.vLine(d.value > 0 ? positive : other, x, px(yOf(d.value)), px(y0));
        });
    }
    p.setPen(zeroLinePen);
    p.drawLine(0, px(y0), right, px(y0));
}

} // namespace ChartPaint
