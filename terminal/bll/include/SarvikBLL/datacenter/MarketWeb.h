#pragma once

// The web requests the market data centre and its instrument models make: K-line pages,
// time-share, deals and the watch list with quote values. By default they go to the stock
// service; tests put in-process answers here before the centre is used. Any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/QuoteDef.h>

#include <QVector>

#include <functional>

class ReceiveKLineData;
class ReceiveNomalHeader;
class ReceiveOptionStockData;
class ReceiveTimerData;
class SendKLineData;
class SendOptionStockData;
class SendTimerData;
class SendTransactionData;
template <typename Header, typename Body> class ResponseJsonTemplate;
template <typename T> class ResponseListDataTemplate;

struct SARVIKBLL_API MarketWeb {
    using WatchListAnswer = ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveOptionStockData>>;

    std::function<void(const SendKLineData&, ResponseListDataTemplate<ReceiveKLineData>&)> kline;
    std::function<void(const SendTimerData&, ResponseListDataTemplate<ReceiveTimerData>&)> timer;
    std::function<void(const SendTransactionData&, QVector<Market::QuoteDef::Transaction>&)> deals;
    std::function<void(const SendTransactionData&, QVector<Market::QuoteDef::TimeSharingTrade>&)> timerDeals;
    std::function<void(const SendOptionStockData&, WatchListAnswer&)> watchList;

    // A copy of the installed requests (the stock service's unless replaced).
    static MarketWeb current();
    // Replaces the requests; a member left empty keeps the stock service's.
    static void install(const MarketWeb& web);
    // Back to the stock service.
    static void reset();
};
