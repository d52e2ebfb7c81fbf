#include "HistoryTimerWindow.h"

#include "HistoryTimer.h"

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>

HistoryTimerWindow::HistoryTimerWindow() : BaseWindow(nullptr)
{
    setMinimumHeight(636);
    setMinimumWidth(892);
    historyTimer = new HistoryTimer(this);
    setContentWidget(historyTimer);
}

HistoryTimerWindow::~HistoryTimerWindow() = default;

void HistoryTimerWindow::setSendData(TimerKLineSendData data)
{
    setTitle(QStringLiteral("%1 - (%2)").arg(LTranslater::getTranstext(350), data.code));
    historyTimer->setSendData(data);
}

void HistoryTimerWindow::keyPressEvent(QKeyEvent* event)
{
    BaseWindow::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape) onClose();
}
