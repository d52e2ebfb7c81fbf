#include "TradingBaseWidget.h"

#include "TradingInstanceMessage.h"

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QGridLayout>
#include <QPainter>
#include <QPen>

int TradingBaseWidget::m_titleHeight = 30;

TradingBaseWidget::TradingBaseWidget(QWidget* parent) : BaseStyleWidget(parent), m_titleBorder(new Border(this))
{
    setFocusPolicy(Qt::StrongFocus);
    m_titleHeight = ScreensDpi::getInstance().getFontsize() + 18;
    TradingInstanceMessage* hub = TradingInstanceMessage::getInstance();
    m_stockConnection = connect(hub, &TradingInstanceMessage::SendOrPostMessage, this,
                                [this](const StockSearch& s, bool active) { receiveStock(s, active); });
    m_messageConnection = connect(hub, &TradingInstanceMessage::SendOrPostListMessage, this,
                                  [this](const QVariant& v) { receiveMessage(v); });
    m_titleBorder->setObjectName(QStringLiteral("appTradingTitleBd"));
    m_titleBorder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_titleBorder->setAttribute(Qt::WA_MouseTracking);
    m_titleBorder->setFixedHeight(m_titleHeight);
    m_gridLayout = new QGridLayout;
    m_gridLayout->addWidget(m_titleBorder, 0, 0, 1, 1, Qt::AlignTop);
    m_gridLayout->setContentsMargins(1, 1, 1, 1);
    m_gridLayout->setSpacing(0);
    setLayout(m_gridLayout);
    m_moveShrMag = new MoveShrMag(this);
    connect(m_moveShrMag, &MoveShrMag::sigRaise, this, &TradingBaseWidget::sigRaise);
}

TradingBaseWidget::~TradingBaseWidget()
{
    // A panel on its way out must not hear the hub from its half-destroyed subclass.
    disconnect(m_stockConnection);
    disconnect(m_messageConnection);
}

void TradingBaseWidget::receiveMessage(const QVariant&) {}

void TradingBaseWidget::setTop(bool top)
{
    if (top == m_isTop) return;
    m_isTop = top;
    update();
}

void TradingBaseWidget::hideTitle() { m_titleBorder->hide(); }

void TradingBaseWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    raise();
}

void TradingBaseWidget::paintEvent(QPaintEvent* event)
{
    BaseStyleWidget::paintEvent(event);
    if (!m_isTop) return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(QStringLiteral("#559AFF")), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 2.0, 2.0, Qt::AbsoluteSize);
}

void TradingBaseWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_titleHeight = ScreensDpi::getInstance().getFontsize() + 18;
    m_titleBorder->setFixedHeight(m_titleHeight);
    m_moveShrMag->setBorderRect(m_titleBorder->rect());
    emit sigBRect(m_titleBorder->rect());
}
