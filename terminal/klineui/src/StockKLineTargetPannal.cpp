#include <KLineViewKit/StockKLineTargetPannal.h>

#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/Utility.h>

#include "ChartLayout.h"
#include "ChartMath.h"
#include "ChartPaint.h"
#include "MouseFollower.h"
#include "IndicatorScale.h"
#include "NewestBarRepaint.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

using ChartMath::isValid;
using ChartMath::px;
using namespace ChartLayout;

struct StockKLineTargetPannal::Painted {
    ThreadDrawCompalteArge window;
    QList<MapTargetData> series;
    IndicatorScale scale;
    int topMargin = 0;
    int bottomMargin = 0;
    QSize size;
    bool cross = false;
    bool leftMargin = false;
    QColor colors[4];  // rise, fall, rise fill, fall fill
};

StockKLineTargetPannal::StockKLineTargetPannal(QWidget* parent) : QWidget(parent)
{
    MouseFollower::follow(*this, mousePos);
    setMouseTracking(true);
    loadPen();
}

StockKLineTargetPannal::~StockKLineTargetPannal() = default;

void StockKLineTargetPannal::loadPen()
{
    zeroPen = ChartPaint::zeroPen();
    fallPen = QPen(ChartPaint::codedGreen(), 1);
    risePen = QPen(ChartPaint::codedRed(), 1);
    gridPen = ChartPaint::gridPen();
    crossPen = ChartPaint::crossPen();
    labelPen = ChartPaint::labelPen();
    labelBrush = ChartPaint::labelBrush();
    fallBrush = QBrush(ChartPaint::codedGreen(), Qt::SolidPattern);
    riseBrush = QBrush(ChartPaint::codedRed(), Qt::SolidPattern);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    textPen = ChartPaint::textPen();
}

void StockKLineTargetPannal::getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg)
{
    arge = arg;
    repaintChanged();
}

void StockKLineTargetPannal::setTargetData(const QList<MapTargetData>& list)
{
    targetList = list;
    repaintChanged();
}

void StockKLineTargetPannal::repaintChanged()
{
    using namespace NewestBarRepaint;
    const auto newest = newestOf(arge);
    const QColor colors[4] = {risePen.color(), fallPen.color(), riseBrush.color(), fallBrush.color()};
    // The cross-hair and its value box follow the cursor wherever it is.
    if (!painted || !newest || arge.curX != -1 || painted->size != size() || painted->cross != iscross ||
        painted->leftMargin != leftMarginEnable || !std::equal(colors, colors + 4, painted->colors) ||
        !sameWindow(painted->window, arge)) {
        update();
        return;
    }
    const QDateTime& at = newest->first;
    const Change c = compareSeries(painted->series, targetList, at);
    if (c == Change::None) return;
    IndicatorScale now;
    int top = topMargin;
    int bottom = bottomMargin;
    now.compute(targetList, [](const MapTargetData&) { return true; }, height(), top, bottom);
    const IndicatorScale& was = painted->scale;
    if (c == Change::Other || now.maxValue != was.maxValue || now.minValue != was.minValue ||
        now.unitValue != was.unitValue || now.topValue != was.topValue || now.unitGrade != was.unitGrade ||
        top != painted->topMargin || bottom != painted->bottomMargin) {
        update();
        return;
    }
    Columns columns;
    addSeriesColumns(columns, painted->series, targetList, arge.timeX, at, newest->second,
                     KLineGrade::attr(arge.grade).barWidth);
    update(columns.rect(height()));
}

void StockKLineTargetPannal::setCross(bool cross)
{
    iscross = cross;
    update();
}

void StockKLineTargetPannal::setRedIsUp(bool up)
{
    risePen = QPen(ChartPaint::riseColor(up), 1);
    fallPen = QPen(ChartPaint::fallColor(up), 1);
    fallBrush = QBrush(ChartPaint::fallFillColor(up), Qt::SolidPattern);
    riseBrush = QBrush(ChartPaint::riseFillColor(up), Qt::SolidPattern);
}

void StockKLineTargetPannal::clearUI()
{
    targetList.clear();
    update();
}

double StockKLineTargetPannal::yOf(double v) const
{
    if (unitValue == 0) return height() - bottomMargin; // a 0-to-0 range: everything on the base line
    return ChartMath::clampCoord((topValue - v) / unitValue);
}

void StockKLineTargetPannal::findMaxOrMin()
{
    IndicatorScale s;
    s.compute(targetList, [](const MapTargetData&) { return true; }, height(), topMargin, bottomMargin);
    maxValue = s.maxValue;
    minValue = s.minValue;
    unitValue = s.unitValue;
    topValue = s.topValue;
    unitGrade = s.unitGrade;
    // Counts (volumes and their averages) are written whole until a unit shortens them
    // ("4801", not "4801.00"), as the time-share's volume axes write them.
    int widest = -1;
    for (const MapTargetData& d : targetList) widest = std::max(widest, d.getFomart());
    decimals = unitGrade == 0 && widest == 0 ? 0 : 2;
}

