#include "NewsWidget.h"

#include "CorrelationStockWidget.h"
#include "FundFlowWidget.h"
#include "NewsListView.h"
#include "NewsWidgetChannel.h"
#include "RelatedTurbine.h"
#include "UsOptionWidget.h"

#include <SarvikCommon/OptionMarket.h>

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QThread>

NewsWidget::NewsWidget(QWidget* parent) : QWidget(parent) { build(nullptr, nullptr); }

NewsWidget::NewsWidget(QWidget* parent, NewsWidgetChannel* channel, NewsListView* news) : QWidget(parent)
{
    build(channel, news);
}

void NewsWidget::build(NewsWidgetChannel* givenChannel, NewsListView* givenNews)
{
    qRegisterMetaType<NewsModel>("NewsModel");
    qRegisterMetaType<StockSearch>();
    qRegisterMetaType<RTdata>();
    qRegisterMetaType<QList<RTdata>>();
    qRegisterMetaType<QMap<QString, RTdata>>();
    qRegisterMetaType<QList<OptionMarket>>();

    stackWidget = new QStackedWidget(this);
    newsView = givenNews ? givenNews : new NewsListView();
    newsView->setParent(stackWidget);
    fundFlowPanel = new FundFlowWidget();
    correlationPanel = new CorrelationStockWidget();
    relatedTurbine = new RelatedTurbine();
    optionPanel = new UsOptionWidget();
    connect(relatedTurbine, &RelatedTurbine::sigIshide, this, &NewsWidget::sigIshide);
    connect(relatedTurbine, &RelatedTurbine::sigMouclick, this, &NewsWidget::sigMouclick);
    connect(optionPanel, &UsOptionWidget::sigIshide, this, &NewsWidget::sigOpishide);
    stackWidget->addWidget(newsView);
    stackWidget->addWidget(fundFlowPanel);
    stackWidget->addWidget(correlationPanel);
    stackWidget->addWidget(relatedTurbine);
    stackWidget->addWidget(optionPanel);
    stackWidget->setCurrentIndex(0);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(stackWidget, 0, 0);

    dataChannel = givenChannel ? givenChannel : new NewsWidgetChannel();
    dataChannel->setParent(nullptr);
    thread = new QThread(this);
    NewsWidgetChannel* ch = dataChannel;
    const auto queued = Qt::QueuedConnection;
    connect(relatedTurbine, &RelatedTurbine::sigRequest, ch, &NewsWidgetChannel::requestRelated, queued);
    connect(relatedTurbine, &RelatedTurbine::sigCheck, ch, &NewsWidgetChannel::checkRelated, queued);
    // The key list's type is the business library's to register; it crosses here in a copy.
    connect(relatedTurbine, &RelatedTurbine::sigSubMarket, this,
            [ch](const std::vector<Market::Quote::InstrumentKey>& keys, const QMap<QString, RTdata>& rows) {
                QMetaObject::invokeMethod(ch, [ch, keys, rows] { ch->subRelatedMarket(keys, rows); }, Qt::QueuedConnection);
            });
    connect(relatedTurbine, &RelatedTurbine::sigUnsubMarket, ch, &NewsWidgetChannel::unsubRelatedMarket, queued);
    connect(optionPanel, &UsOptionWidget::sigDMclicked, this, &NewsWidget::sigMouclick);
    connect(optionPanel, &UsOptionWidget::sigSubMarket, this, &NewsWidget::onOptionSubscription);
    // The subscription ended: the same rows later must subscribe again.
    connect(optionPanel, &UsOptionWidget::sigUnsubMarket, this, [this] { optionSubscription.clear(); });
    connect(optionPanel, &UsOptionWidget::sigUnsubMarket, ch, &NewsWidgetChannel::unsubOptionMarket, queued);
    connect(optionPanel, &UsOptionWidget::sigAppData, ch, &NewsWidgetChannel::getOptionData, queued);
    connect(ch, &NewsWidgetChannel::sigReturnData, relatedTurbine, &RelatedTurbine::onReturnData, queued);
    connect(ch, &NewsWidgetChannel::sigRtnMarket, relatedTurbine, &RelatedTurbine::onRtnMarket, queued);
    // The answer that names its request, so the chain drops one that no longer belongs to it.
    connect(ch, &NewsWidgetChannel::sigOptionAnswer, optionPanel, &UsOptionWidget::slotOptionAnswer, queued);
    connect(ch, &NewsWidgetChannel::sigRtnOption, optionPanel, &UsOptionWidget::slotOptionQuote, queued);
    ch->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

NewsWidget::~NewsWidget()
{
    // The panels go with the area's children after this body; what they say on the way out
    // must not reach the area's members any more.
    disconnect(optionPanel, nullptr, this, nullptr);
    disconnect(relatedTurbine, nullptr, this, nullptr);
    thread->quit();
    thread->wait();
    // The thread has stopped: the channel ends what it still subscribes and takes no push.
    dataChannel->shutdown();
    delete dataChannel;
    dataChannel = nullptr;
}

void NewsWidget::setCheck(const NewsModel& model)
{
    const int kind = model.kind;
    relatedTurbine->setCheckKind(kind);
    optionPanel->setCheck(kind);
    dataChannel->setActiveKind(kind);
    switch (kind) {
    case 1:
        stackWidget->setCurrentWidget(newsView);
        newsView->setNewsModel(QVariant::fromValue(model));
        break;
    case 2:
        stackWidget->setCurrentWidget(fundFlowPanel);
        break;
    case 3:
        stackWidget->setCurrentWidget(correlationPanel);
        break;
    case 4:
        stackWidget->setCurrentWidget(relatedTurbine);
        break;
    case 5:
        stackWidget->setCurrentWidget(optionPanel);
        break;
    default:
        break;
    }
}

void NewsWidget::setStock(const StockSearch& stock)
{
    newsView->setStock(stock);
    if (stock == currentStock) return;
    currentStock = stock;
    relatedTurbine->setStock(stock);
    optionPanel->setStock(stock);
}

void NewsWidget::reLoaddpi()
{
    relatedTurbine->reLoaddpi();
    optionPanel->reLoaddpi();
}

void NewsWidget::onOptionSubscription(const std::vector<Market::Quote::InstrumentKey>& keys)
{
    QString joined;
    for (const auto& k : keys) joined += QString::fromUtf8(k.code);
    if (joined == optionSubscription) return;
    optionSubscription = joined;
    // Through the channel's thread, in order with the cancellations queued there before.
    QMetaObject::invokeMethod(dataChannel, [ch = dataChannel, keys] { ch->subOptionMarket(keys); }, Qt::QueuedConnection);
}
