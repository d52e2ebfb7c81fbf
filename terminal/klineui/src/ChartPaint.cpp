#include "ChartPaint.h"

#include "ChartLayout.h"

#include <QFont>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace ChartPaint {

void RectBatch::add(const QColor& color, const QRect& r)
{
    if (r.isEmpty()) return;
    Bucket* mine = nullptr;
    bool covers = false;
    for (Bucket& b : buckets) {
        if (b.color == color) mine = &b;
        else if (!b.rects.isEmpty() && b.bounds.intersects(r)) covers = true;
    }
    if (covers) flush();
    if (!mine) {
        buckets.push_back(Bucket{color, {}, QRect()});
        mine = &buckets.back();
    }
    mine->rects.append(r);
    mine->bounds = mine->bounds.united(r);
}

void RectBatch::hLine(const QColor& color, int x1, int x2, int y)
{
    add(color, QRect(QPoint(qMin(x1, x2), y), QPoint(qMax(x1, x2), y)));
}

void RectBatch::vLine(const QColor& color, int x, int y1, int y2)
{
    add(color, QRect(QPoint(x, qMin(y1, y2)), QPoint(x, qMax(y1, y2))));
}

void RectBatch::outline(const QColor& color, const QRect& r)
{
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    hLine(color, r.left(), right, r.top());
    if (bottom == r.top()) return;
    hLine(color, r.left(), right, bottom);
    if (bottom - r.top() < 2) return;
    vLine(color, r.left(), r.top() + 1, bottom - 1);
    if (right != r.left()) vLine(color, right, r.top() + 1, bottom - 1);
}

void RectBatch::flush()
{
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    for (Bucket& b : buckets) {
        if (b.rects.isEmpty()) continue;
        painter.setBrush(b.color);
        painter.drawRects(b.rects);
        b.rects.clear();
        b.bounds = QRect();
    }
    painter.setPen(pen);
    painter.setBrush(brush);
}

QPen textPen()
{
    return QPen(QColor(201, 208, 214), 1);
}

QPen gridPen()
{
    return QPen(QColor(38, 43, 46), 1);
}

QPen crossPen()
{
    QPen pen(QColor(87, 107, 131), 1);
    pen.setDashPattern({10, 7, 4, 7});
    return pen;
}

QPen labelPen()
{
    return QPen(QColor(87, 107, 131), 1);
}

QBrush labelBrush()
{
    return QBrush(QColor(41, 46, 51), Qt::SolidPattern);
}

QPen zeroPen()
{
    QPen pen(QColor(192, 192, 192), 1);
    pen.setDashPattern({2, 1});
    return pen;
}

QPen tooltipBorderPen()
{
    return QPen(separatorColor(), 1);
}

QBrush tooltipBrush()
{
    return QBrush(QColor(54, 62, 68, 200), Qt::SolidPattern);
}

QColor codedRed()
{
    return QColor(255, 61, 61);
}

QColor codedGreen()
{
    return QColor(15, 195, 81);
}

QColor riseColor(bool redIsUp)
{
    return redIsUp ? QColor(255, 55, 55) : QColor(QStringLiteral("#0fc351"));
}

QColor fallColor(bool redIsUp)
{
    return riseColor(!redIsUp);
}

QColor riseFillColor(bool redIsUp)
{
    return QColor(redIsUp ? QStringLiteral("#bc3434") : QStringLiteral("#10863d"));
}

QColor fallFillColor(bool redIsUp)
{
    return riseFillColor(!redIsUp);
}

QColor watermarkColor() { return QColor(160, 160, 160, 100); }
QColor separatorColor() { return QColor(19, 22, 24); }
QColor timeBoxColor() { return QColor(84, 96, 107); }
QColor stripTimeTextColor() { return QColor(Qt::white); }
QColor stripCursorPenColor() { return QColor(Qt::white); }
QColor stripCursorFillColor() { return QColor(Qt::red); }
QColor costLineColor() { return QColor(250, 157, 0, 101); }
QColor lastPriceMarkColor() { return QColor(Qt::black); }
QColor positionBoxColor() { return QColor(54, 62, 68, 100); }
QColor areaTopColor() { return QColor(27, 45, 71, 254); }
QColor areaBottomColor() { return QColor(29, 41, 54, 0); }
QColor neutralStickColor() { return QColor(0x49, 0x53, 0x63); }
QColor subAxisTextColor() { return QColor(0x91, 0x9a, 0xa3); }
QColor newsMarkColor() { return QColor(79, 155, 255); }
QColor newsListColor() { return QColor(30, 33, 36); }
QColor newsOutlineColor() { return QColor(60, 69, 77); }
QColor newsHoverColor() { return QColor(37, 58, 84); }
QColor bookTextColor() { return QColor(192, 192, 192); }
QColor bookMarkColor() { return QColor(128, 128, 128); }
QColor bookLineColor() { return QColor(176, 0, 0); }
QColor bookPlainPriceColor() { return QColor(255, 255, 255); }
QColor bookMiddleColor() { return QColor(192, 192, 0); }
QColor popupLineColor() { return QColor(48, 48, 48); }
QColor popupTitleColor() { return QColor(200, 200, 200); }
QColor popupBackgroundColor() { return QColor(0, 0, 0); }

