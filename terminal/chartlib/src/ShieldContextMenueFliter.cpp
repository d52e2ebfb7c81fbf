#include <SarvikChartLib/ShieldContextMenueFliter.h>

#include <QEvent>

bool ShieldContextMenueFliter::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) return true;
    return QObject::eventFilter(obj, event);
}
