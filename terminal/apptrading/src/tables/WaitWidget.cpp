#include "WaitWidget.h"

#include <QLabel>
#include <QMovie>

WaitWidget::WaitWidget(QWidget* parent)
    : QFrame(parent)
{
    m_label = new QLabel(this);
    m_label->setFixedSize(25, 25);
    m_movie = new QMovie(QStringLiteral(":/Images/trade/loading.gif"), QByteArray(), this);
    m_movie->setScaledSize(m_label->size());
    setStyleSheet(QStringLiteral("WaitWidget{background-color:#10f0f0f0}"));
}

WaitWidget::~WaitWidget() = default;

void WaitWidget::centreLabel()
{
    m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
}

void WaitWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    centreLabel();
}

void WaitWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    centreLabel();
    m_running = true;
    m_label->setMovie(m_movie);
    m_movie->start();
}

void WaitWidget::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!m_running) return;
    m_movie->stop();
    m_label->clear();
    m_running = false;
}
