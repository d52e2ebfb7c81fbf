#pragma once

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace StylePaint {

// Paints a widget's style-sheet background; plain QWidget subclasses get none otherwise.
inline void background(QWidget* w)
{
    QStyleOption opt;
    opt.initFrom(w);
    QPainter p(w);
    w->style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, w);
}

// Re-applies the style sheet after a dynamic property the sheet keys on has changed.
inline void repolish(QWidget* w)
{
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

} // namespace StylePaint
