#include <KLineViewKit/TimerTargetPannal.h>

#include <KLineViewKit/Utility.h>

#include "ChartLayout.h"
#include "ChartMath.h"
#include "ChartPaint.h"
#include "MouseFollower.h"
#include "IndicatorScale.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using ChartMath::isValid;
using ChartMath::px;
using namespace ChartLayout;

TimerTargetPannal::TimerTargetPannal(QWidget* parent) : QWidget(parent)
{
    MouseFollower::follow(*this, mousePos);
    setMouseTracking(true);
    loadPen();
}

TimerTargetPannal::~TimerTargetPannal() = default;

void TimerTargetPannal::loadPen()
{
    neutralPen = QPen(ChartPaint::neutralStickColor(), 1);
    zeroPen = ChartPaint::zeroPen();
    greenPen = QPen(ChartPaint::codedGreen(), 1);
    redPen = QPen(ChartPaint::codedRed(), 1);
    gridPen = ChartPaint::gridPen();
    crossPen = ChartPaint::crossPen();
    labelPen = ChartPaint::labelPen();
    labelBrush = ChartPaint::labelBrush();
    font.setFixedPitch(true);
    font.setPixelSize(11);
    textPen = QPen(ChartPaint::subAxisTextColor(), 1);
}

void TimerTargetPannal::getThreadDrawCompalteArge(const TimerThumbArg& a)
{
    arg = a;
    update();
}

void TimerTargetPannal::setTargetData(const QList<MapTargetData>& list)
{
    targetList = list;
    update();
}

void TimerTargetPannal::setData(const TimerThumbArg& a, const QList<MapTargetData>& list)
{
    arg = a;
    setTargetData(list);
}

void TimerTargetPannal::clearUI()
{
    targetList.clear();
    update();
}

void TimerTargetPannal::setPaintCross(bool paint)
{
    ispaintCross = paint;
    update();
}

bool TimerTargetPannal::hasMain() const
{
    for (const MapTargetData& s : targetList)
        if (s.isMain) return true;
    return false;
}

void TimerTargetPannal::findMaxOrMin()
{
    IndicatorScale s;
    s.compute(targetList, [](const MapTargetData& d) { return !d.isMain; }, height(), subTopMargin, subBottomMargin);
    subMax = s.maxValue;
    subMin = s.minValue;
    subUnit = s.unitValue;
    subTop = s.topValue;
    subGrade = s.unitGrade;
    decimals = 2;
}

void TimerTargetPannal::findMaxOrMin_main()
{
    // The main axis gets the same divisor guard as the sub axis.
    IndicatorScale s;
    s.compute(targetList, [](const MapTargetData& d) { return d.isMain; }, height(), mainTopMargin, mainBottomMargin);
    mainMax = s.maxValue;
    mainMin = s.minValue;
    mainUnit = s.unitValue;
    mainTop = s.topValue;
    mainGrade = s.unitGrade;
    decimals = 2;
}

double TimerTargetPannal::subY(double v) const
{
    if (subUnit == 0) return height() - subBottomMargin;
    return ChartMath::clampCoord((subTop - v) / subUnit);
}

double TimerTargetPannal::mainY(double v) const
{
    if (mainUnit == 0) return height() - mainBottomMargin;
    return ChartMath::clampCoord((mainTop - v) / mainUnit);
}

void TimerTargetPannal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPaint::drawStyledBackground(p, this);
    findMaxOrMin();
    findMaxOrMin_main();
    p.save();
    drawGrid(p);
    p.restore();
    p.save();
    drawTarget(p);
    p.restore();
    if (ispaintCross && arg.curX != -1) {
        p.save();
        drawCross(p);
        p.restore();
    }
}

