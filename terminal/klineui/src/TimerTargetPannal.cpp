#include <KLineViewKit/TimerTargetPannal.h>

#include <KLineViewKit/Utility.h>

#include "ChartLayout.h"
#include "ChartMath.h"
#include "ChartPaint.h"
#include "MouseFollower.h"
#include "IndicatorScale.h"

#include <QFontMetrics>

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using ChartMath::isValid;
using ChartMath::px;
using namespace ChartLayout;

// The still image and what it was drawn from.
struct TimerTargetPannal::StillLayer {
    ChartPaint::StillImage image;
    std::vector<double> scale;
    std::map<QDateTime, int> timeX;
    std::vector<int> gridX;
    // Whether the axis was given since the image was drawn; a cross-hair move gives it again.
    bool axisMayDiffer = true;
    // The series drawn, shared with whoever gave them.
    QList<MapTargetData> drawn;
};

TimerTargetPannal::TimerTargetPannal(QWidget* parent) : QWidget(parent), still(std::make_unique<StillLayer>())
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
    still->axisMayDiffer = true;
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
    still->axisMayDiffer = true;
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
    // The grid's labels stand every row pitch up from the bottom: the highest one reads no less
    // than the highest value, so no stick rises past the axis's top figure.
    const int fh = QFontMetrics(font).height();
    int rows = 0;
    for (int y = height() - subBottomMargin - kRowPitch; y - fh / 2 >= 0; y -= kRowPitch) ++rows;
    if (rows > 0 && subMax > subMin + rows * kRowPitch * subUnit) {
        subUnit = (subMax - subMin) / (rows * kRowPitch);
        subTop = subMin + (height() - subBottomMargin) * subUnit;
        subGrade = Utility::getRMBGrade(subTop);
    }
    // Whole counts written whole ("4801", not "4801.00"); a shortened figure keeps two decimals.
    int widest = -1;
    for (const MapTargetData& d : targetList)
        if (!d.isMain) widest = std::max(widest, d.getFomart());
    subDecimals = subGrade == 0 && widest == 0 ? 0 : decimals;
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

void TimerTargetPannal::changeEvent(QEvent* event)
{
    // A new style may paint another background.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) still->image.invalidate(*this);
    QWidget::changeEvent(event);
}

void TimerTargetPannal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    still->image.invalidate(*this);
}

void TimerTargetPannal::paintEvent(QPaintEvent*)
{
    findMaxOrMin();
    findMaxOrMin_main();
    refreshStill();
    QPainter p(this);
    still->image.paintTo(p);
    if (ispaintCross && arg.curX != -1) {
        p.save();
        drawCross(p);
        p.restore();
    }
}

void TimerTargetPannal::refreshStill()
{
    if (width() <= 0 || height() <= 0) return;
    StillLayer& s = *still;
    const std::vector<double> scale{subTop,  subUnit, subMax,  subMin,          double(subGrade), mainTop,
                                    mainUnit, mainMax, mainMin, double(mainGrade), double(decimals), double(hasMain()),
                                    double(subDecimals)};
    bool whole = s.image.needsWhole(*this) || s.scale.size() != scale.size() ||
                 !std::equal(scale.begin(), scale.end(), s.scale.begin(), ChartMath::sameValue) ||
                 (s.axisMayDiffer && (s.timeX != arg.timeX || s.gridX != arg.gridX));
    s.axisMayDiffer = false;
    int from = 0;
    if (!whole) {
        from = firstChangedColumn();
        if (from >= width()) {
            s.drawn = targetList;
            return;
        }
        whole = from < 0;
    }
    if (whole) {
        from = 0;
        s.image.redrawWhole();
        s.scale = scale;
        s.timeX = arg.timeX;
        s.gridX = arg.gridX;
    }
    s.drawn = targetList;
    QPainter p;
    const QRect area = s.image.begin(p, *this, from);
    p.save();
    drawGrid(p, area);
    p.restore();
    p.save();
    drawTarget(p, area);
    p.restore();
    s.image.end(p, *this);
}

int TimerTargetPannal::firstChangedColumn() const
{
    const QList<MapTargetData>& drawn = still->drawn;
    if (drawn.size() != targetList.size()) return -1;
    int from = width();
    for (int i = 0; i < drawn.size(); ++i) {
        const MapTargetData& a = drawn.at(i);
        const MapTargetData& b = targetList.at(i);
        if (a.getType() != b.getType() || a.isMain != b.isMain || a.getColor() != b.getColor()) return -1;
        const TargetSeries& was = a.getlistData();
        const TargetSeries& now = b.getlistData();
        auto x = was.begin();
        auto y = now.begin();
        int n = 0;
        while (x != was.end() && y != now.end() && x.key() == y.key() && ChartMath::sameValue(x->value, y->value) &&
               x->colorType == y->colorType) {
            ++x;
            ++y;
            ++n;
        }
        if (x == was.end() && y == now.end()) continue;
        // A line reaches back to the point before the first change.
        if (n <= 1) return -1;
        for (auto t = arg.timeX.lower_bound((was.begin() + (n - 1)).key()); t != arg.timeX.end(); ++t)
            from = qMin(from, t->second - 2);
    }
    return qMax(0, from);
}

void TimerTargetPannal::drawGrid(QPainter& p, const QRect& area)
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
        QString leftText = Utility::getRMBDispaly(vs, subGrade, subDecimals);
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
        // A label's text may run a little past its box.
        if (area.left() < 2 * kAxisTextWidth)
            p.drawText(QRect(0, top, kAxisTextWidth, kLabelHeight), Qt::AlignRight | Qt::AlignVCenter, leftText);
        y -= kRowPitch;
        if (y < 0) break;
        vs += kRowPitch * subUnit;
        vm += kRowPitch * mainUnit;
    }
    ChartPaint::drawVerticalGrid(lines, arg.gridX, gridPen.color(), H);
}

void TimerTargetPannal::drawTarget(QPainter& p, const QRect& area)
{
    for (const MapTargetData& series : qAsConst(targetList)) {
        if (series.isMain) {
            if (series.getType() == TargetDataPath) drawPathMain(p, series);
            continue;
        }
        switch (series.getType()) {
        case TargetDataRect: drawRect(p, series, area); break;
        case TargetDataPath: drawPath(p, series); break;
        case TargetDataLine: drawLine(p, series); break;
        default: break;
        }
    }
}

void TimerTargetPannal::drawRect(QPainter& p, const MapTargetData& series, const QRect& area)
{
    const int H = height();
    ChartPaint::RectBatch sticks(p);
    ChartPaint::forEachPlaced(series.getlistData(), arg.timeX, [&](int x, const QDateTime&, const TargetData& d) {
        if (x < area.left() || !isValid(d.value)) return;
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
    const QString leftText = Utility::getRMBDispaly(subTop - y * subUnit, subGrade, subDecimals);
    const QString rightText =
        hasMain() ? Utility::getRMBDispaly(mainTop - y * mainUnit, mainGrade, decimals) : leftText;
    p.setPen(textPen);
    p.drawText(left, Qt::AlignCenter, leftText);
    p.drawText(right, Qt::AlignCenter, rightText);
}
