#include <KLineViewKit/StockKLineTargetPannal.h>

#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/Utility.h>

#include "ChartMath.h"
#include "ChartPaint.h"
#include "IndicatorScale.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

using ChartMath::isValid;
using ChartMath::px;

StockKLineTargetPannal::StockKLineTargetPannal(QWidget* parent) : QWidget(parent)
{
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
    update();
}

void StockKLineTargetPannal::setTargetData(const QList<MapTargetData>& list)
{
    targetList = list;
    update();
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
    decimals = 2;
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
    }
}

void StockKLineTargetPannal::drawGrid(QPainter& p)
{
    p.setFont(font);
    const int fh = QFontMetrics(font).height();
    const int W = width();
    const int H = height();
    double v = minValue;
    double y = H - bottomMargin;
    bool lowest = true;
    while (y - fh / 2 >= 0) {
        QString t = Utility::getRMBDispaly(v, unitGrade, decimals);
        int top = px(y - 9);
        if (y - 9 + 18 > H) top = H - 18;
        p.setPen(textPen);
        p.drawText(QRect(QPoint(W - 60, top), QPoint(W - 1, top + 17)), Qt::AlignCenter, t);
        if (lowest && unitGrade != 0) t = Utility::unitName(unitGrade);
        lowest = false;
        int lineLeft = 0;
        if (leftMarginEnable) {
            p.drawText(QRect(0, top, 60, 18), Qt::AlignCenter, t);
            lineLeft = 60;
        }
        p.setPen(gridPen);
        p.drawLine(lineLeft, px(y), W - 60, px(y));
        y -= 27;
        if (y < 0) break;
        v += 27 * unitValue;
    }
    ChartPaint::drawVerticalGrid(p, arge.gridX, gridPen, H);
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
    const auto& values = series.getlistData();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto xi = arge.timeX.find(it.key());
        if (xi == arge.timeX.end() || !isValid(it.value().value)) continue;
        const int x = xi->second;
        const double y = yOf(it.value().value);
        const int top = px(std::fabs(y));
        const QRect r(QPoint(x - w / 2, top), QPoint(x - w / 2 + w - 1, top + px(std::fabs(H - y)) - 1));
        p.fillRect(r, it.value().colorType != 0 ? fallBrush : riseBrush);
    }
}

void StockKLineTargetPannal::drawPath(QPainter& p, const MapTargetData& series)
{
    ChartPaint::strokeSeries(p, series, arge.timeX, [this](double v) { return yOf(v); });
}

void StockKLineTargetPannal::drawLine(QPainter& p, const MapTargetData& series)
{
    ChartPaint::drawZeroBars(p, series, arge.timeX, [this](double v) { return yOf(v); }, risePen, fallPen, zeroPen,
                             width() - 60);
}

void StockKLineTargetPannal::drawCross(QPainter& p)
{
    if (targetList.isEmpty()) return;
    p.setFont(font);
    p.setPen(crossPen);
    p.setBrush(labelBrush);
    const int W = width();
    const int H = height();
    if (iscross) p.drawLine(arge.curX, 0, arge.curX, H);
    if (!arge.keyStep) {
        const int y = mapFromGlobal(QCursor::pos()).y();
        if (y > 0 && y < H) {
            if (iscross) p.drawLine(0, y, W - 60, y);
            ChartPaint::drawValueLabel(p, QRect(QPoint(W - 60, y - 9), QPoint(W - 2, y + 8)), labelPen, labelBrush,
                                       textPen, Utility::getRMBDispaly(topValue - y * unitValue, unitGrade, decimals));
        }
    }
    emit sendTargetTooltip(ChartPaint::seriesTooltip(targetList, arge.curTime, [this](double v) {
        return Utility::getRMBDispaly(v, unitGrade, decimals);
    }));
}