void TimerTargetPannal::drawGrid(QPainter& p)
{
    if (targetList.isEmpty()) return;
    p.setFont(font);
    const int fh = QFontMetrics(font).height();
    const int W = width();
    const int H = height();
    const bool withMain = hasMain();
    const int right = W - kAxisWidth;
    ChartPaint::RectBatch lines(p);
    double vs = subMin;
    double vm = mainMin;
    double y = H - subBottomMargin;
    bool lowest = true;
    p.setPen(textPen);
    while (y - fh / 2 >= 0) {
        QString leftText = Utility::getRMBDispaly(vs, subGrade, decimals);
        QString rightText = withMain ? Utility::getRMBDispaly(vm, mainGrade, decimals) : leftText;
        if (lowest) {
            leftText = Utility::unitName(subGrade);
            rightText = withMain ? Utility::unitName(mainGrade) : leftText;
            lowest = false;
        }
        lines.hLine(gridPen.color(), kAxisWidth, right, px(y));
        int top = px(y - kLabelAbove);
        if (y - kLabelAbove + kLabelHeight > H) top = H - kLabelHeight;
        p.drawText(QRect(W - kAxisTextWidth, top, kAxisTextWidth, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   rightText);
        p.drawText(QRect(0, top, kAxisTextWidth, kLabelHeight), Qt::AlignRight | Qt::AlignVCenter, leftText);
        y -= kRowPitch;
        if (y < 0) break;
        vs += kRowPitch * subUnit;
        vm += kRowPitch * mainUnit;
    }
    ChartPaint::drawVerticalGrid(lines, arg.gridX, gridPen.color(), H);
}

void TimerTargetPannal::drawTarget(QPainter& p)
{
    for (const MapTargetData& series : qAsConst(targetList)) {
        if (series.isMain) {
            if (series.getType() == TargetDataPath) drawPathMain(p, series);
            continue;
        }
        switch (series.getType()) {
        case TargetDataRect: drawRect(p, series); break;
        case TargetDataPath: drawPath(p, series); break;
        case TargetDataLine: drawLine(p, series); break;
        default: break;
        }
    }
}

void TimerTargetPannal::drawRect(QPainter& p, const MapTargetData& series)
{
    const int H = height();
    ChartPaint::RectBatch sticks(p);
    ChartPaint::forEachPlaced(series.getlistData(), arg.timeX, [&](int x, const QDateTime&, const TargetData& d) {
        if (!isValid(d.value)) return;
        const int y = px(std::round(subY(d.value)));
        if (y == H) return;
        const int c = d.colorType;
        sticks.vLine(c == 1 ? redPen.color() : c == 2 ? greenPen.color() : neutralPen.color(), x, y, H);
    });
}

void TimerTargetPannal::drawPath(QPainter& p, const MapTargetData& series)
{
    ChartPaint::strokeSeries(p, series, arg.timeX, [this](double v) { return subY(v); });
}

void TimerTargetPannal::drawPathMain(QPainter& p, const MapTargetData& series)
{
    ChartPaint::strokeSeries(p, series, arg.timeX, [this](double v) { return mainY(v); });
}

void TimerTargetPannal::drawLine(QPainter& p, const MapTargetData& series)
{
    ChartPaint::drawZeroBars(p, series, arg.timeX, [this](double v) { return subY(v); }, redPen.color(),
                             greenPen.color(), zeroPen, width() - kAxisWidth);
}

void TimerTargetPannal::drawCross(QPainter& p)
{
    if (targetList.isEmpty()) return;
    const int W = width();
    const int H = height();
    p.setFont(font);
    p.setPen(crossPen);
    p.setBrush(labelBrush);
    p.drawLine(arg.curX, 0, arg.curX, H);
    if (arg.keyStep != 0) return;
    const int y = mousePos.y();
    if (y <= 0 || y >= H) return;
    p.drawLine(kAxisWidth, y, W - kAxisWidth, y);
    const QRect right(W - kAxisWidth, y - kLabelAbove, kAxisWidth - 1, kLabelHeight);
    const QRect left(1, y - kLabelAbove, kAxisWidth - 1, kLabelHeight);
    p.setPen(labelPen);
    p.drawRect(right);
    p.drawRect(left);
    const QString leftText = Utility::getRMBDispaly(subTop - y * subUnit, subGrade, decimals);
    const QString rightText =
        hasMain() ? Utility::getRMBDispaly(mainTop - y * mainUnit, mainGrade, decimals) : leftText;
    p.setPen(textPen);
    p.drawText(left, Qt::AlignCenter, leftText);
    p.drawText(right, Qt::AlignCenter, rightText);
}
