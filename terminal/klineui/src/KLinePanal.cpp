#include <KLineViewKit/KLinePanal.h>

#include <KLineViewKit/KLineGrade.h>

#include "ChartLayout.h"
#include "ChartMath.h"
#include "ChartPaint.h"
#include "MouseFollower.h"
#include "NewestBarRepaint.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using ChartMath::isValid;
using ChartMath::px;
using namespace ChartLayout;

namespace {

// The price scale leaves this much free under the lowest and over the highest price.
constexpr int kBottomMargin = 20;
constexpr int kTopMargin = 10;
// A bar whose four prices are equal is a line; a double-click hits it this high around it.
constexpr int kFlatBarHitHeight = 10;

bool sameBar(const KLineData& a, const KLineData& b)
{
    using NewestBarRepaint::sameValue;
    return sameValue(a.open, b.open) && sameValue(a.high, b.high) && sameValue(a.low, b.low) &&
           sameValue(a.close, b.close) && a.decimals == b.decimals && (a.rate < 0) == (b.rate < 0);
}

} // namespace

struct KLinePanal::Painted {
    ThreadDrawCompalteArge window;
    QMap<QDateTime, KLineData> bars;
    QList<MapTargetData> series;
    Scale scale;
    QSize size;
    QString text;
    bool cross = false;
    bool redIsUp = true;
};

KLinePanal::KLinePanal(QWidget* parent) : QWidget(parent)
{
    MouseFollower::follow(*this, mousePos);
    setMouseTracking(true);
    loadPen();
}

KLinePanal::~KLinePanal() = default;

void KLinePanal::loadPen()
{
    pTextPen = QPen(ChartPaint::watermarkColor(), 1);
    pTextFont.setFixedPitch(true);
    pTextFont.setPixelSize(12);
    fallPen = QPen(ChartPaint::codedGreen(), 1);
    risePen = QPen(ChartPaint::codedRed(), 1);
    gridPen = ChartPaint::gridPen();
    tooltipBorderPen = ChartPaint::tooltipBorderPen();
    crossPen = ChartPaint::crossPen();
    labelPen = ChartPaint::labelPen();
    labelBrush = ChartPaint::labelBrush();
    fallBrush = QBrush(ChartPaint::codedGreen(), Qt::SolidPattern);
    tooltipBrush = ChartPaint::tooltipBrush();
    font.setFixedPitch(true);
    font.setPixelSize(12);
    textPen = ChartPaint::textPen();
}

void KLinePanal::getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg)
{
    arge = arg;
    klineData.clear();
    targetList.clear();
    // The host refills bars and series while the window is announced: what to repaint is
    // settled once both are in, not from the half-filled state between them.
    inWindowChange = true;
    dataSetInWindowChange = false;
    emit sendDynamicTime(arge.startTime, arge.count);
    inWindowChange = false;
    if (dataSetInWindowChange) repaintChanged();
}

void KLinePanal::setKLineData(const QMap<QDateTime, KLineData>& data)
{
    klineData = data;
    dataChanged();
}

void KLinePanal::setTargetData(const QList<MapTargetData>& list)
{
    targetList = list;
    dataChanged();
}

void KLinePanal::dataChanged()
{
    if (inWindowChange)
        dataSetInWindowChange = true;
    else
        repaintChanged();
}

void KLinePanal::repaintChanged()
{
    using namespace NewestBarRepaint;
    const auto newest = newestOf(arge);
    // The cross-hair and the quote box show the bar under the cursor wherever it is.
    if (!painted || !newest || arge.curX != -1 || painted->size != size() || painted->text != pText ||
        painted->cross != iscross || painted->redIsUp != redIsUp || !sameWindow(painted->window, arge)) {
        update();
        return;
    }
    const QDateTime& at = newest->first;
    const Change c = combine(compareByTime(painted->bars, klineData, at, sameBar),
                             compareSeries(painted->series, targetList, at));
    if (c == Change::None) return;
    const Scale now = computeScale();
    const Scale& was = painted->scale;
    // A new scale moves everything; the highest and lowest bars carry markers beside them.
    if (c == Change::Other || now.maxPrice != was.maxPrice || now.minPrice != was.minPrice ||
        now.unitPrice != was.unitPrice || now.topPrice != was.topPrice || now.decimals != was.decimals ||
        now.hasScale != was.hasScale || now.maxTime != was.maxTime || now.minTime != was.minTime ||
        now.maxTime == at || now.minTime == at) {
        update();
        return;
    }
    Columns columns;
    addSeriesColumns(columns, painted->series, targetList, arge.timeX, at, newest->second,
                     KLineGrade::attr(arge.grade).barWidth);
    update(columns.rect(height()));
}

