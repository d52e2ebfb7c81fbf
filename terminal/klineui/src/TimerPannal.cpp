#include <KLineViewKit/TimerPannal.h>

#include "ChartMath.h"
#include "ChartPaint.h"

#include <SharedGlobals/LTranslater.h>

#include <QCursor>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using ChartMath::isValid;
using ChartMath::px;

TimerPannal::TimerPannal(QWidget* parent) : QWidget(parent)
{
    loadPen();
    setMouseTracking(true);
}

TimerPannal::~TimerPannal() = default;

void TimerPannal::loadPen()
{
    watermarkPen = QPen(QColor(160, 160, 160, 100), 1);
    watermarkFont.setFixedPitch(true);
    watermarkFont.setPixelSize(12);
    costPen = QPen(QColor(250, 157, 0, 101), 1);
    costPen.setDashPattern({2, 2});
    downPen = QPen(ChartPaint::fallColor(true), 1);
    upPen = QPen(ChartPaint::riseColor(true), 1);
    gridPen = ChartPaint::gridPen();
    borderPen = ChartPaint::tooltipBorderPen();
    crossPen = ChartPaint::crossPen();
    markPen = QPen(Qt::black, 1);
    markPen.setDashPattern({2, 2});
    boxPen = ChartPaint::labelPen();
    boxBrush = ChartPaint::labelBrush();
    tooltipBrush = ChartPaint::tooltipBrush();
    positionBrush = QBrush(QColor(54, 62, 68, 100), Qt::SolidPattern);
    smallFont.setFixedPitch(true);
    smallFont.setPixelSize(11);
    textPen = ChartPaint::textPen();
    smallFontHeight = QFontMetrics(smallFont).height();
}

void TimerPannal::setData(const TimerThumbArg& a, const SeriesMap& series)
{
    arg = a;
    setTarget(series);
}

void TimerPannal::setTarget(const SeriesMap& series)
{
    seriesMap = series;
    findMaxOrMin();
    update();
}

void TimerPannal::setTimerThumbArg(const TimerThumbArg& a)
{
    arg = a;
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
    // Neighbouring grid lines (27 px apart) differ by at least one unit of the last decimal;
    // this also gives a flat series a usable scale.
    const double unit = 1.0 / std::pow(10.0, decimals);
    if (!(unit <= pricePerPixel * 27)) {
        pricePerPixel = unit / 27;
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
    findMaxOrMin();
    update();
}

void TimerPannal::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ChartPaint::drawStyledBackground(p, this);

    const int H = height();
    ChartPaint::drawWatermark(p, watermarkFont, watermarkPen, watermarkText, width(), H,
                              Qt::AlignHCenter | Qt::AlignTop);

    if (!arg.timeX.empty() && !seriesMap.isEmpty() && hasPoints()) {
        p.save();
        drawGrid(p);
        p.restore();
        p.save();
        drawTimer(p);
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
    } else {
        topPrice = midPrice * 1.1;
        pricePerPixel = (topPrice - midPrice) / ChartMath::safeDivisor(H * 0.5);
        p.save();
        drawGrid(p);
        p.restore();
    }
}

void TimerPannal::drawGrid(QPainter& p)
{
    const int W = width();
    const int H = height();
    const int sfh = smallFontHeight;
    p.setPen(gridPen);
    for (int x : arg.gridX) p.drawLine(x, 0, x, H);
    p.drawLine(W - 60, 0, W - 60, H);
    p.setFont(smallFont);

    const auto pricePen = [&](double pct) -> const QPen& {
        if (centerPrice == 0 || pct == 0) return textPen;
        return pct > 0 ? upPen : downPen;
    };

    // Middle line.
    {
        const double y = H * 0.5;
        double pct = (midPrice == 0 || centerPrice == 0) ? 0 : (midPrice - centerPrice) / centerPrice;
        if (std::fabs(pct * 10000) < 1.0) pct = 0;
        const int y0 = px(y - sfh * 0.5);
        p.setPen(pricePen(pct));
        p.drawText(QRect(QPoint(0, y0), QPoint(49, y0 + sfh - 1)), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(midPrice, 'f', decimals));
        p.drawText(QRect(QPoint(W - 50, y0), QPoint(W - 1, y0 + sfh - 1)), Qt::AlignLeft | Qt::AlignVCenter,
                   doubleToPercentage(pct, centerPrice, 2));
        p.setPen(gridPen);
        p.drawLine(60, px(y), W - 60, px(y));
    }

    for (int k = 1;; ++k) {
        const int yU = px(H * 0.5 - 27 * k);
        if (yU <= 0) break;
        const int yL = px(H * 0.5 + 27 * k);
        for (int pass = 0; pass < 2; ++pass) {
            const bool upper = pass == 0;
            const int y = upper ? yU : yL;
            double price = topPrice - pricePerPixel * y;
            double pct = 0;
            if (price <= 0 || !isValid(price)) {
                price = 0;
            } else if (centerPrice != 0) {
                pct = (price - centerPrice) / centerPrice;
            }
            const QPen& pen = centerPrice == 0 ? textPen : (price - centerPrice > 0 ? upPen : downPen);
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
            p.setPen(pen);
            p.drawText(QRect(QPoint(0, top), QPoint(49, top + sfh - 1)), priceFlags,
                       QString::number(price, 'f', decimals));
            p.drawText(QRect(QPoint(W - 50, top), QPoint(W - 1, top + sfh - 1)), pctFlags,
                       doubleToPercentage(pct, centerPrice, 2));
            p.setPen(gridPen);
            p.drawLine(60, y, W - 60, y);
        }
    }
}

