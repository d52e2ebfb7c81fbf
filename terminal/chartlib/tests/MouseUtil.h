#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ChartLibTest {

// Sends a mouse event at a point in the widget's coordinates (it may lie outside the widget,
// as the frame zones of a frameless window do), through the widget's event filters.
inline bool mouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons buttons = Qt::NoButton)
{
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) buttons |= button;
    const QPointF global = w->mapToGlobal(local);
    QMouseEvent e(type, local, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, buttons,
                  Qt::NoModifier);
    return QApplication::sendEvent(w, &e);
}

inline void press(QWidget* w, const QPoint& p, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonPress, p, b);
}
inline void moveHeld(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void hover(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
inline void release(QWidget* w, const QPoint& p, Qt::MouseButton b = Qt::LeftButton)
{
    mouse(w, QEvent::MouseButtonRelease, p, b);
}

} // namespace ChartLibTest
