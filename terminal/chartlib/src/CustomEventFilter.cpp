#include <SarvikChartLib/CustomEventFilter.h>

bool CustomEventFilter::eventFilter(QObject* obj, QEvent* event)
{
    emit eventHappened(event);
    return QObject::eventFilter(obj, event);
}
