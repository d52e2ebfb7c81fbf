#include <KLineViewKit/TimerPannal.h>

#include "ChartLayout.h"
#include "ChartMath.h"
#include "ChartPaint.h"
#include "MouseFollower.h"

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using ChartMath::isValid;
using ChartMath::px;
using namespace ChartLayout;

namespace {

// The last-price boxes are a little narrower than the axis columns.
constexpr int kMarkBoxWidth = 55;
// The position box's top, above the panel's bottom: seven figure rows and a margin.
constexpr int kPositionBoxTop = 130;

// A price as a label shows it: rounded to its decimals.
double shownPrice(double price, int decimals)
{
    const double scale = std::pow(10.0, qBound(0, decimals, 10));
    return std::round(price * scale) / scale;
}

} // namespace

// The still image and what it was drawn from. Anything here that differs from the panel's
// state draws the image whole; the points are compared one by one.
struct TimerPannal::StillLayer {
    struct Series {
        QString name;
        QColor colour;
        bool isMain = false;
        std::vector<std::pair<QDateTime, double>> points;
    };
    ChartPaint::StillImage image;
    bool withData = false;
    double topPrice = 0;
    double pricePerPixel = 0;
    double midPrice = 0;
    double centerPrice = 0;
    int decimals = 0;
    bool redIsUp = true;
    QString watermark;
    std::map<QDateTime, int> timeX;
    std::vector<int> gridX;
    // Whether the axis was given since the image was drawn; a cross-hair move gives it again.
    bool axisMayDiffer = true;
    std::vector<Series> series;
    // What changed in the series since they were last taken: anything (`anyChange`), or only
    // the series named, each from the time given on (an invalid time: anywhere). A push's
    // patch changes nothing else.
    bool anyChange = true;
    QHash<QString, QDateTime> changedFrom;
    void changed(const QString& name, const QDateTime& from)
    {
        const auto it = changedFrom.find(name);
        if (it == changedFrom.end()) changedFrom.insert(name, from);
        else if (it->isValid() && (!from.isValid() || from < *it)) *it = from;
    }
};

TimerPannal::TimerPannal(QWidget* parent) : QWidget(parent), still(std::make_unique<StillLayer>())
{
    MouseFollower::follow(*this, mousePos);
    loadPen();
    setMouseTracking(true);
}

TimerPannal::~TimerPannal() = default;

void TimerPannal::loadPen()
{
    watermarkPen = QPen(ChartPaint::watermarkColor(), 1);
    watermarkFont.setFixedPitch(true);
    watermarkFont.setPixelSize(12);
    costPen = QPen(ChartPaint::costLineColor(), 1);
    costPen.setDashPattern({2, 2});
    downPen = QPen(ChartPaint::fallColor(true), 1);
    upPen = QPen(ChartPaint::riseColor(true), 1);
    gridPen = ChartPaint::gridPen();
    borderPen = ChartPaint::tooltipBorderPen();
    crossPen = ChartPaint::crossPen();
    markPen = QPen(ChartPaint::lastPriceMarkColor(), 1);
    markPen.setDashPattern({2, 2});
    boxPen = ChartPaint::labelPen();
    boxBrush = ChartPaint::labelBrush();
    tooltipBrush = ChartPaint::tooltipBrush();
    positionBrush = QBrush(ChartPaint::positionBoxColor(), Qt::SolidPattern);
    smallFont.setFixedPitch(true);
    smallFont.setPixelSize(11);
    textPen = ChartPaint::textPen();
    smallFontHeight = QFontMetrics(smallFont).height();
}

void TimerPannal::setData(const TimerThumbArg& a, const SeriesMap& series)
{
    arg = a;
    still->axisMayDiffer = true;
    setTarget(series);
}

void TimerPannal::setTarget(const SeriesMap& series)
{
    still->anyChange = true;
    seriesMap = series;
    findMaxOrMin();
    update();
}

