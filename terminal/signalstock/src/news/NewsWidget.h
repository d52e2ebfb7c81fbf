#pragma once

#include "NewsModel.h"

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/StockSearch.h>

#include <QString>
#include <QWidget>

#include <vector>

class CorrelationStockWidget;
class FundFlowWidget;
class NewsListView;
class NewsWidgetChannel;
class QStackedWidget;
class QThread;
class RelatedTurbine;
class UsOptionWidget;

// The lower tab area of the single-stock chart page: the news list, fund flow, correlated
// stocks, related warrants and the option chain on top of each other, the one of the chosen
// tab shown. It owns the warrant and option panels' data channel and its worker thread.
// GUI thread.
class NewsWidget : public QWidget {
    Q_OBJECT
public:
    explicit NewsWidget(QWidget* parent = nullptr);
    // Tests: the channel to use (moved to the area's thread, which then owns it), and a news
    // list of their own (a child of the area).
    NewsWidget(QWidget* parent, NewsWidgetChannel* channel, NewsListView* news = nullptr);
    ~NewsWidget() override;

    void setCheck(const NewsModel& model);
    void setStock(const StockSearch& stock);
    void reLoaddpi();
    UsOptionWidget* getUsOptionWidget() const { return optionPanel; }

    QStackedWidget* stack() const { return stackWidget; }
    NewsListView* newsList() const { return newsView; }
    RelatedTurbine* relatedPanel() const { return relatedTurbine; }
    FundFlowWidget* fundFlow() const { return fundFlowPanel; }
    CorrelationStockWidget* correlation() const { return correlationPanel; }
    NewsWidgetChannel* channel() const { return dataChannel; }
    QThread* workerThread() const { return thread; }

signals:
    void sigOpishide(bool hide);
    void sigIshide(bool hide);
    void sigMouclick(const StockSearch& stock);

private:
    void build(NewsWidgetChannel* channel, NewsListView* news);
    void onOptionSubscription(const std::vector<Market::Quote::InstrumentKey>& keys);

    QString optionSubscription;
    StockSearch currentStock;
    QStackedWidget* stackWidget = nullptr;
    CorrelationStockWidget* correlationPanel = nullptr;
    FundFlowWidget* fundFlowPanel = nullptr;
    NewsListView* newsView = nullptr;
    RelatedTurbine* relatedTurbine = nullptr;
    UsOptionWidget* optionPanel = nullptr;
    QThread* thread = nullptr;
    NewsWidgetChannel* dataChannel = nullptr;
};
