#include <SarvikChartLib/ShieldKeyFilter.h>

#include <QKeyEvent>

bool ShieldKeyFilter::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key) return true;
    return QObject::eventFilter(obj, event);
}
