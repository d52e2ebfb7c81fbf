#include "bottom/BottomListView.h"

#include "bottom/BottomIndexDelgate.h"

#include <QMouseEvent>

BottomListView::BottomListView(QWidget* parent) : CustomListView(parent)
{
    setMouseTracking(true);
}

void BottomListView::enterEvent(QEvent*)
{
    if (!lineLocked) updatesEnabled = false;
}

void BottomListView::leaveEvent(QEvent*)
{
    if (!lineLocked) updatesEnabled = true;
}

void BottomListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!model()) return;
    setCursor(indexAt(event->pos()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void BottomListView::resizeEvent(QResizeEvent* event)
{
    if (auto* d = qobject_cast<BottomIndexDelgate*>(itemDelegate())) d->setRoom(viewport()->width(), spacing());
    CustomListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}