void KLinePanal::setCross(bool cross)
{
    iscross = cross;
    update();
}

void KLinePanal::setRedisUp(bool up)
{
    redIsUp = up;
    risePen = QPen(ChartPaint::riseColor(up), 1);
    fallPen = QPen(ChartPaint::fallColor(up), 1);
    fallBrush = QBrush(ChartPaint::fallFillColor(up), Qt::SolidPattern);
}

void KLinePanal::clearUI()
{
    klineData.clear();
    targetList.clear();
    update();
}

double KLinePanal::yOf(double price) const
{
    return ChartMath::clampCoord((topPrice - price) / unitPrice);
}

void KLinePanal::findMaxOrMin()
{
    const Scale s = computeScale();
    maxPrice = s.maxPrice;
    minPrice = s.minPrice;
    unitPrice = s.unitPrice;
    topPrice = s.topPrice;
    decimals = s.decimals;
    hasScale = s.hasScale;
    maxTime = s.maxTime;
    minTime = s.minTime;
}

KLinePanal::Scale KLinePanal::computeScale() const
{
    Scale s;
    // Read only: writing markers into the bars would copy the caller's map on every paint.
    for (auto it = klineData.cbegin(); it != klineData.cend(); ++it) {
        const KLineData& bar = it.value();
        if (!isValid(bar.high) || !isValid(bar.low)) continue; // no value: not part of the range
        if (!s.hasScale) {
            s.hasScale = true;
            s.maxPrice = bar.high;
            s.minPrice = bar.low;
            s.decimals = qBound(0, bar.decimals, 10);
            s.maxTime = s.minTime = it.key();
            continue;
        }
        if (bar.high > s.maxPrice) {
            s.maxPrice = bar.high;
            s.maxTime = it.key();
        }
        if (bar.low < s.minPrice) {
            s.minPrice = bar.low;
            s.minTime = it.key();
        }
    }

    for (const MapTargetData& series : qAsConst(targetList)) {
        const auto& values = series.getlistData();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const double v = it.value().value;
            if (!isValid(v)) continue;
            if (!s.hasScale) {
                s.hasScale = true;
                s.maxPrice = s.minPrice = v;
                continue;
            }
            if (v > s.maxPrice) s.maxPrice = v;
            if (v < s.minPrice) s.minPrice = v;
        }
    }

    if (s.maxPrice == s.minPrice) {
        s.maxPrice += 1;
        s.minPrice -= 1;
    }
    s.unitPrice = (s.maxPrice - s.minPrice) / ChartMath::safeDivisor(height() - kBottomMargin - kTopMargin);
    if (!(s.unitPrice > 0)) s.unitPrice = 1; // an empty panel keeps a usable scale
    s.topPrice = height() * s.unitPrice + s.minPrice - kBottomMargin * s.unitPrice;
    return s;
}

void KLinePanal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPaint::drawStyledBackground(p, this);
    findMaxOrMin();

    ChartPaint::drawWatermark(p, pTextFont, pTextPen, pText, width(), height(), Qt::AlignCenter);

    p.save();
    drawGrid(p);
    p.restore();
    p.save();
    drawKLine(p);
    p.restore();
    p.save();
    drawTarget(p);
    p.restore();

    if (arge.curX != -1) {
        p.save();
        drawCross(p);
        p.restore();
        p.save();
        drawTooltip(p);
        p.restore();
    } else if (!targetList.isEmpty()) {
        // Without a cursor the legend reads the newest bar in view (none before the window
        // has bars), never the last one hovered.
        emit sendTargetTooltip(ChartPaint::seriesTooltip(targetList, arge.timeX.empty() ? QDateTime() : arge.timeX.rbegin()->first,
                                                         [this](double v) { return QString::number(v, 'f', decimals); }));
    }

    if (!painted) painted = std::make_unique<Painted>();
    painted->window = arge;
    painted->bars = klineData;
    painted->series = targetList;
    painted->scale = Scale{maxPrice, minPrice, unitPrice, topPrice, decimals, hasScale, maxTime, minTime};
    painted->size = size();
    painted->text = pText;
    painted->cross = iscross;
    painted->redIsUp = redIsUp;
}

