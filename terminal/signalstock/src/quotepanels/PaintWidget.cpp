#include "PaintWidget.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/StockSearchCache.h>

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>


namespace {

const QColor kOptionBackground(QStringLiteral("#1D1F24"));
const QColor kStrikeBackground(QStringLiteral("#22282F"));
const QColor kSelectedBackground(QStringLiteral("#1B293B"));
const QColor kHoveredBackground(37, 58, 84);
const QColor kCallInTheMoney(58, 35, 41);
const QColor kPutInTheMoney(33, 43, 60);
const QColor kRiseFill(255, 55, 55, 80);
const QColor kFallFill(40, 248, 136, 80);
const QColor kLine(QStringLiteral("#000000"));
const QColor kSelectionLine(QStringLiteral("#2D599D"));
const QColor kStrikeText(QStringLiteral("#DBE2E8"));
const int kCallSide = -1;

} // namespace

PaintWidget::PaintWidget(int rowHeight, int index, QWidget* parent, const int* side, int flashMs)
    : QWidget(parent), rowIndex(index), optionSide(side)
{
    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_DeleteOnClose);
    font.setPixelSize(qMax(1, rowHeight - 14));
    flashTimer = new QTimer(this);
    flashTimer->setSingleShot(true);
    flashTimer->setInterval(flashMs);
    connect(flashTimer, &QTimer::timeout, this, &PaintWidget::clearFlash);
}

void PaintWidget::setRowData(const QList<paintStruct>& cells, const Market::Quote::InstrumentKey& key, double value)
{
    if (!cells.isEmpty() && isHidden()) show();
    cellList = cells;
    instrumentKey = key;
    strike = value;
    update();
}

void PaintWidget::setText(const QString& text)
{
    if (!text.isEmpty() && isHidden()) show();
    rowText = text;
    update();
}

void PaintWidget::updateCells(const QList<paintStruct>& cells)
{
    cellList = cells;
    update();
    // Restarted by every update, so a row flashes 500 ms after its latest change.
    if (!cells.isEmpty()) flashTimer->start();
}

void PaintWidget::clearFlash()
{
    for (paintStruct& c : cellList) c.flash = 0;
    update();
}

void PaintWidget::setRowFont(int pixelSize)
{
    font.setPixelSize(qMax(1, pixelSize));
    update();
}

void PaintWidget::setSelected(bool on)
{
    if (selected == on) return;
    selected = on;
    update();
}

void PaintWidget::setHover(bool on)
{
    if (selected) return;
    if (on) {
        hovered = true;
        update();
    } else if (hovered) {
        hovered = false;
        update();
        emit sigHover(rowIndex, false);
    }
}

void PaintWidget::checkInTheMoney(double price, bool callSide)
{
    // A row without an option (its side missing from the chain) is never shaded.
    if (instrumentKey.code[0] == '\0') return;
    const bool in = callSide ? price > strike : price < strike;
    if (in) {
        inTheMoney = true;
        rowColor = callSide ? kCallInTheMoney : kPutInTheMoney;
        update();
    } else if (inTheMoney) {
        // The price moved back: the row leaves the money and loses its shade.
        inTheMoney = false;
        update();
    }
}

void PaintWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !selected) {
        emit sigChangeClicked(rowIndex);
        hovered = false;
        selected = true;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void PaintWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (cellList.isEmpty()) {
            emit sigDMclickedInt(rowIndex);
        } else if (instrumentKey.code[0] != '\0') {
            const StockSearch option = StockSearchCache::getInstance()->getOptionStock(optionCode());
            if (option.kind != -1) emit sigDMclicked(option);
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PaintWidget::enterEvent(QEvent* event)
{
    if (!selected) {
        hovered = true;
        update();
        emit sigHover(rowIndex, true);
    }
    QWidget::enterEvent(event);
}

void PaintWidget::leaveEvent(QEvent* event)
{
    if (!selected && hovered) {
        hovered = false;
        update();
        emit sigHover(rowIndex, false);
    }
    QWidget::leaveEvent(event);
}

void PaintWidget::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}

void PaintWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font);
    const int w = width(), h = height();
    const QColor background = selected ? kSelectedBackground
                              : hovered ? kHoveredBackground
                              : inTheMoney ? rowColor
                              : cellList.isEmpty() ? kStrikeBackground
                                                   : kOptionBackground;
    painter.fillRect(rect(), background);
    // Axis-aligned lines are filled as one-pixel rectangles.
    if (cellList.isEmpty()) {
        painter.setPen(kStrikeText);
        painter.drawText(QRect(0, 0, 88, h), Qt::AlignCenter, rowText);
        painter.fillRect(QRect(0, 0, 1, h), kLine);
        painter.fillRect(QRect(w - 1, 0, 1, h), kLine);
    } else {
        for (int i = 0; i < cellList.size(); ++i) {
            const paintStruct& cell = cellList.at(i);
            const int x = 88 * i;
            if (cell.flash == 1)
                painter.fillRect(QRect(x, 0, 88, h), kRiseFill);
            else if (cell.flash == 2)
                painter.fillRect(QRect(x, 0, 88, h), kFallFill);
            painter.setPen(cell.color);
            painter.drawText(QRect(x - 5, 0, 88, h), cell.align, cell.text);
            if (i + 1 < cellList.size()) painter.fillRect(QRect(x + 87, 0, 1, h), kLine);
        }
    }
    if (selected) {
        painter.fillRect(QRect(0, 0, w, 1), kSelectionLine);
        if (cellList.isEmpty()) {
            const int side = optionSide ? *optionSide : kCallSide;
            painter.fillRect(QRect(side == kCallSide ? w - 1 : 1, 0, 1, h), kSelectionLine);
        }
    }
    painter.fillRect(QRect(0, h - 1, w, 1), selected ? kSelectionLine : kLine);
}
