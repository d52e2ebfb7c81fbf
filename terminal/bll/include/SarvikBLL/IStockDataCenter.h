#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>

#include <QString>

#include <string>
#include <vector>

class QDateTime;
class StockSearch;
struct TimerKLineSendData;

// What the foundation asks of the market data centre: its instrument records, its grey-market
// list, previous closes, US option registration, time-share subscriptions and the switch of
// the quote-server link. The centre installs itself at start-up; until then (and in tests
// without one) the foundation sees an empty centre. The centre tells the watch list of a
// server-side change by calling OptionStockCache::dealStockListChange directly.
class SARVIKBLL_API IStockDataCenter {
public:
    virtual ~IStockDataCenter();

    // Every instrument record, by exchange, then by code bytes; fills `out` afresh.
    virtual void getAllInstrument(std::vector<Market::QuoteDef::QuoteInstrumentInfo>& out) = 0;
    // True when the exchange is HKEX and the grey-market list holds the code under HKEX.
    virtual bool checkAnPanData(const QString& code, int exchange) = 0;
    // Asks the stock service for the previous close, stores and returns it.
    virtual double setStockPreClose(const QString& code, int exchange) = 0;
    // Makes a US option an instrument of the centre's own.
    virtual void setOptionStockInformation(const StockSearch& option) = 0;
    // The instrument's type code; false when the centre does not hold it.
    virtual bool instrumentType(const Market::Quote::InstrumentKey& key, int& type) = 0;
    // Requests and subscribes an instrument's time-share data; fills the first time point.
    virtual void processTimerLine(TimerKLineSendData& request, QDateTime& first) = 0;
    virtual void unsubTimerLine(const Market::Quote::InstrumentKey& key) = 0;
    // Switches the quote-server link to another address (a new quote line).
    virtual void tcpChanged(const std::string& address) = 0;
    // True when the quote-server link is up.
    virtual bool isConnection() = 0;

    // The installed centre, or null. Install before other threads ask (start-up, GUI thread).
    static IStockDataCenter* instance();
    static void install(IStockDataCenter* centre);
};
