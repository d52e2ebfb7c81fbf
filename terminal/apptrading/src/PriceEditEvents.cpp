#include "PriceEditEvents.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

bool handlePriceEditEvent(QObject* watched, QEvent* event, QLineEdit* edit, QWidget* plus, QWidget* minus,
                          int& step, bool& touched)
{
    step = 0;
    touched = false;
    if (watched == plus || watched == minus) {
        if (event->type() == QEvent::MouseButtonPress) touched = true;
        return false;
    }
    if (watched != edit) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) { step = 1; return true; }
        if (key == Qt::Key_Down) { step = -1; return true; }
        touched = true;
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !edit->isEnabled()) return false;
        if (edit->hasSelectedText()) {
            edit->deselect();
            edit->setCursorPosition(edit->cursorPositionAt(me->pos()));
        }
        edit->setFocus(Qt::MouseFocusReason);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        if (edit->isEnabled()) edit->selectAll();
        return true;
    case QEvent::Wheel:
        if (!edit->hasFocus()) return false;
        touched = true;
        step = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120 > 0 ? 1 : -1;
        return true;
    default:
        return false;
    }
}