void TimerPannal::updateTarget(const TimerSeriesPatch& patch)
{
    for (auto it = patch.series.cbegin(); it != patch.series.cend(); ++it) {
        const QString& name = it.key().name;
        if (!patch.partial.contains(name)) {
            // A series given whole that is still the one held has not changed.
            const auto held = seriesMap.constFind(it.key());
            if (held == seriesMap.cend() || !held->isSharedWith(it.value())) still->changed(name, QDateTime());
            continue;
        }
        QDateTime from = it.value().isEmpty() ? QDateTime() : it.value().firstKey();
        for (const QDateTime& t : patch.removed.value(name))
            if (!from.isValid() || t < from) from = t;
        if (from.isValid()) still->changed(name, from);
    }
    patch.applyTo(seriesMap);
    findMaxOrMin();
    update();
}

void TimerPannal::setTimerThumbArg(const TimerThumbArg& a)
{
    arg = a;
    still->axisMayDiffer = true;
    update();
}

void TimerPannal::setSelfPrice(double price, int qty)
{
    costPrice = price;
    quantity = qty;
    update();
}

void TimerPannal::setRedIsUp(bool up)
{
    redIsUp = up;
    upPen = QPen(ChartPaint::riseColor(up), 1);
    downPen = QPen(ChartPaint::fallColor(up), 1);
}

void TimerPannal::setPaintCross(bool paint)
{
    paintCross = paint;
    update();
}

void TimerPannal::getMaxMin(double& max, double& min) const
{
    max = maxPrice;
    min = minPrice;
}

QString TimerPannal::doubleToPercentage(double value, double& base, int precision)
{
    precision = qBound(0, precision, 10);
    if (precision == 0 || base == 0 || !isValid(value))
        return QStringLiteral("%1%").arg(QString::number(0.0, 'f', precision));
    double pct = value * 100;
    if (value < 0 && std::fabs(std::pow(10.0, precision) * pct) < 1.0) pct = 0; // rounds to zero: no sign
    return QStringLiteral("%1%").arg(QString::number(pct, 'f', precision));
}

void TimerPannal::findMaxOrMin()
{
    const int H = height();
    double max = 0;
    double min = 0;
    bool seeded = false;
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        const TimerDataKey& key = it.key();
        if (key.isMain) decimals = qBound(0, key.decimals, 10);
        if (!isValid(key.max) || !isValid(key.min)) continue;
        if (!seeded) {
            max = key.max;
            min = key.min;
            seeded = true;
            continue;
        }
        max = qMax(max, key.max);
        min = qMin(min, key.min);
    }
    if (max == 0) min = 0;
    maxPrice = max;
    minPrice = min;
    midPrice = (max + min) * 0.5;
    pricePerPixel = (max - min) / ChartMath::safeDivisor(H - 28);
    topPrice = pricePerPixel * H * 0.5 + midPrice;
    // Neighbouring grid lines differ by at least one unit of the last decimal; this also gives
    // a flat series a usable scale.
    const double unit = 1.0 / std::pow(10.0, decimals);
    if (!(unit <= pricePerPixel * kRowPitch)) {
        pricePerPixel = unit / kRowPitch;
        // The rows are then a unit apart: with the middle on a price of the last decimal every
        // row lies on one, and the axis reads as consecutive prices, none twice, none left out
        // (the series moves by half a unit at most, within the margins).
        midPrice = shownPrice(midPrice, decimals);
        topPrice = H * 0.5 * pricePerPixel + midPrice;
    }
}

bool TimerPannal::hasPoints() const
{
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it)
        if (!it.value().isEmpty()) return true;
    return false;
}

double TimerPannal::yOf(double price) const
{
    if (pricePerPixel == 0) return height() * 0.5;
    return ChartMath::clampCoord((topPrice - price) / pricePerPixel);
}

double TimerPannal::percentOf(double price) const
{
    if (centerPrice == 0) return 0;
    const double r = (price - centerPrice) / centerPrice;
    return std::fabs(r) < 0.00005 ? 0 : r;
}

void TimerPannal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    still->image.invalidate(*this);
    findMaxOrMin();
    update();
}

void TimerPannal::changeEvent(QEvent* event)
{
    // A new style may paint another background.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) still->image.invalidate(*this);
    QWidget::changeEvent(event);
}

