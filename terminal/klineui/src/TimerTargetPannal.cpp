#include <KLineViewKit/TimerTargetPannal.h>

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

TimerTargetPannal::TimerTargetPannal(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    loadPen();
}

TimerTargetPannal::~TimerTargetPannal() = default;

void TimerTargetPannal::loadPen()
{
    neutralPen = QPen(QColor(QStringLiteral("#495363")), 1);
    zeroPen = ChartPaint::zeroPen();
    greenPen = QPen(ChartPaint::codedGreen(), 1);
    redPen = QPen(ChartPaint::codedRed(), 1);
    gridPen = ChartPaint::gridPen();
    crossPen = ChartPaint::crossPen();
    labelPen = ChartPaint::labelPen();
    labelBrush = ChartPaint::labelBrush();
    font.setFixedPitch(true);
    font.setPixelSize(11);
    textPen = QPen(QColor(QStringLiteral("#919aa3")), 1);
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
    double vs = subMin;
    double vm = mainMin;
    double y = H - subBottomMargin;
    bool lowest = true;
    while (y - fh / 2 >= 0) {
        QString left = Utility::getRMBDispaly(vs, subGrade, decimals);
        QString right = withMain ? Utility::getRMBDispaly(vm, mainGrade, decimals) : left;
        if (lowest) {
            left = Utility::unitName(subGrade);
            right = withMain ? Utility::unitName(mainGrade) : left;
            lowest = false;
        }
        p.setPen(gridPen);
        p.drawLine(60, px(y), W - 60, px(y));
        int top = px(y - 9);
        if (y - 9 + 18 > H) top = H - 18;
        p.setPen(textPen);
        p.drawText(QRect(QPoint(W - 50, top), QPoint(W - 1, top + 17)), Qt::AlignLeft | Qt::AlignVCenter, right);
        p.drawText(QRect(QPoint(0, top), QPoint(49, top + 17)), Qt::AlignRight | Qt::AlignVCenter, left);
        y -= 27;
        if (y < 0) break;
        vs += 27 * subUnit;
        vm += 27 * mainUnit;
    }
    ChartPaint::drawVerticalGrid(p, arg.gridX, gridPen, H);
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
    const auto& values = series.getlistData();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto xi = arg.timeX.find(it.key());
        if (xi == arg.timeX.end() || !isValid(it.value().value)) continue;
        const int y = px(std::round(subY(it.value().value)));
        if (y == H) continue;
        const int c = it.value().colorType;
        p.setPen(c == 1 ? redPen : c == 2 ? greenPen : neutralPen);
        p.drawLine(xi->second, y, xi->second, H);
    }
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
    ChartPaint::drawZeroBars(p, series, arg.timeX, [this](double v) { return subY(v); }, redPen, greenPen, zeroPen,
                             width() - 60);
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
    const int y = mapFromGlobal(QCursor::pos()).y();
    if (y <= 0 || y >= H) return;
    p.drawLine(60, y, W - 60, y);
    const QRect right(QPoint(W - 60, y - 9), QPoint(W - 2, y + 8));
    const QRect left(QPoint(1, y - 9), QPoint(59, y + 8));
    p.setPen(labelPen);
    p.drawRect(right);
    p.drawRect(left);
    const QString leftText = Utility::getRMBDispaly(subTop - y * subUnit, subGrade, decimals);
    const QString rightText = hasMain() ? Utility::getRMBDispaly(mainTop - y * mainUnit, mainGrade, decimals) : leftText;
    p.setPen(textPen);
    p.drawText(left, Qt::AlignCenter, leftText);
    p.drawText(right, Qt::AlignCenter, rightText);
}