void StockKLineTargetPannal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPaint::drawStyledBackground(p, this);
    findMaxOrMin();
    p.save();
    drawGrid(p);
    p.restore();
    p.save();
    drawTarget(p);
    p.restore();
    if (arge.curX != -1) {
        p.save();
        drawCross(p);
        p.restore();
    } else if (!targetList.isEmpty()) {
        // Without a cursor the legend reads the newest bar in view (none before the window
        // has bars), never the last one hovered.
        emit sendTargetTooltip(ChartPaint::seriesTooltip(
            targetList, arge.timeX.empty() ? QDateTime() : arge.timeX.rbegin()->first,
            [this](double v) { return legendValue(v); }));
    }

    if (!painted) painted = std::make_unique<Painted>();
    painted->window = arge;
    painted->series = targetList;
    painted->scale.maxValue = maxValue;
    painted->scale.minValue = minValue;
    painted->scale.unitValue = unitValue;
    painted->scale.topValue = topValue;
    painted->scale.unitGrade = unitGrade;
    painted->topMargin = topMargin;
    painted->bottomMargin = bottomMargin;
    painted->size = size();
    painted->cross = iscross;
    painted->leftMargin = leftMarginEnable;
    painted->colors[0] = risePen.color();
    painted->colors[1] = fallPen.color();
    painted->colors[2] = riseBrush.color();
    painted->colors[3] = fallBrush.color();
}

QString StockKLineTargetPannal::legendValue(double v) const
{
    // The legend stands apart from the axis, so a value written in a unit names it.
    return Utility::getRMBDispaly(v, unitGrade, decimals) + Utility::unitName(unitGrade);
}

void StockKLineTargetPannal::drawGrid(QPainter& p)
{
    p.setFont(font);
    p.setPen(textPen);
    const int fh = QFontMetrics(font).height();
    const int W = width();
    const int H = height();
    const int right = W - kAxisWidth;
    ChartPaint::RectBatch lines(p);
    double v = minValue;
    double y = H - bottomMargin;
    bool lowest = true;
    while (y - fh / 2 >= 0) {
        QString t = Utility::getRMBDispaly(v, unitGrade, decimals);
        int top = px(y - kLabelAbove);
        if (y - kLabelAbove + kLabelHeight > H) top = H - kLabelHeight;
        p.drawText(QRect(right, top, kAxisWidth, kLabelHeight), Qt::AlignCenter, t);
        if (lowest && unitGrade != 0) t = Utility::unitName(unitGrade);
        lowest = false;
        int lineLeft = 0;
        if (leftMarginEnable) {
            p.drawText(QRect(0, top, kAxisWidth, kLabelHeight), Qt::AlignCenter, t);
            lineLeft = kAxisWidth;
        }
        lines.hLine(gridPen.color(), lineLeft, right, px(y));
        y -= kRowPitch;
        if (y < 0) break;
        v += kRowPitch * unitValue;
    }
    ChartPaint::drawVerticalGrid(lines, arge.gridX, gridPen.color(), H);
}

void StockKLineTargetPannal::drawTarget(QPainter& p)
{
    for (const MapTargetData& series : qAsConst(targetList)) {
        switch (series.getType()) {
        case TargetDataRect: drawRect(p, series); break;
        case TargetDataPath: drawPath(p, series); break;
        case TargetDataLine: drawLine(p, series); break;
        default: break;
        }
    }
}

void StockKLineTargetPannal::drawRect(QPainter& p, const MapTargetData& series)
{
    const int w = KLineGrade::attr(arge.grade).barWidth;
    const int H = height();
    ChartPaint::RectBatch bars(p);
    ChartPaint::forEachPlaced(series.getlistData(), arge.timeX, [&](int x, const QDateTime&, const TargetData& d) {
        if (!isValid(d.value)) return;
        const double y = yOf(d.value);
        const int top = px(std::fabs(y));
        const QRect r(QPoint(x - w / 2, top), QPoint(x - w / 2 + w - 1, top + px(std::fabs(H - y)) - 1));
        bars.add(d.colorType != 0 ? fallBrush.color() : riseBrush.color(), r);
    });
}

void StockKLineTargetPannal::drawPath(QPainter& p, const MapTargetData& series)
{
    ChartPaint::strokeSeries(p, series, arge.timeX, [this](double v) { return yOf(v); });
}

void StockKLineTargetPannal::drawLine(QPainter& p, const MapTargetData& series)
{
    ChartPaint::drawZeroBars(p, series, arge.timeX, [this](double v) { return yOf(v); }, risePen.color(),
                             fallPen.color(), zeroPen, width() - kAxisWidth);
}

void StockKLineTargetPannal::drawCross(QPainter& p)
{
    if (targetList.isEmpty()) return;
    p.setFont(font);
    p.setPen(crossPen);
    p.setBrush(labelBrush);
    const int right = width() - kAxisWidth;
    const int H = height();
    if (iscross) p.drawLine(arge.curX, 0, arge.curX, H);
    if (!arge.keyStep) {
        const int y = mousePos.y();
        if (y > 0 && y < H) {
            if (iscross) p.drawLine(0, y, right, y);
            ChartPaint::drawValueLabel(p, QRect(right, y - kLabelAbove, kAxisWidth - 1, kLabelHeight), labelPen,
                                       labelBrush, textPen,
                                       Utility::getRMBDispaly(topValue - y * unitValue, unitGrade, decimals));
        }
    }
    emit sendTargetTooltip(
        ChartPaint::seriesTooltip(targetList, arge.curTime, [this](double v) { return legendValue(v); }));
}
