#include <SarvikChartLib/OptionMenu.h>

#include <QMouseEvent>

OptionMenu::OptionMenu(QWidget* parent) : QMenu(parent) { installEventFilter(this); }

bool OptionMenu::eventFilter(QObject* obj, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
        return true;
    if (event->type() == QEvent::MouseButtonDblClick) return true;
    return QMenu::eventFilter(obj, event);
}
