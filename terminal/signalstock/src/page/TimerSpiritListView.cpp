#include "TimerSpiritListView.h"

TimerSpiritListView::TimerSpiritListView(QWidget* parent) : QListView(parent)
{
    setMouseTracking(true);
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TimerSpiritListView::enterEvent(QEvent* event)
{
    QListView::enterEvent(event);
    emit mouseEnter();
}

void TimerSpiritListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    emit mouseLeave();
}