void TimerPannal::paintEvent(QPaintEvent*)
{
    const bool withData = !arg.timeX.empty() && !seriesMap.isEmpty() && hasPoints();
    if (!withData) {
        topPrice = midPrice * 1.1;
        pricePerPixel = (topPrice - midPrice) / ChartMath::safeDivisor(height() * 0.5);
    }
    refreshStill(withData);

    QPainter p(this);
    still->image.paintTo(p);
    if (!withData) return;
    p.save();
    drawMarks(p);
    p.restore();
    p.save();
    drawSelfPrice(p);
    p.restore();
    if (paintCross) {
        p.save();
        drawCross(p);
        p.restore();
        p.save();
        drawTooltip(p);
        p.restore();
    }
}

void TimerPannal::refreshStill(bool withData)
{
    if (width() <= 0 || height() <= 0) return;
    StillLayer& s = *still;
    const bool whole = s.image.needsWhole(*this) || s.withData != withData || s.topPrice != topPrice ||
                       s.pricePerPixel != pricePerPixel || s.midPrice != midPrice || s.centerPrice != centerPrice ||
                       s.decimals != decimals || s.redIsUp != redIsUp || s.watermark != watermarkText ||
                       (s.axisMayDiffer && (s.timeX != arg.timeX || s.gridX != arg.gridX));
    s.axisMayDiffer = false;
    int from = 0;
    if (!whole) {
        from = withData ? takeSeriesChanges() : width();
        if (from >= width()) return;
    }
    if (whole || from < 0) {
        from = 0;
        s.image.redrawWhole();
        s.withData = withData;
        s.topPrice = topPrice;
        s.pricePerPixel = pricePerPixel;
        s.midPrice = midPrice;
        s.centerPrice = centerPrice;
        s.decimals = decimals;
        s.redIsUp = redIsUp;
        s.watermark = watermarkText;
        s.timeX = arg.timeX;
        s.gridX = arg.gridX;
        if (whole && withData) takeSeriesChanges();
    }

    QPainter p;
    const QRect area = s.image.begin(p, *this, from);
    ChartPaint::drawWatermark(p, watermarkFont, watermarkPen, watermarkText, width(), height(),
                              Qt::AlignHCenter | Qt::AlignTop);
    p.save();
    drawGrid(p, area);
    p.restore();
    if (withData) {
        p.save();
        drawLines(p);
        p.restore();
    }
    s.image.end(p, *this);
}

int TimerPannal::takeSeriesChanges()
{
    std::vector<StillLayer::Series>& kept = still->series;
    const bool fresh = kept.empty();
    bool whole = !fresh && kept.size() != size_t(seriesMap.size());
    int from = width();
    if (kept.size() != size_t(seriesMap.size())) kept.assign(size_t(seriesMap.size()), {});
    size_t i = 0;
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it, ++i) {
        StillLayer::Series& k = kept[i];
        const TimerDataKey& key = it.key();
        // A name is not drawn, and an overlay's carries its last price: a new name only means
        // that the pushes' times are not known for it, so its points are compared from the start.
        const bool renamed = k.name != key.name;
        if (k.colour != key.color || k.isMain != key.isMain) whole = true;
        k.name = key.name;
        k.colour = key.color;
        k.isMain = key.isMain;
        auto& points = k.points;
        const QMap<QDateTime, TimerData>& now = it.value();
        size_t n = 0;
        auto pt = now.cbegin();
        if (!still->anyChange && !whole && !renamed) {
            const auto hint = still->changedFrom.constFind(key.name);
            if (hint == still->changedFrom.cend()) continue;
            if (hint->isValid()) {
                // Points before the first one the pushes set or took are as they were.
                const QDateTime& t = *hint;
                n = size_t(std::lower_bound(points.begin(), points.end(), t,
                                            [](const std::pair<QDateTime, double>& a, const QDateTime& b) {
                                                return a.first < b;
                                            }) -
                           points.begin());
                pt = now.lowerBound(t);
            }
        }
        while (n < points.size() && pt != now.cend() && points[n].first == pt.key() &&
               ChartMath::sameValue(points[n].second, pt.value().price)) {
            ++n;
            ++pt;
        }
        if (n == points.size() && pt == now.cend()) continue;
        // The line and the shade reach back to the point before the first change; the first
        // two points also decide where both begin.
        if (n <= 1) {
            whole = true;
        } else if (!whole) {
            for (auto t = arg.timeX.lower_bound(points[n - 1].first); t != arg.timeX.end(); ++t)
                from = qMin(from, t->second - 2);
        }
        points.resize(n);
        points.reserve(size_t(now.size()));
        for (; pt != now.cend(); ++pt) points.emplace_back(pt.key(), pt.value().price);
    }
    still->anyChange = false;
    still->changedFrom.clear();
    if (fresh) return 0;
    return whole ? -1 : qMax(0, from);
}

