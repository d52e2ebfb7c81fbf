#pragma once

#include <SarvikChartLib/FramelessHelper.h>

#include <QWidget>

namespace FramelessSetup {

// The helper the frameless bases make for themselves: moving by the given title height,
// no resizing, no rubber bands.
inline FramelessHelper* attach(QWidget* w, int titleHeight)
{
    auto* helper = new FramelessHelper(w);
    helper->activateOn(w);
    helper->setTitleHeight(static_cast<unsigned>(titleHeight));
    helper->setWidgetMovable(true);
    helper->setWidgetResizable(false);
    helper->setRubberBandOnMove(false);
    helper->setRubberBandOnResize(false);
    return helper;
}

} // namespace FramelessSetup
