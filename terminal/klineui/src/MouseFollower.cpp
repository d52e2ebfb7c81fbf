#include "MouseFollower.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

MouseFollower::MouseFollower(QWidget& widget, QPoint& p) : QObject(&widget), point(p)
{
    point = kNone;
    widget.installEventFilter(this);
}

void MouseFollower::follow(QWidget& widget, QPoint& point)
{
    new MouseFollower(widget, point); // owned by the widget
}

bool MouseFollower::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: point = static_cast<QMouseEvent*>(event)->pos(); break;
    case QEvent::Enter:
        if (const auto* enter = dynamic_cast<QEnterEvent*>(event)) point = enter->pos();
        break;
    case QEvent::Leave:
        point = kNone;
        // What the widget drew at the mouse (a cross-hair line, a value label) goes with it.
        static_cast<QWidget*>(watched)->update();
        break;
    default: break;
    }
    return false;
}