void TimerPannal::drawGrid(QPainter& p, const QRect& area)
{
    const int W = width();
    const int H = height();
    const int sfh = smallFontHeight;
    const int right = W - kAxisWidth;
    const QColor grid = gridPen.color();
    {
        // The columns go under the labels (the first may cross the left one).
        ChartPaint::RectBatch columns(p);
        ChartPaint::drawVerticalGrid(columns, arg.gridX, grid, H);
        columns.vLine(grid, right, 0, H);
    }
    // The rows stay between the label columns, so they can wait for one batch.
    ChartPaint::RectBatch lines(p);
    p.setFont(smallFont);

    const auto pricePen = [&](double pct) -> const QPen& {
        if (centerPrice == 0 || pct == 0) return textPen;
        return pct > 0 ? upPen : downPen;
    };
    // A label's text may run a little past its box.
    const auto label = [&](const QRect& r, int flags, const QString& text) {
        if (area.intersects(r.adjusted(-kAxisTextWidth, 0, kAxisTextWidth, 0))) p.drawText(r, flags, text);
    };

    // Middle line.
    {
        const double y = H * 0.5;
        const double shown = shownPrice(midPrice, decimals);
        double pct = (midPrice == 0 || centerPrice == 0) ? 0 : (shown - centerPrice) / centerPrice;
        if (std::fabs(pct * 10000) < 1.0) pct = 0;
        const int y0 = px(y - sfh * 0.5);
        p.setPen(pricePen(pct));
        const AxisLabel texts = axisLabel(y);
        label(QRect(0, y0, kAxisTextWidth, sfh), Qt::AlignRight | Qt::AlignVCenter, texts.price);
        label(QRect(W - kAxisTextWidth, y0, kAxisTextWidth, sfh), Qt::AlignLeft | Qt::AlignVCenter, texts.percent);
        lines.hLine(grid, kAxisWidth, right, px(y));
    }

    // The rows lie 27 px apart, which is a unit of the last decimal at least, but the first row
    // below the middle of an odd height lies half a pixel nearer: its price may round to the
    // middle's. A row whose price reads as its neighbour's nearer the middle keeps its line and
    // shows no label, so no price stands on the axis twice.
    QString nearer[2];
    nearer[0] = nearer[1] = axisLabel(H * 0.5).price;
    for (int k = 1;; ++k) {
        const int yU = px(H * 0.5 - kRowPitch * k);
        if (yU <= 0) break;
        const int yL = px(H * 0.5 + kRowPitch * k);
        for (int pass = 0; pass < 2; ++pass) {
            const bool upper = pass == 0;
            const int y = upper ? yU : yL;
            double price = topPrice - pricePerPixel * y;
            if (price <= 0 || !isValid(price)) price = 0;
            // Coloured as the price shown, which the percentage beside it is worked from: the
            // previous close itself in the middle line's colour.
            const double shown = shownPrice(price, decimals);
            const QPen& pen = centerPrice == 0 || shown == shownPrice(centerPrice, decimals)
                                  ? textPen
                                  : (shown - centerPrice > 0 ? upPen : downPen);
            int top = px(y - sfh * 0.5);
            int priceFlags = Qt::AlignRight | Qt::AlignTop;
            int pctFlags = Qt::AlignLeft | Qt::AlignTop;
            if (upper) {
                if (top < 0) top = 0;
            } else {
                priceFlags = Qt::AlignRight | Qt::AlignBottom;
                if (top + sfh - 1 > H - 1) {
                    top = H - sfh;
                    pctFlags = Qt::AlignLeft | Qt::AlignBottom;
                }
            }
            lines.hLine(grid, kAxisWidth, right, y);
            const AxisLabel texts = axisLabel(y);
            if (texts.price == nearer[pass]) continue;
            nearer[pass] = texts.price;
            p.setPen(pen);
            label(QRect(0, top, kAxisTextWidth, sfh), priceFlags, texts.price);
            label(QRect(W - kAxisTextWidth, top, kAxisTextWidth, sfh), pctFlags, texts.percent);
        }
    }
}

