#include "TimerSpiritEdline.h"

#include <SarvikChartLib/ShieldSpritKeyFilter.h>

TimerSpiritEdline::TimerSpiritEdline(QWidget* parent) : QLineEdit(parent)
{
    installEventFilter(new ShieldSpritKeyFilter(this));
}
