#include <KLineViewKit/TimeThumb.h>

#include <KLineViewKit/KLineGrade.h>
#include <KLineViewKit/StockTimeMap.h>
#include <KLineViewKit/TimeThumbThread.h>

#include "ChartLayout.h"
#include "ChartPaint.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TimeThumb::TimeThumb(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    setFixedHeight(ChartLayout::kStripHeight);
    drawer = new TimeThumbThread(this);
    connect(drawer, &TimeThumbThread::update, this, &TimeThumb::getUpdate);
    connect(drawer, &TimeThumbThread::senDynamicTime, this, &TimeThumb::getDynamicTime);
    connect(drawer, &TimeThumbThread::sendComplateArg, this, &TimeThumb::getThreadDrawCompalteArge);
}

TimeThumb::~TimeThumb() = default;

void TimeThumb::triggerDrawing()
{
    record.height = height();
    record.width = width();
    record.isHover = isHover;
    record.isDrag = isDrag;
    record.pressX = pressX;
    record.pressY = pressY;
    record.curX = mouseX;
    record.curY = mouseY;
    record.stockType = stockType;
    record.grade = grade;
    record.isZoom = isZoom;
    record.isThreadDy = isThreadDy;
    record.showFill = showFill;
    record.moveStep = moveStep;
    record.isResize = isResize;
    drawer->drawing(record);
    // At grade 0 the whole history is laid out at once; paint it synchronously.
    if (grade <= 0)
        repaint();
    else
        update();
    isZoom = false;
    moveStep = 0;
    isResize = false;
}

QPoint TimeThumb::cursorInStrip() const
{
    return mapFromGlobal(QCursor::pos());
}

void TimeThumb::setStockType(StockType type)
{
    stockType = type;
    clearUI();
}

void TimeThumb::clearUI()
{
    if (grade < KLineGrade::normalGrad) grade = KLineGrade::normalGrad;
    drawer->clearTime();
    triggerDrawing();
}

void TimeThumb::setStockTimeMap(std::map<QDateTime, int>& times)
{
    drawer->setStockTimeMap(times);
    triggerDrawing();
}

void TimeThumb::addStockTime(const QList<QDateTime>& times)
{
    drawer->addStockTime(times);
}

void TimeThumb::recordCursor()
{
    const QPoint p = cursorInStrip();
    pressX = p.x();
    pressY = p.y();
}

void TimeThumb::redrawZoomedAtCursor()
{
    isZoom = true;
    recordCursor();
    triggerDrawing();
}

void TimeThumb::zoomIn()
{
    const int lowest = stockType == StockDay ? KLineGrade::minGrad : 1;
    if (grade <= lowest) return;
    --grade;
    redrawZoomedAtCursor();
}

void TimeThumb::zoomOut()
{
    if (grade >= KLineGrade::maxGrad) return;
    ++grade;
    redrawZoomedAtCursor();
}

void TimeThumb::moveLeft()
{
    isThreadDy = false;
    moveStep = -1;
    triggerDrawing();
}

void TimeThumb::moveRight()
{
    isThreadDy = false;
    moveStep = 1;
    triggerDrawing();
}

void TimeThumb::setShowFill(bool show)
{
    recordCursor();
    showFill = show;
    triggerDrawing();
}

void TimeThumb::processMoveBegin(QMouseEvent* event)
{
    isDrag = true;
    drawer->setEndTime();
    // The host's press, wherever it happened, in the strip's coordinates.
    const QPoint p = event ? mapFromGlobal(event->globalPos()) : cursorInStrip();
    pressX = p.x();
    pressY = p.y();
}

void TimeThumb::processMove()
{
    const QPoint p = cursorInStrip();
    mouseX = p.x();
    mouseY = p.y();
    isHover = true;
    triggerDrawing();
}

void TimeThumb::processMoveEnd()
{
    isHover = false;
    isDrag = false;
    drawer->initEndTime();
}

QDateTime TimeThumb::getCurrentTime() const
{
    return drawer->getCurrentTime();
}

void TimeThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    ChartPaint::drawStyledBackground(painter, this);
    drawer->setIsThreadDy(isThreadDy);
    drawer->dynamicDrawing(painter);
    isThreadDy = false;
}

// Keeps a dragging mouse inside the strip (left of the price-axis column).
QPoint TimeThumb::confine(QPoint p) const
{
    if (p.x() < 0) p.setX(0);
    else if (p.x() >= width() - ChartLayout::kAxisWidth) p.setX(width() - ChartLayout::kAxisWidth - 1);
    if (p.y() < 0) p.setY(0);
    else if (p.y() >= height()) p.setY(height() - 1);
    return p;
}

void TimeThumb::mouseMoveEvent(QMouseEvent* event)
{
    isHover = true;
    QPoint p = event->pos();
    if (isDrag) {
        const QPoint c = confine(p);
        if (c != p) QCursor::setPos(mapToGlobal(c));
        p = c;
    }
    mouseX = p.x();
    mouseY = p.y();
    triggerDrawing();
}

void TimeThumb::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    isDrag = true;
    drawer->setEndTime();
    const QPoint p = event->pos();
    const QPoint c = confine(p);
    if (c != p) QCursor::setPos(mapToGlobal(c));
    pressX = c.x();
    pressY = c.y();
}

void TimeThumb::mouseReleaseEvent(QMouseEvent*)
{
    isDrag = false;
    drawer->initEndTime();
}

void TimeThumb::enterEvent(QEvent*)
{
    isHover = true;
    triggerDrawing();
}

void TimeThumb::leaveEvent(QEvent*)
{
    isHover = false;
    triggerDrawing();
}

void TimeThumb::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    isResize = true;
    triggerDrawing();
}

void TimeThumb::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept(); // the arrows stay here; the host drives them through its own keys
        break;
    default:
        break;
    }
}

void TimeThumb::getUpdate()
{
    isThreadDy = true;
    update();
}

void TimeThumb::getDynamicTime(QDateTime time, int count)
{
    emit senDynamicTime(time, count);
}

void TimeThumb::getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg)
{
    emit sendComplateArg(arg);
}
