#pragma once

// Paging input shared by the order book and its price popup: wheel up, Up and PageUp page
// back; wheel down, Down and PageDown page forward.

#include <QKeyEvent>
#include <QWheelEvent>

namespace PagingInput {

enum class Step { None, Back, Forward };

inline Step stepOf(const QWheelEvent* event)
{
    return event->angleDelta().y() > 0 ? Step::Back : Step::Forward;
}

inline Step stepOf(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp: return Step::Back;
    case Qt::Key_Down:
    case Qt::Key_PageDown: return Step::Forward;
    default: return Step::None;
    }
}

// Runs the widget's own page-up or page-down for a step; false when it was no page step.
template <typename Back, typename Forward>
bool turn(Step step, Back back, Forward forward)
{
    switch (step) {
    case Step::Back: back(); return true;
    case Step::Forward: forward(); return true;
    default: return false;
    }
}

} // namespace PagingInput
