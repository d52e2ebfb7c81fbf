#pragma once

// What the time-share page's tests do as a user: Ctrl+wheel over a widget, and an indicator
// choice as the selector reports it.

#include "TargetListModel.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

inline void ctrlWheel(QWidget& w, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent e(at, w.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&w, &e);
}

inline targetModel indicator(int type)
{
    targetModel m;
    m.type = type;
    m.group = 1;
    return m;
}