void drawStyledBackground(QPainter& p, QWidget* w)
{
    p.save();
    QStyleOption opt;
    opt.initFrom(w);
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
    p.restore();
}

bool StillImage::needsWhole(const QWidget& w) const
{
    const qreal ratio = w.devicePixelRatioF();
    return whole || image.size() != w.size() * ratio || image.devicePixelRatio() != ratio;
}

QRect StillImage::begin(QPainter& p, QWidget& w, int from)
{
    drawingWhole = needsWhole(w);
    if (drawingWhole) {
        const qreal ratio = w.devicePixelRatioF();
        if (image.size() != w.size() * ratio) image = QImage(w.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        else image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        whole = false;
        from = 0;
    }
    const QRect area(qMax(0, from), 0, w.width() - qMax(0, from), w.height());
    p.begin(&image);
    p.setClipRect(area);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(area, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawStyledBackground(p, &w);
    return area;
}

void StillImage::end(QPainter& p, QWidget& w)
{
    p.end();
    if (!drawingWhole) return;
    drawingWhole = false;
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255) {
                opaque = false;
                break;
            }
    }
    // Every pixel is already 0xffRRGGBB, which is how an image without alpha holds it.
    if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    w.setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void StillImage::invalidate(QWidget& w)
{
    whole = true;
    w.setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void drawWatermark(QPainter& p, QFont& font, const QPen& pen, const QString& text, int width, int height, int flags)
{
    p.save();
    font.setPixelSize(qMax(1, width * 50 / 1362));
    p.setFont(font);
    p.setPen(pen);
    const int h2 = height / 2;
    p.drawText(QRect(QPoint(0, h2), QPoint(width - 1, h2 + h2 - 1)), flags, text);
    p.restore();
}

void drawVerticalGrid(RectBatch& batch, const std::vector<int>& gridX, const QColor& color, int height)
{
    for (int x : gridX) batch.vLine(color, x, 0, height);
}

void drawValueLabel(QPainter& p, const QRect& r, const QPen& boxPen, const QBrush& fill, const QPen& textPen,
                    const QString& text)
{
    p.setPen(boxPen);
    p.setBrush(fill);
    p.drawRect(r);
    p.setPen(textPen);
    p.drawText(r, Qt::AlignCenter, text);
}

void drawQuoteTooltip(QPainter& p, const KLineTooltip& tip, int left, const QPen& borderPen, const QBrush& fill,
                      const QPen& textPen, const QPen& redPen, const QPen& greenPen)
{
    using ChartLayout::kQuoteRowHeight;
    const int n = tip.values.size();
    const int right = left + ChartLayout::kQuoteBoxWidth - 1;
    p.setPen(borderPen);
    p.setBrush(fill);
    p.drawRect(QRect(QPoint(left, 0), QPoint(right, (n + 1) * kQuoteRowHeight - 1)));
    p.setPen(textPen);
    p.drawText(QRect(QPoint(left + 2, 0), QPoint(right, kQuoteRowHeight - 1)), Qt::AlignLeft | Qt::AlignVCenter,
               tip.title);
    for (int i = 0; i < n; ++i) {
        const KLineTooltipValue& v = tip.values.at(i);
        const int top = kQuoteRowHeight * (i + 1);
        const QRect row(QPoint(left + 2, top), QPoint(right, top + kQuoteRowHeight - 1));
        p.setPen(textPen);
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, v.name);
        p.setPen(v.color == 1 ? redPen : v.color == 2 ? greenPen : textPen);
        p.drawText(row, Qt::AlignRight | Qt::AlignVCenter, v.value);
    }
}

TargetDataTooltipArg seriesTooltip(const QList<MapTargetData>& list, const QDateTime& at,
                                   const std::function<QString(double)>& format)
{
    TargetDataTooltipArg tip;
    if (!list.isEmpty()) tip.title = list.last().getDisplyName();
    for (const MapTargetData& series : list) {
        const auto v = series.getlistData().constFind(at);
        if (v == series.getlistData().cend()) continue;
        TargetDataTooltip item;
        item.text = QStringLiteral("%1:%2").arg(series.getTargetDataName(), format(v->value) + series.getValueUnit());
        item.color = series.getColor();
        tip.items.append(item);
    }
    return tip;
}

} // namespace ChartPaint
