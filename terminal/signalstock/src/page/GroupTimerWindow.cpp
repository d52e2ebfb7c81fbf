#include "GroupTimerWindow.h"

#include "GroupTimerWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>

GroupTimerWindow::GroupTimerWindow() : BaseWindow(nullptr)
{
    groupWidget = new GroupTimerWidget(this);
    setMinimumHeight(823);
    setMinimumWidth(900);
    setContentWidget(groupWidget);
    setTitle(LTranslater::getTranstext(361));
}

void GroupTimerWindow::setStock(const StockSearch& stock)
{
    groupWidget->setStock(stock);
}

void GroupTimerWindow::keyPressEvent(QKeyEvent* event)
{
    BaseWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) onClose();
}
