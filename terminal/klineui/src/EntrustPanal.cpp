#include <KLineViewKit/EntrustPanal.h>

#include "ChartPaint.h"
#include "PagingInput.h"

#include <SharedGlobals/LTranslater.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The first clickable price under a point, or null.
const mapEntrust* areaAt(const QList<mapEntrust>& areas, const QPoint& pos)
{
    for (const mapEntrust& a : areas)
        if (a.rect.contains(pos)) return &a;
    return nullptr;
}

} // namespace

EntrustPanal::EntrustPanal(QWidget* parent) : QWidget(parent), markText(QStringLiteral("◆"))
{
    setMouseTracking(true);
    loadPen();
}

EntrustPanal::~EntrustPanal() = default;

void EntrustPanal::loadPen()
{
    titlePen = QPen(ChartPaint::bookTextColor(), 1);
    numberPen = QPen(ChartPaint::bookTextColor(), 1);
    markPen = QPen(ChartPaint::bookMarkColor(), 1);
    greenPen = QPen(ChartPaint::codedGreen(), 1);
    redPen = QPen(ChartPaint::codedRed(), 1);
    linePen = QPen(ChartPaint::bookLineColor(), 1);
    whitePen = QPen(ChartPaint::bookPlainPriceColor(), 1);
    middlePen = QPen(ChartPaint::bookMiddleColor(), 1);
    for (QFont* f : {&dataFont, &titleFont, &markFont}) f->setFixedPitch(true);
    dataFont.setPixelSize(14);
    titleFont.setPixelSize(14);
    markFont.setPixelSize(6);
    rowHeight = QFontMetrics(dataFont).height() + rowPadding;
    titleHeight = QFontMetrics(titleFont).height() + 4;
    // Measured in the data font although the marker is painted smaller.
    markWidth = QFontMetrics(dataFont).horizontalAdvance(markText) + 2;
    textWidth = (columnWidth - rightMargin - priceWidth - numberWidth - leftMargin - markWidth) / 2;
}

void EntrustPanal::setData(const EntrustDataArg& data, bool resetPosition)
{
    entrustData = data;
    if (resetPosition) firstLevel = 0;
    update();
}

void EntrustPanal::paintEvent(QPaintEvent*)
{
    clickAreas.clear();
    QPainter p(this);
    p.save();
    drawTitle(p);
    p.restore();
    p.save();
    drawData(p);
    p.restore();
}

void EntrustPanal::drawTitle(QPainter& p)
{
    const int W = width();
    const int H = height();
    columnCount = W / columnWidth;
    if (W - columnWidth * (W / columnWidth) > columnWidth / 2) ++columnCount;
    middleY = titleHeight + (H - titleHeight) / 2;
    p.setPen(linePen);
    p.drawLine(0, 0, W, 0);
    p.drawLine(0, titleHeight, W, titleHeight);
    p.drawLine(0, middleY, W, middleY);
    rowsPerHalf = rowHeight > 0 ? qMax(0, ((H - titleHeight) / 2) / rowHeight) : 0;

    p.setFont(titleFont);
    const int bottom = titleHeight - 1;
    const auto cell = [&](int left, int w) { return QRect(QPoint(left, 0), QPoint(left + w - 1, bottom)); };
    for (int c = 1; c <= columnCount; ++c) {
        p.setPen(linePen);
        p.drawLine(columnWidth * c, 0, columnWidth * c, H);
        p.setPen(titlePen);
        const QRect level = cell(columnWidth * (c - 1) + leftMargin, numberWidth);
        p.drawText(level, Qt::AlignLeft | Qt::AlignVCenter, LTranslater::getTranstext(698));
        const QRect price = cell(level.right(), priceWidth);
        p.drawText(price, Qt::AlignRight | Qt::AlignVCenter, LTranslater::getTranstext(389));
        const QRect middle = cell(price.right(), textWidth);
        p.drawText(middle, Qt::AlignRight | Qt::AlignVCenter, LTranslater::getTranstext(390));
        const QRect right = cell(middle.right() + markWidth, textWidth);
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, LTranslater::getTranstext(391));
    }
}

