#include "LineTip.h"

#include <SharedGlobals/LTranslater.h>

#include <QPushButton>
#include <QTimerEvent>

LineTip::LineTip(QWidget* parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint), m_background(new QWidget(this)),
      m_okBtn(new QPushButton(LTranslater::getTranstext(6), m_background)),
      m_cancelBtn(new QPushButton(LTranslater::getTranstext(7), m_background))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_background->setObjectName(QStringLiteral("btnTip"));
    m_background->setAttribute(Qt::WA_StyledBackground);
    m_background->setStyleSheet(QStringLiteral("#btnTip{border-image:url(:/Images/trade/tooltioBtn.png);}"));
    m_okBtn->setObjectName(QStringLiteral("tipBtn"));
    m_cancelBtn->setObjectName(QStringLiteral("tipBtn"));
    hide();
}

void LineTip::startHideTimer()
{
    if (!m_hideTimer.isActive()) m_hideTimer.start(m_hideInterval, this);
}

void LineTip::stopHideTimer()
{
    if (m_hideTimer.isActive()) m_hideTimer.stop();
}

void LineTip::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_background->setGeometry(rect());
    const int w = m_background->width();
    const int h = m_background->height();
    // Cancel on the left, OK on the right, both below the popup's pointer edge.
    m_cancelBtn->setGeometry(2, 7, w / 2 - 4, h - 9);
    m_okBtn->setGeometry(w / 2 + 3, 7, w / 2 - 4, h - 9);
}

void LineTip::enterEvent(QEvent* event)
{
    if (isVisible()) stopHideTimer();
    QFrame::enterEvent(event);
}

void LineTip::leaveEvent(QEvent* event)
{
    startHideTimer();
    QFrame::leaveEvent(event);
}

void LineTip::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_hideTimer.timerId()) {
        QFrame::timerEvent(event);
        return;
    }
    m_hideTimer.stop();
    hide();
    m_cancelBtn->click();
}
