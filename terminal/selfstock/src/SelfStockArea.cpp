#include "SelfStockArea.h"

SelfStockArea::SelfStockArea(QWidget* parent) : QScrollArea(parent)
{
    setMouseTracking(true);
}

void SelfStockArea::enterEvent(QEvent* event)
{
    if (cursor().shape() != Qt::ArrowCursor) setCursor(Qt::ArrowCursor);
    QScrollArea::enterEvent(event);
}
