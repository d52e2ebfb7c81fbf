#pragma once

#include <SarvikBLL/ExtQuote.h>
#include <SarvikBLL/Export.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/KlineInner.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/communication/StockRelateInfo.h>

#include <boost/signals2/signal.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The centre's subscription kinds: 1 to 5 single instruments, counted per subscriber; 6 to
// 10 lists, each kind holding one list at a time.
enum SUBMSGTYPE : int {
    SubSnapshot = 1,
    SubKLine = 2,
    KLineMsg = SubKLine,
    SubTransaction = 3,
    SubTimeLine = 4,
    SubQuote10 = 5,
    SubBlockList = 6,
    BlockSnapShotMsg = SubBlockList,
    SubSortedWindow = 7,
    SubWatchList = 8,
    TradeOptionListMsg = SubWatchList,
    SubPositionList = 9,
    SubComponentList = 10,
    IndexStockListMsg = SubComponentList,
};

// What the quote data channels ask of the market data centre: its instrument records and
// live data, its counted subscriptions and its push signals. The centre installs an
// implementation at start-up; tests install a fake.
//
// Subscriptions are counted per instrument and kind: every add is matched by one remove.
// Resubscription after a reconnection covers every key the centre counts, so no channel
// sets or clears a process-wide flag for itself. The related-instrument record of a
// snapshot subscription is kept per instrument.
//
// Signals are raised on the centre's producer thread (the quote client's); their slots run
// there and must only read a few values and queue the work.
class SARVIKBLL_API IQuoteDataCenter {
public:
    using Key = Market::Quote::InstrumentKey;

    virtual ~IQuoteDataCenter();

    boost::signals2::signal<void(const ExtQuote&)> sigQuote10;
    boost::signals2::signal<void(const ExtQuote&)> sigSnapshot;
    boost::signals2::signal<void(const Market::QuoteDef::CloseQuote&)> sigCloseQuote;
    boost::signals2::signal<void(int)> sigDataRefresh;
    boost::signals2::signal<void(const Key&)> sigPreCloseChanged;
    boost::signals2::signal<void(const Key&, int)> sigTransactionCount;
    boost::signals2::signal<void(const Key&, int)> sigTimerTransactionCount;
    boost::signals2::signal<void(const Key&, int)> sigKLineChanged;
    boost::signals2::signal<void(const Key&)> sigTimeLineChanged;
    boost::signals2::signal<void(int)> sigBasicInfoRefresh;
    boost::signals2::signal<void(std::vector<ExtQuote>&)> sigBlockList;
    boost::signals2::signal<void(const std::vector<Key>&)> sigPageKeys;
    boost::signals2::signal<void(std::vector<ExtQuote>&)> sigWatchList;
    boost::signals2::signal<void(const std::vector<Key>&)> sigWatchKeys;

    // --- Instruments (any thread) -----------------------------------------------------------
    // A copy of the instrument record; false when the centre does not know the instrument.
    virtual bool getInstrumentInfo(const QString& code, int exchange, Market::QuoteDef::QuoteInstrumentInfo& out) = 0;
    // The record with the live snapshot; false without a live model.
    virtual bool getQuote(const Key& key, ExtQuote& out) = 0;
    virtual QString getInstrumentName(const Key& key) = 0;
    virtual bool checkAnPanData(const QString& code, int exchange) = 0;

    // --- Counted subscriptions --------------------------------------------------------------
    virtual void updateExistStockMsg(const Key& key, SUBMSGTYPE kind, bool add) = 0;
    virtual void setRelateInfo(const Key& key, const StockRelateInfo& relate) = 0;
    virtual void subQuote10(const Key& key) = 0;
    virtual void unSubQuote10(const Key& key) = 0;
    // Add one kind-3 subscriber and announce the held count at once; false (nothing added)
    // when the centre does not know the instrument.
    virtual bool subTransaction(const Key& key) = 0;
    virtual bool subTimerTransaction(const Key& key) = 0;
    virtual void onCloseQuotation(const Key& key, const QString& timeText) = 0;

    // --- Deals ------------------------------------------------------------------------------
    virtual void getTransaction(const Key& key, int start, int count, QList<Market::QuoteDef::Transaction>& out,
                                double& preClose, int& precision) = 0;
    virtual void getTimerTransaction(const Key& key, int start, int count,
                                     QList<Market::QuoteDef::TimeSharingTrade>& out, double& preClose) = 0;

    // --- K-lines ----------------------------------------------------------------------------
    virtual void subKLine(const Key& key, bool fetchToday) = 0;
    virtual void unsubKLine(const Key& key) = 0;
    virtual void getKLineListTime(KLineSendData& request, QList<QDateTime>& times, bool subscribe) = 0;
    virtual void getKLine1(const KLineSendData& request, std::vector<KlineInner>& out) = 0;
    virtual void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out) = 0;
    // A number that changes whenever the request's bars may have changed, read before the
    // bars; 0 when not known, and then the bars are fetched every time. Any thread.
    virtual std::uint64_t getKLineRevision(const KLineSendData& request);
    virtual void getDyKLineTime(const KLineSendData& request, int count, QList<QDateTime>& out) = 0;
    virtual void dyUpdateTime(const KLineSendData& request, QList<QDateTime>& out) = 0;

    // --- Time-share -------------------------------------------------------------------------
    virtual void processTimerLine(TimerKLineSendData& request, QDateTime& first) = 0;
    virtual void unsubTimerLine(const Key& key) = 0;
    virtual void getTimerAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& axis) = 0;
    virtual void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                              int pointsPerDay, double& preClose, bool& hasAverage) = 0;
    // What changed in a request's time-share points since the caller last asked. The caller
    // passes back the `revision` it was given (0 the first time, or after changing the request
    // or the points per day); the answer's first `from` points are those the caller holds,
    // `points` follow them, `total` is their sum. A push costs the points that changed, not
    // the days shown. This default, for centres that cannot tell, answers with every point.
    struct TimeLineChanges {
        std::uint64_t revision = 0;
        std::size_t from = 0;
        std::size_t total = 0;
        std::vector<Market::QuoteDef::TimeLine> points;
        double preClose = 0;
        bool hasAverage = true;
    };
    virtual void getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, TimeLineChanges& changes);
    // Today's points of an instrument's live model; false without one.
    virtual bool getTodayTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose) = 0;
    virtual void subHistoryTimerLine(const TimerKLineSendData& request) = 0;
    virtual void getHistoryAllTimer(const TimerKLineSendData& request, std::vector<QDateTime>& axis) = 0;
    virtual void getHistoryTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out,
                                     double& basePrice, bool& hasAverage) = 0;

    // --- Lists ------------------------------------------------------------------------------
    virtual void getSnapList(const std::string& block, int sortBy, int direct, int start, int count,
                             std::vector<Key>& keys) = 0;
    virtual void unGetSnapList() = 0;
    virtual void unGetBlockOption() = 0;
    virtual void getselfstockSort(int start, int count, int sortBy, int direct, int exchange) = 0;
    virtual void setSelfupdated(bool changed) = 0;

    // The installed centre, or null. Install before channels are made.
    static IQuoteDataCenter* instance();
    static void install(IQuoteDataCenter* centre);
};
