#include <SarvikBLL/FrameBaseWidget.h>

#include <SarvikBLL/FrameManager.h>

#include <QPainter>
#include <QStyleOption>

FrameBaseWidget::FrameBaseWidget(QWidget* parent, bool active) : QWidget(parent), m_active(active)
{
    setMouseTracking(true);
    FrameManager* hub = FrameManager::getInstance();
    // Lambdas bound to this widget: the calls are virtual, the most derived override runs, and
    // the connection ends with the widget.
    m_stockConnection = connect(hub, &FrameManager::SendOrPostMessage, this, [this](StockSearch e) { CustomEvent(e); });
    m_simpleConnection =
        connect(hub, &FrameManager::SigSimpleMessage, this, [this](const QVariant& v) { ReceiveSimpleMessage(v); });
}

FrameBaseWidget::~FrameBaseWidget()
{
    disconnect(m_stockConnection);
    disconnect(m_simpleConnection);
}

void FrameBaseWidget::baseSendMessage(StockSearch e)
{
    FrameManager::getInstance()->FrameManagerSendMessage(e);
}

void FrameBaseWidget::SendSimpleMessage(const QVariant& v)
{
    emit FrameManager::getInstance()->SigSimpleMessage(v);
}

void FrameBaseWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Style-sheet backgrounds and borders show on this custom widget only when drawn here.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