void EntrustPanal::drawData(QPainter& p)
{
    const int L = entrustData.getMaxCount();
    if (L < 1) return;
    if (firstLevel > L - 1) firstLevel = 0;
    if (columnCount <= 0 || rowsPerHalf <= 0) return;
    int i = firstLevel;
    for (int j = 0; j < columnCount && i < L; ++j) {
        p.setFont(dataFont);
        const int x0 = columnWidth * j;
        for (int r = 0; r < rowsPerHalf; ++r) {
            if (i < entrustData.getSellCount())
                drawLevel(p, x0, middleY - rowHeight * (r + 1), i, entrustData.getSellList().at(i), 334);
            if (i < entrustData.getBuyCount())
                drawLevel(p, x0, middleY + rowHeight * r, i, entrustData.getBuyList().at(i), 388);
            ++i;
        }
    }
}

void EntrustPanal::drawLevel(QPainter& p, int x0, int y, int index, const EntrustData& e, int sideText)
{
    const auto cell = [&](int left, int w) { return QRect(left, y, w, rowHeight); };
    p.setFont(dataFont);
    p.setPen(numberPen);
    const QRect number = cell(x0 + leftMargin, numberWidth);
    p.drawText(number, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1").arg(index + 1));
    p.setPen(e.color == 1 ? redPen : e.color == 2 ? greenPen : whitePen);
    const QRect price = cell(number.right(), priceWidth);
    p.drawText(price, Qt::AlignRight | Qt::AlignVCenter, e.price);
    p.setPen(middlePen);
    const QRect middle = cell(price.right(), textWidth);
    p.drawText(middle, Qt::AlignRight | Qt::AlignVCenter, e.middleText);
    p.setPen(markPen);
    p.setFont(markFont);
    const QRect mark = cell(middle.right(), markWidth);
    p.drawText(mark, Qt::AlignCenter, markText);

    mapEntrust area;
    const int pw = QFontMetrics(dataFont).horizontalAdvance(e.price);
    area.rect = QRect(QPoint(mark.left() - 1 - pw, y), QPoint(mark.right() - 1, y + rowHeight - 1));
    area.price = e.price;
    area.side = LTranslater::getTranstext(sideText);
    area.color = e.color;
    clickAreas.append(area);

    p.setFont(dataFont);
    p.drawText(cell(middle.right() + markWidth, textWidth), Qt::AlignRight | Qt::AlignVCenter, e.rightText);
}

void EntrustPanal::pageUp()
{
    if (entrustData.getMaxCount() > 0 && firstLevel > 0) {
        firstLevel = qMax(0, firstLevel - rowsPerHalf);
        update();
    }
}

void EntrustPanal::pageDown()
{
    const int L = entrustData.getMaxCount();
    if (L > 0 && rowsPerHalf > 0 && (columnCount - 1) * rowsPerHalf + firstLevel < L - 1) {
        firstLevel += rowsPerHalf;
        update();
    }
}

void EntrustPanal::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    setFocus();
    setCursor(areaAt(clickAreas, event->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void EntrustPanal::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    setFocus();
    const mapEntrust* a = event->button() == Qt::LeftButton ? areaAt(clickAreas, event->pos()) : nullptr;
    if (a) {
        EntrustPriceTitle t;
        t.name = a->name;
        t.price = a->price;
        t.side = a->side;
        t.color = a->color;
        emit pressedPrice(mapToGlobal(a->rect.topRight()), t);
    } else {
        emit closePrice();
    }
    event->ignore(); // the press also reaches the parent
}

void EntrustPanal::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    PagingInput::turn(PagingInput::stepOf(event), [this] { pageUp(); }, [this] { pageDown(); });
}

void EntrustPanal::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    PagingInput::turn(PagingInput::stepOf(event), [this] { pageUp(); }, [this] { pageDown(); });
}

void EntrustPanal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    firstLevel = 0;
    update();
}
