#include <SarvikSignalStock/MiniStockWidget.h>

#include <SarvikSignalStock/KStockTypeWidget.h>
#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include "MiniStockTimerWidget.h"

#include <SarvikChartLib/Border.h>

#include <QResizeEvent>

namespace {
constexpr int kBarHeight = 30;
constexpr int kSelectorLeft = 12;
constexpr int kTimeShare = 9;
}  // namespace

MiniStockWidget::MiniStockWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    m_titleBar = new Border(this);
    m_titleBar->setObjectName(QStringLiteral("appStockTypeBd"));
    // Made after the bar, so it lies above it.
    m_typeWidget = new KStockTypeWidget(this);
    m_timerWidget = new MiniStockTimerWidget(this, QString());
    m_timerWidget->setObjectName(QStringLiteral("m_timerWidget"));
    m_timerWidget->initObjectNames();
    // The selector bar takes the place of the chart's own title bar.
    m_timerWidget->hideTitle();
    m_klineWidget = new MiniStockKLineWidget(this);
    connect(m_typeWidget, &KStockTypeWidget::sigTypeChanged, this, &MiniStockWidget::stockTypeChanged);
    stockTypeChanged(m_typeWidget->getSelectedType().type);
}

MiniStockWidget::~MiniStockWidget() = default;

void MiniStockWidget::setStockSearch(const StockSearch& stock, bool active)
{
    m_active = active;
    m_stock = stock;
    m_timerWidget->setActive(active);
    if (!active) return;
    // The hidden chart gets the stock when the user switches to it.
    if (m_type == kTimeShare)
        m_timerWidget->setStock(m_stock);
    else
        m_klineWidget->CustomEvent(m_stock);
}

void MiniStockWidget::reSetSize() { m_typeWidget->reSetSize(); }

void MiniStockWidget::stockTypeChanged(int type)
{
    m_type = type;
    if (type == kTimeShare) {
        if (m_active) m_timerWidget->setStock(m_stock);
        m_timerWidget->show();
        m_klineWidget->hide();
        return;
    }
    // The stock first, then the period.
    if (m_active) m_klineWidget->CustomEvent(m_stock);
    m_timerWidget->hide();
    m_klineWidget->show();
    m_klineWidget->klineTypeChanged(m_typeWidget->getSelectedType().kLineType);
}

void MiniStockWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = kBarHeight;
    const int chartHeight = qMax(0, height() - h);
    m_titleBar->setFixedSize(w, h);
    m_titleBar->move(0, 0);
    m_typeWidget->move(kSelectorLeft, (h - m_typeWidget->height()) / 2);
    m_timerWidget->move(0, h);
    m_timerWidget->setFixedSize(w, chartHeight);
    m_klineWidget->move(0, h);
    m_klineWidget->setFixedSize(w, chartHeight);
}