void TimerPannal::drawLines(QPainter& p)
{
    const int H = height();
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        const TimerDataKey& key = it.key();
        const QMap<QDateTime, TimerData>& points = it.value();
        if (points.isEmpty()) continue;
        // The line starts on the first grid line at the first price, then runs through every
        // placed point.
        QVector<QPointF> line;
        line.reserve(points.size() + 1);
        if (!arg.gridX.empty() && isValid(points.first().price))
            line.append(QPointF(arg.gridX.front(), yOf(points.first().price)));
        double lastX = 0;
        ChartPaint::forEachPlaced(points, arg.timeX, [&](int x, const QDateTime&, const TimerData& pt) {
            if (!isValid(pt.price)) return;
            lastX = x;
            ChartPaint::extendLine(line, QPointF(lastX, yOf(pt.price)));
        });

        if (key.isMain && points.size() >= 2 && line.size() > 1) {
            const double firstX = arg.gridX.empty() ? 0 : arg.gridX.front();
            QPainterPath area;
            area.moveTo(line.front());
            for (int i = 1; i < line.size(); ++i) area.lineTo(line.at(i));
            area.lineTo(lastX, H);
            area.lineTo(firstX, H);
            area.closeSubpath();
            QLinearGradient g(0, 0, 0, H * 1.1);
            g.setColorAt(0, ChartPaint::areaTopColor());
            g.setColorAt(1, ChartPaint::areaBottomColor());
            fillBrush = QBrush(g);
            p.fillPath(area, fillBrush);
        }

        p.setPen(QPen(key.color, 1));
        p.setBrush(Qt::NoBrush);
        ChartPaint::strokeLine(p, line);
    }
}

void TimerPannal::drawMarks(QPainter& p)
{
    const int W = width();
    const int H = height();
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        const TimerDataKey& key = it.key();
        const QMap<QDateTime, TimerData>& points = it.value();
        if (points.isEmpty()) continue;
        // The newest placed point with a price, as the line ends there.
        bool drawn = false;
        double lastX = 0;
        double lastY = 0;
        if (!arg.timeX.empty()) {
            const QDateTime& axisStart = arg.timeX.begin()->first;
            for (auto pt = points.cend(); pt != points.cbegin();) {
                --pt;
                if (pt.key() < axisStart) break;
                if (!isValid(pt.value().price)) continue;
                const auto t = arg.timeX.find(pt.key());
                if (t == arg.timeX.end()) continue;
                lastX = t->second;
                lastY = yOf(pt.value().price);
                drawn = true;
                break;
            }
        }
        const TimerData& lastPoint = points.last();
        if (!drawn) lastY = isValid(lastPoint.price) ? yOf(lastPoint.price) : H * 0.5;

        if (drawn) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(textPen);
            p.setBrush(QBrush(key.color, Qt::SolidPattern));
            p.drawEllipse(QRectF(lastX - 3, lastY - 3, 6, 6));
            p.restore();
        }

        if (key.isMain && markEnable && isValid(lastPoint.price)) {
            const int y = px(lastY);
            markPen.setColor(key.color);
            p.setPen(markPen);
            p.drawLine(kAxisWidth, y, W - kAxisWidth, y);
            p.setPen(QPen(key.color, 1));
            p.setBrush(boxBrush);
            const QRect left = labelBox(0, y, kMarkBoxWidth);
            const QRect right = labelBox(W - kMarkBoxWidth - 2, y, kMarkBoxWidth + 1);
            const bool finiteRate = lastPoint.rate + 1 != lastPoint.rate && isValid(lastPoint.rate);
            p.drawRect(left);
            if (finiteRate) p.drawRect(right);
            p.setPen(textPen);
            p.setFont(smallFont);
            p.drawText(left, Qt::AlignCenter, QString::number(lastPoint.price, 'f', decimals));
            if (finiteRate) p.drawText(right, Qt::AlignCenter, doubleToPercentage(lastPoint.rate, centerPrice, 2));
        }
    }
}