void KLinePanal::drawGrid(QPainter& p)
{
    p.setFont(font);
    const int fh = QFontMetrics(font).height();
    const int W = width();
    const int right = W - kAxisWidth;
    struct Row {
        int y;
        double price;
    };
    std::vector<Row> rows;
    double y = height() - kBottomMargin;
    double price = minPrice;
    while (y - fh / 2 >= 0) {
        rows.push_back({px(y), price});
        y -= kRowPitch;
        if (y < 0) break;
        price += kRowPitch * unitPrice;
    }
    {
        ChartPaint::RectBatch lines(p);
        for (const Row& r : rows) lines.hLine(gridPen.color(), 0, right, r.y);
        ChartPaint::drawVerticalGrid(lines, arge.gridX, gridPen.color(), height());
    }
    if (!hasScale) return;
    p.setPen(textPen);
    for (const Row& r : rows) {
        p.drawText(QRect(right, r.y - kLabelAbove, kAxisWidth, kLabelHeight), Qt::AlignCenter,
                   QString::number(r.price, 'f', decimals));
    }
}

void KLinePanal::drawKLine(QPainter& p)
{
    if (arge.count <= 0 || klineData.isEmpty() || arge.timeX.empty()) return;
    p.setFont(font);
    const QFontMetrics fm(font);
    const int w = KLineGrade::attr(arge.grade).barWidth;
    const int right = width() - kAxisWidth;

    struct Marker {
        bool set = false;
        QPoint from;
        QPoint to;
        QRect textRect;
        QString text;
    };
    Marker maxMarker;
    Marker minMarker;

    auto makeMarker = [&](int x, double price, bool rising) {
        Marker m;
        m.set = true;
        m.text = QString::number(price, 'f', decimals);
        const int tw = fm.horizontalAdvance(m.text);
        const int th = fm.height();
        const double ym = yOf(price);
        const double ye = rising ? ym - labelDY : ym + labelDY;
        int ex;
        int textLeft;
        if (x + tw + labelDX > right) {
            ex = x - tw - labelDX;
            textLeft = ex - tw;
        } else {
            ex = x + labelDX;
            textLeft = ex;
        }
        m.from = QPoint(x, px(ym));
        m.to = QPoint(ex, px(ye));
        m.textRect = QRect(textLeft, px(ye - th / 2), tw, th);
        return m;
    };

    const QColor rise = risePen.color();
    const QColor fall = fallPen.color();
    const QColor fallFill = fallBrush.color();
    {
        ChartPaint::RectBatch candles(p);
        ChartPaint::forEachPlaced(klineData, arge.timeX, [&](int x, const QDateTime& t, const KLineData& bar) {
            if (!isValid(bar.open) || !isValid(bar.close) || !isValid(bar.high) || !isValid(bar.low)) return;
            if (!(bar.open > 0) || !(bar.close > 0)) return;

            bool rising;
            if (bar.open < bar.close) rising = true;
            else if (bar.open > bar.close) rising = false;
            else rising = !(bar.rate < 0);
            const QColor& c = rising ? rise : fall;

            if (w == 1) {
                candles.vLine(c, x, px(yOf(bar.high)), px(yOf(bar.low)));
            } else if (bar.open != bar.close) {
                const int left = x - w / 2;
                const double yo = yOf(bar.open);
                const double yc = yOf(bar.close);
                const int top = px(qMin(yo, yc));
                const int h = qMax(1, px(std::fabs(yo - yc)));
                if (bar.high > qMax(bar.open, bar.close)) candles.vLine(c, x, px(yOf(bar.high)), top);
                // A rising body is hollow, a falling one filled.
                if (rising)
                    candles.outline(c, QRect(QPoint(left, top), QPoint(left + w - 2, top + h - 1)));
                else
                    candles.add(fallFill, QRect(QPoint(left, top), QPoint(left + w - 1, top + h - 1)));
                if (bar.low < qMin(bar.open, bar.close)) candles.vLine(c, x, top + h, px(yOf(bar.low) - 1));
            } else {
                const double yo = yOf(bar.open);
                if (bar.high > bar.open) candles.vLine(c, x, px(yOf(bar.high)), px(yo));
                if (bar.open > bar.low) candles.vLine(c, x, px(yOf(bar.low)), px(yo));
                candles.hLine(c, x - w / 2, x + w / 2, px(yo));
            }

            if (hasScale && t == maxTime) maxMarker = makeMarker(x, bar.high, false);
            if (hasScale && t == minTime) minMarker = makeMarker(x, bar.low, true);
        });
    }

    p.setPen(textPen);
    for (const Marker* m : {&minMarker, &maxMarker}) {
        if (!m->set) continue;
        p.drawLine(m->from, m->to);
        p.drawText(m->textRect, Qt::AlignCenter, m->text);
    }
}