void TimerPannal::drawTimer(QPainter& p)
{
    const int W = width();
    const int H = height();
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        const TimerDataKey& key = it.key();
        const QMap<QDateTime, TimerData>& points = it.value();
        if (points.isEmpty()) continue;
        QPainterPath line;
        QPainterPath area;
        bool started = false;
        if (!arg.gridX.empty() && isValid(points.first().price)) {
            const QPointF start(arg.gridX.front(), yOf(points.first().price));
            line.moveTo(start);
            area.moveTo(start);
            started = true;
        }
        bool drawn = false;
        double lastX = 0;
        double lastY = 0;
        for (auto pt = points.cbegin(); pt != points.cend(); ++pt) {
            const auto xi = arg.timeX.find(pt.key());
            if (xi == arg.timeX.end() || !isValid(pt->price)) continue;
            const QPointF q(xi->second, yOf(pt->price));
            if (!started) {
                line.moveTo(q);
                area.moveTo(q);
                started = true;
            } else {
                line.lineTo(q);
                area.lineTo(q);
            }
            drawn = true;
            lastX = q.x();
            lastY = q.y();
        }
        const TimerData& lastPoint = points.last();
        if (!drawn) lastY = isValid(lastPoint.price) ? yOf(lastPoint.price) : H * 0.5;

        if (key.isMain && points.size() >= 2 && !area.isEmpty()) {
            const double firstX = arg.gridX.empty() ? 0 : arg.gridX.front();
            area.lineTo(lastX, H);
            area.lineTo(firstX, H);
            area.closeSubpath();
            QLinearGradient g(0, 0, 0, H * 1.1);
            g.setColorAt(0, QColor(27, 45, 71, 254));
            g.setColorAt(1, QColor(29, 41, 54, 0));
            fillBrush = QBrush(g);
            p.fillPath(area, fillBrush);
        }

        p.setPen(QPen(key.color, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);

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
            p.drawLine(60, y, W - 60, y);
            p.setPen(QPen(key.color, 1));
            p.setBrush(boxBrush);
            const QRect left(QPoint(0, y - 9), QPoint(54, y + 8));
            const QRect right(QPoint(W - 57, y - 9), QPoint(W - 2, y + 8));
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
    const QRect left(QPoint(0, yi - 9), QPoint(58, yi + 8));
    const QRect right(QPoint(W - 60, yi - 9), QPoint(W - 2, yi + 8));
    p.setPen(boxPen);
    p.setBrush(boxBrush);
    p.drawRect(left);
    p.drawRect(right);
    p.setPen(textPen);
    p.drawText(left, Qt::AlignCenter, QString::number(price, 'f', decimals));
    p.drawText(right, Qt::AlignCenter, doubleToPercentage(percentOf(price), centerPrice, 2));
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
        const int y = mapFromGlobal(QCursor::pos()).y();
        if (y > 0 && y < H) {
            p.setPen(crossPen);
            p.drawLine(60, y, W - 60, y);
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
                p.drawLine(60, px(y), W - 60, px(y));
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
        const int bx = arg.curX < 176 ? width() - 176 : 60;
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
        p.drawLine(60, y, W - 60, y);
        const QRect left(QPoint(0, y - 9), QPoint(58, y + 8));
        const QRect right(QPoint(W - 60, y - 9), QPoint(W - 2, y + 8));
        p.drawRect(left);
        p.drawRect(right);
        p.setPen(textPen);
        p.drawText(left, Qt::AlignCenter, QString::number(costPrice, 'f', decimals));
        p.drawText(right, Qt::AlignCenter, doubleToPercentage(percentOf(costPrice), centerPrice, 2));
    }

    if (quantity <= 0) return;
    p.setPen(borderPen);
    p.setBrush(positionBrush);
    p.drawRect(QRect(QPoint(W - 176, H - 130), QPoint(W - 61, H - 3)));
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
        {376, num(costPrice), &textPen},
        {395, num(last), &profitPen},
        {396, num(value), &profitPen},
        {397, num(profit), &profitPen},
        {398, doubleToPercentage(ratio, centerPrice, decimals), &profitPen},
    };
    for (int k = 0; k < 7; ++k) {
        const QRect r(QPoint(W - 174, H - 130 + 18 * k), QPoint(W - 61, H - 113 + 18 * k));
        p.setPen(textPen);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, LTranslater::getTranstext(rows[k].text) + QStringLiteral(":"));
        p.setPen(*rows[k].pen);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, rows[k].value);
    }
}
