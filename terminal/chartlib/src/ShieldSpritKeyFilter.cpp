#include <SarvikChartLib/ShieldSpritKeyFilter.h>

#include <SarvikChartLib/AppSprit.h>

#include <QEvent>

bool ShieldSpritKeyFilter::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (auto* app = qobject_cast<AppSprit*>(QCoreApplication::instance())) {
            if (event->type() == QEvent::FocusIn) {
                app->setExternalInput(true);
            } else {
                app->setExternalInput(false);
                emit SigFocus();
            }
        }
    }
    return QObject::eventFilter(obj, event);
}
