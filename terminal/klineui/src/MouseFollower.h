#pragma once

// Keeps where the mouse is over a widget, from the widget's own enter, move and leave events,
// so that painting reads a stored point instead of the global cursor. The events go on as
// before, to the widget and from there to the host. GUI thread.

#include <QObject>
#include <QPoint>

class QWidget;

class MouseFollower : public QObject {
public:
    // The point while the mouse is not over the widget.
    static constexpr QPoint kNone{-1, -1};

    // Follows `widget`, writing into `point`, a member of the widget (the follower is the
    // widget's child, so it never outlives the point).
    static void follow(QWidget& widget, QPoint& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MouseFollower(QWidget& widget, QPoint& point);

    QPoint& point;
};
