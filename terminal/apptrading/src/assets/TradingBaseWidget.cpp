#include "TradingBaseWidget.h"

#include <SarvikChartLib/Border.h>
#include <SarvikChartLib/MoveShrMag.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QGridLayout>
#include <QResizeEvent>

TradingBaseWidget::TradingBaseWidget(QWidget* parent) : BaseStyleWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setSpacing(0);
    m_titleBar = new Border(this);
    m_titleBar->setObjectName(QStringLiteral("appTradingTitleBd"));
    m_titleBar->setFixedHeight(titleHeight());
    m_grid->addWidget(m_titleBar, 0, 0);
    m_mover = new MoveShrMag(this);
    m_mover->setMoveshr(true, true);
    connect(m_mover, &MoveShrMag::sigRaise, this, &TradingBaseWidget::sigRaise);
}

TradingBaseWidget::~TradingBaseWidget() = default;

void TradingBaseWidget::receiveMessage(const QVariant&) {}

int TradingBaseWidget::titleHeight()
{
    return ScreensDpi::getInstance().getFontsize() + 18;
}

void TradingBaseWidget::resizeEvent(QResizeEvent* event)
{
    BaseStyleWidget::resizeEvent(event);
    m_titleBar->setFixedHeight(titleHeight());
    emit sigBRect(event->size());
}
