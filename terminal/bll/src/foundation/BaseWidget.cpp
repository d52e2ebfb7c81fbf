#include <SarvikBLL/BaseWidget.h>

#include <SarvikBLL/FrameManager.h>

#include <QPainter>
#include <QStyleOption>

BaseWidget::BaseWidget(QWidget* parent, bool listen) : QWidget(parent)
{
    setMouseTracking(true);
    if (listen)
        m_stockConnection = connect(FrameManager::getInstance(), &FrameManager::SendOrPostMessage, this,
                                    [this](StockSearch e) { ReceiveStockMessage(e); });
}

BaseWidget::~BaseWidget()
{
    disconnect(m_stockConnection);
}

void BaseWidget::baseSendMessage(StockSearch e)
{
    FrameManager::getInstance()->FrameManagerSendMessage(e);
}

void BaseWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
