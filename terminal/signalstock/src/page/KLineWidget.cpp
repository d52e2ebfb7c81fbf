#include "KLineWidget.h"

#include "KLineMainWidget.h"
#include "KLineTitle.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>

#include <SarvikChartLib/CustomListView.h>

#include <SharedGlobals/ScreensDpi.h>

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

KLineWidget::KLineWidget(QWidget* parent) : QFrame(parent)
{
    title = new KLineTitle(nullptr);
    title->setObjectName(QStringLiteral("appTradingTitleBd"));
    const LowerTabArea lower = createLowerTabArea(this);
    tabs = lower.tabs;
    kline = new KLineMainWidget(nullptr);
    timer = new TimerMainWidget(nullptr);
    news = lower.area;
    stack = new QStackedWidget(nullptr);
    stack->addWidget(kline);
    stack->addWidget(timer);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(stack);
    splitter->addWidget(tabs);
    splitter->addWidget(news);
    splitter->setChildrenCollapsible(false);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(title);
    box->addWidget(splitter);
    news->hide();
    news->raise();

    connect(title, &KLineTitle::sendShowOrHide, this, &KLineWidget::sendShowOrHide);
    connect(title, &KLineTitle::sigLeftShowOrHide, this, &KLineWidget::sigLeftShowOrHide);
    connect(title, &KLineTitle::klineTypeChanged, this, &KLineWidget::slotKLineTypeChanged);
    connect(tabs, &NewsTabs::sigF10, this, &KLineWidget::sigF10);
    connect(tabs, &NewsTabs::sendShowOrHide, this, &KLineWidget::slotNewsShowOrHide);
    connect(tabs, &NewsTabs::selectNewsChanged, news, &NewsArea::setCheck);
    connect(news, &NewsArea::sigIshide, tabs, &NewsTabs::onRelatedHide);
    connect(news, &NewsArea::sigOpishide, tabs, &NewsTabs::onOptionHide);
    connect(news, &NewsArea::sigMouclick, this, &KLineWidget::sigMouclick);
    // The title bar chose its start period while it was built, before this connection.
    slotKLineTypeChanged(title->getKLineType());
    news->setCheck(tabs->getSelectItem());
}

KLineWidget::~KLineWidget() = default;

void KLineWidget::setStock(const StockSearch& stock)
{
    title->setStock(stock);
    kline->setStock(stock);
    timer->setStock(stock);
    news->setStock(stock);
}

void KLineWidget::setActivate(bool on)
{
    if (on) {
        if (stack->currentWidget() == timer) {
            timer->setActivate(true);
        } else {
            timer->setActivate(false);
            kline->setActivate(true);
        }
    } else {
        timer->setActivate(false);
        kline->setActivate(false);
    }
}

void KLineWidget::reLoaddpi()
{
    news->reLoaddpi();
}

UsOptionWidget* KLineWidget::getUsOptionWidget() const
{
    return news->getUsOptionWidget();
}

void KLineWidget::setStockRight(int mode)
{
    if (kline) kline->setStockRight(mode);
}

bool KLineWidget::handleCommand(int command)
{
    const bool timeShare = stack->currentWidget() == timer;
    switch (command) {
    case 3:
        if (timeShare) timer->openOverlayPicker();
        return timeShare;
    case 4:
        if (timeShare) LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys();
        return timeShare;
    case 5: {
        // Rows of the title bar's periods: 0 time-share, 1 day.
        CustomListView* periods = title->periodRow();
        periods->setCurrentIndex(periods->model()->index(timeShare ? 1 : 0, 0));
        return true;
    }
    default:
        return false;
    }
}

void KLineWidget::slotKLineTypeChanged(KLineType type)
{
    UserKeyValueStruct saved;
    saved.m_key = QStringLiteral("KLINETYPE");
    saved.m_value = type.stockType;
    saved.m_remart = type.code;
    LocalMemoryCache::getInstance()->getUserKeyValueBLL()->addKey(saved);
    if (type.code == QLatin1String("tk")) {
        if (stack->currentWidget() != timer) kline->setActivate(false);
        timer->setActivate(true);
        stack->setCurrentWidget(timer);
        if (timer->isRequested()) timer->getTarget();
        return;
    }
    if (stack->currentWidget() != kline) timer->setActivate(false);
    // The period first: the activation then finds the stock loaded and asks no second time
    // (two loads on their way would each hold a push subscription).
    kline->setKLineType(type);
    kline->setActivate(true);
    stack->setCurrentWidget(kline);
}

void KLineWidget::slotNewsShowOrHide(bool show)
{
    if (show) {
        news->show();
        return;
    }
    news->hide();
    tabs->clearSelect();
}

void KLineWidget::resizeEvent(QResizeEvent* event)
{
    const int h = event->size().height();
    news->setMaximumHeight(h / 3 + 100);
    news->setMinimumHeight(h / 5);
    title->setFixedHeight(ScreensDpi::getInstance().getFontsize() + 20);
    QWidget::resizeEvent(event);
}