void TimerPannal::drawPriceBoxes(QPainter& p, double y, double price)
{
    const int W = width();
    const int yi = px(y);
    const QRect left = labelBox(0, yi, kAxisWidth - 1);
    const QRect right = labelBox(W - kAxisWidth, yi, kAxisWidth - 1);
    p.setPen(boxPen);
    p.setBrush(boxBrush);
    p.drawRect(left);
    p.drawRect(right);
    p.setPen(textPen);
    // The boxes agree with each other as the axis labels do: the change of the price shown.
    const double shown = shownPrice(price, decimals);
    p.drawText(left, Qt::AlignCenter, QString::number(shown, 'f', decimals));
    p.drawText(right, Qt::AlignCenter, doubleToPercentage(percentOf(shown), centerPrice, 2));
}

TimerPannal::AxisLabel TimerPannal::axisLabel(double y) const
{
    AxisLabel l;
    l.y = int(y);
    double price = y == height() * 0.5 ? midPrice : topPrice - pricePerPixel * y;
    if (price <= 0 || !isValid(price)) price = 0;
    const double shown = shownPrice(price, decimals);
    double pct = shown == 0 || centerPrice == 0 ? 0 : (shown - centerPrice) / centerPrice;
    if (std::fabs(pct * 10000) < 1.0) pct = 0;
    double base = centerPrice;
    l.price = QString::number(shown, 'f', decimals);
    l.percent = doubleToPercentage(pct, base, 2);
    return l;
}

QVector<TimerPannal::AxisLabel> TimerPannal::axisLabels() const
{
    const int H = height();
    QVector<AxisLabel> out{axisLabel(H * 0.5)};
    // As the grid draws them: a row reading as its neighbour nearer the middle has none.
    QString nearer[2] = {out.front().price, out.front().price};
    for (int k = 1;; ++k) {
        const int yU = px(H * 0.5 - kRowPitch * k);
        if (yU <= 0) break;
        const int ys[2] = {yU, px(H * 0.5 + kRowPitch * k)};
        for (int pass = 0; pass < 2; ++pass) {
            const AxisLabel l = axisLabel(ys[pass]);
            if (l.price == nearer[pass]) continue;
            nearer[pass] = l.price;
            out.append(l);
        }
    }
    return out;
}

void TimerPannal::drawCross(QPainter& p)
{
    if (arg.curX == -1) return;
    const int W = width();
    const int H = height();
    p.setFont(smallFont);
    p.setPen(crossPen);
    p.setBrush(boxBrush);
    p.drawLine(arg.curX, 0, arg.curX, H);

    const auto drawDot = [&](const TimerDataKey& key, double y) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(textPen);
        p.setBrush(QBrush(key.color, Qt::SolidPattern));
        p.drawEllipse(QRectF(arg.curX - 3, y - 3, 6, 6));
        p.restore();
    };

    if (arg.keyStep == 0) {
        for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
            const auto pt = it.value().constFind(arg.curTime);
            if (pt == it.value().cend() || !isValid(pt->price)) continue;
            drawDot(it.key(), yOf(pt->price));
        }
        const int y = mousePos.y();
        if (y > 0 && y < H) {
            p.setPen(crossPen);
            p.drawLine(kAxisWidth, y, W - kAxisWidth, y);
            const double price = topPrice - y * pricePerPixel;
            if (price >= 0) drawPriceBoxes(p, y, price);
        }
    } else if (arg.keyStep == -1 || arg.keyStep == 1) {
        for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
            const auto pt = it.value().constFind(arg.curTime);
            if (pt == it.value().cend() || !isValid(pt->price)) continue;
            const double y = yOf(pt->price);
            if (it.key().isMain) {
                p.setPen(crossPen);
                p.drawLine(kAxisWidth, px(y), W - kAxisWidth, px(y));
                drawPriceBoxes(p, y, topPrice - px(y) * pricePerPixel);
            }
            drawDot(it.key(), y);
        }
    }
}

