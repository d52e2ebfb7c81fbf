#include <SarvikChartLib/ComboBoxMouseLeftButtonDownFilter.h>

#include <QMouseEvent>

bool ComboBoxMouseLeftButtonDownFilter::eventFilter(QObject* obj, QEvent* event)
{
    if (obj && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit mouseLeftButtongDown();
    return QObject::eventFilter(obj, event);
}
