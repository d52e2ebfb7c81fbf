#include "SpiritListView.h"

#include <QKeyEvent>

void SpiritListView::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (typed || event->key() == Qt::Key_Backspace) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void SpiritListView::enterEvent(QEvent* event)
{
    QListView::enterEvent(event);
    emit mouseEnter();
}

void SpiritListView::leaveEvent(QEvent* event)
{
    QListView::leaveEvent(event);
    emit mouseLeave();
}