void TimerPannal::drawTooltip(QPainter& p)
{
    if (arg.curX == -1) return;
    p.setFont(smallFont);
    const QPen& redPen = redIsUp ? upPen : downPen;
    const QPen& greenPen = redIsUp ? downPen : upPen;
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        if (!it.key().isMain) continue;
        const auto pt = it.value().constFind(arg.curTime);
        if (pt == it.value().cend()) continue;
        const int bx = arg.curX < kQuoteBoxRightOffset ? width() - kQuoteBoxRightOffset : kAxisWidth;
        ChartPaint::drawQuoteTooltip(p, pt->tooltip, bx, borderPen, tooltipBrush, textPen, redPen, greenPen);
    }
}

void TimerPannal::drawSelfPrice(QPainter& p)
{
    const int W = width();
    const int H = height();
    p.setFont(smallFont);
    const double bottomPrice = topPrice - H * pricePerPixel;
    if (costPrice > 0 && isValid(costPrice) && costPrice > bottomPrice && costPrice < topPrice) {
        const int y = px(yOf(costPrice));
        p.setPen(costPen);
        p.setBrush(boxBrush);
        p.drawLine(kAxisWidth, y, W - kAxisWidth, y);
        const QRect left = labelBox(0, y, kAxisWidth - 1);
        const QRect right = labelBox(W - kAxisWidth, y, kAxisWidth - 1);
        p.drawRect(left);
        p.drawRect(right);
        p.setPen(textPen);
        p.drawText(left, Qt::AlignCenter, QString::number(costPrice, 'f', decimals));
        p.drawText(right, Qt::AlignCenter, doubleToPercentage(percentOf(costPrice), centerPrice, 2));
    }

    if (quantity <= 0) return;
    p.setPen(borderPen);
    p.setBrush(positionBrush);
    // The position box: left of the axis column, above the bottom, one row per figure.
    const int boxLeft = W - kQuoteBoxRightOffset;
    const int boxTop = H - kPositionBoxTop;
    p.drawRect(QRect(QPoint(boxLeft, boxTop), QPoint(W - kAxisWidth - 1, H - 3)));
    const double cost = quantity * costPrice;
    double last = 0;
    double value = 0;
    double profit = 0;
    double ratio = 0;
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        if (!it.key().isMain || it.value().isEmpty()) continue;
        last = it.value().last().price;
        if (!isValid(last)) last = 0;
        value = quantity * last;
        profit = value - cost;
        ratio = cost != 0 ? profit / cost : 0;
        if (std::fabs(ratio) < 0.00005 || !isValid(ratio)) ratio = 0;
    }
    const QPen& profitPen = profit > 0 ? upPen : profit < 0 ? downPen : textPen;
    const auto num = [&](double v) { return QString::number(v, 'f', decimals); };
    struct Row {
        int text;
        QString value;
        const QPen* pen;
    };
    const Row rows[] = {
        {392, QStringLiteral("%1").arg(quantity), &textPen},
        {393, num(cost), &textPen},
        {706, num(costPrice), &textPen},
        {395, num(last), &profitPen},
        {396, num(value), &profitPen},
        {397, num(profit), &profitPen},
        {398, doubleToPercentage(ratio, centerPrice, decimals), &profitPen},
    };
    for (int k = 0; k < 7; ++k) {
        const QRect r(QPoint(boxLeft + 2, boxTop + kQuoteRowHeight * k),
                      QPoint(W - kAxisWidth - 1, boxTop + kQuoteRowHeight * (k + 1) - 1));
        p.setPen(textPen);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, LTranslater::getTranstext(rows[k].text) + QStringLiteral(":"));
        p.setPen(*rows[k].pen);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, rows[k].value);
    }
}
