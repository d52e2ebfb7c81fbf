#include <SarvikChartLib/MyListView.h>

#include <QKeyEvent>

void MyListView::keyPressEvent(QKeyEvent* event)
{
    if (isVisible() && hasFocus() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        emit sigInderEnter(currentIndex());
}

void MyListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    emit sigListLeaved();
}