void KLinePanal::drawTarget(QPainter& p)
{
    for (const MapTargetData& series : qAsConst(targetList)) {
        ChartPaint::strokeSeries(p, series, arge.timeX, [this](double v) { return yOf(v); });
    }
}

void KLinePanal::drawCross(QPainter& p)
{
    if (klineData.isEmpty()) return;
    p.setFont(font);
    p.setPen(crossPen);
    p.setBrush(labelBrush);
    const int right = width() - kAxisWidth;
    const int H = height();
    if (iscross) p.drawLine(arge.curX, 0, arge.curX, H);

    bool label = false;
    QRect labelRect;
    double y = 0;
    if (arge.keyStep) {
        const auto bar = klineData.constFind(arge.curTime);
        if (bar != klineData.cend() && isValid(bar->close)) {
            y = yOf(bar->close);
            if (iscross) p.drawLine(0, px(y), right, px(y));
            labelRect = QRect(right, px(y - kLabelAbove), kAxisWidth - 1, kLabelHeight);
            label = true;
        }
    } else {
        const int my = mousePos.y();
        if (my > 0 && my < H) {
            y = my;
            if (iscross) p.drawLine(0, my, right, my);
            labelRect = QRect(right, my - kLabelAbove, kAxisWidth - 1, kLabelHeight);
            label = true;
        }
    }
    if (label) {
        ChartPaint::drawValueLabel(p, labelRect, labelPen, labelBrush, textPen,
                                   QString::number(topPrice - y * unitPrice, 'f', decimals));
    }

    emit sendTargetTooltip(ChartPaint::seriesTooltip(
        targetList, arge.curTime, [this](double v) { return QString::number(v, 'f', decimals); }));
}

void KLinePanal::drawTooltip(QPainter& p)
{
    if (!iscross) return;
    const auto bar = klineData.constFind(arge.curTime);
    if (bar == klineData.cend()) return;
    p.setFont(font);
    const int bx = arge.curX < kQuoteBoxWidth ? width() - kQuoteBoxRightOffset : 0;
    ChartPaint::drawQuoteTooltip(p, bar->tooltip, bx, tooltipBorderPen, tooltipBrush, textPen,
                                 redIsUp ? risePen : fallPen, redIsUp ? fallPen : risePen);
}

void KLinePanal::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (klineData.isEmpty()) return;
    const KLineAttr a = KLineGrade::attr(arge.grade);
    if (a.gap < 1) return;
    const auto bar = klineData.constFind(arge.curTime);
    if (bar == klineData.cend()) return;
    const auto xi = arge.timeX.find(arge.curTime);
    if (xi == arge.timeX.end()) return;
    const int x = xi->second;
    const int w = a.barWidth;
    const double yh = yOf(bar->high);
    const double yl = yOf(bar->low);
    const QPoint m = event->pos();
    bool hit;
    const bool flat = bar->open == bar->close && bar->close == bar->high && bar->high == bar->low;
    if (!flat) {
        if (w == 1) {
            hit = x - a.gap / 2 <= m.x() && m.x() <= x + a.gap / 2 && yh <= m.y() && m.y() <= yl;
        } else {
            const int top = px(yh);
            const QRect r(QPoint(x - w / 2, top), QPoint(x - w / 2 + w - 1, top + px(std::fabs(yh - yl)) - 1));
            hit = r.contains(m);
        }
    } else {
        const int top = px(yh - kFlatBarHitHeight / 2);
        hit = QRect(x - w / 2, top, w, kFlatBarHitHeight).contains(m);
    }
    if (hit) {
        event->accept();
        emit sendDoubleClickTime(bar.key());
    }
}
