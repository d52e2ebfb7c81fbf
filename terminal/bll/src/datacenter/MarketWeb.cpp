#include <SarvikBLL/datacenter/MarketWeb.h>

#include <SarvikBLL/StockService.h>

#include <SarvikCommon/ReceiveKLineData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveOptionStockData.h>
#include <SarvikCommon/ReceiveTimerData.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendKLineData.h>
#include <SarvikCommon/SendOptionStockData.h>
#include <SarvikCommon/SendTimerData.h>
#include <SarvikCommon/SendTransactionData.h>

#include <mutex>

namespace {

MarketWeb serviceWeb()
{
    MarketWeb w;
    w.kline = [](const SendKLineData& q, ResponseListDataTemplate<ReceiveKLineData>& a) { StockService::getStockKLine(q, a); };
    w.timer = [](const SendTimerData& q, ResponseListDataTemplate<ReceiveTimerData>& a) { StockService::getTimer(q, a); };
    w.deals = [](const SendTransactionData& q, QVector<Market::QuoteDef::Transaction>& a) {
        StockService::getTransaction(q, a);
    };
    w.timerDeals = [](const SendTransactionData& q, QVector<Market::QuoteDef::TimeSharingTrade>& a) {
        StockService::getTransaction(q, a);
    };
    w.watchList = [](const SendOptionStockData& q, MarketWeb::WatchListAnswer& a) {
        StockService::getCurrentUserOptionStockList(q, a);
    };
    return w;
}

std::mutex& webMutex()
{
    static std::mutex m;
    return m;
}

MarketWeb& installed()
{
    static MarketWeb w = serviceWeb();
    return w;
}

} // namespace

MarketWeb MarketWeb::current()
{
    std::lock_guard<std::mutex> lock(webMutex());
    return installed();
}

void MarketWeb::install(const MarketWeb& web)
{
    MarketWeb next = serviceWeb();
    if (web.kline) next.kline = web.kline;
    if (web.timer) next.timer = web.timer;
    if (web.deals) next.deals = web.deals;
    if (web.timerDeals) next.timerDeals = web.timerDeals;
    if (web.watchList) next.watchList = web.watchList;
    std::lock_guard<std::mutex> lock(webMutex());
    installed() = next;
}

void MarketWeb::reset()
{
    std::lock_guard<std::mutex> lock(webMutex());
    installed() = serviceWeb();
}
