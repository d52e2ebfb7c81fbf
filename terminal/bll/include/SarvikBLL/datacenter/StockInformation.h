#pragma once

// The live model of one instrument: its record from the instrument files, the latest snapshot
// and order book, the order queue and the user's own cost data. Push handlers write it from
// several decoder threads; pages read it from theirs. Every store has its own lock and no
// operation holds two. The snapshots are copy-on-write: an update publishes a new TickInner,
// so a pointer a reader holds never changes. The record is read and written under a lock of
// its own (readers get a copy). The K-line, time-share and deal stores join this class with
// their own locks. Any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/KLineSendData.h>
#include <SarvikBLL/KlineInner.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/SortImage.h>
#include <SarvikBLL/TickInner.h>

#include <boost/shared_ptr.hpp>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QReadWriteLock>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

class SendTransactionData;

struct SelfCustomData {
    std::int32_t quantity = 0;
    double price = 0.0;
};

namespace Market {
namespace QuoteDef {
// The numbers a model derives for its pages; nothing here computes them yet.
struct DerivationCalcInfo {
    double values[16] = {0};
};
// One order-queue push: two values kept as pushed, then bidCount bid entries and askCount
// ask entries in `entries`.
struct OrderQueue {
    std::int64_t value1 = 0;
    std::int64_t value2 = 0;
    std::int32_t bidCount = 0;
    std::int32_t askCount = 0;
    std::vector<std::int32_t> entries;
};
} // namespace QuoteDef
} // namespace Market

// The key of one K-line series: adjustment kind first, then the period.
struct KLineSendDataKey {
    std::int32_t adjustType = 0;
    std::int32_t periodType = 0;
    bool operator<(const KLineSendDataKey& o) const
    {
        return adjustType != o.adjustType ? adjustType < o.adjustType : periodType < o.periodType;
    }
};

// A past day's time-share point with that day's previous close; zero throughout by default.
struct HistoryTimeLine : Market::QuoteDef::TimeLine {
    HistoryTimeLine()
    {
        lowPrice = 0.0;
        lowAvgPrice = 0.0;
    }
    double preClose = 0.0;
};

struct OrderQueueData {
    std::int64_t value1 = 0;
    std::int64_t value2 = 0;
    std::int32_t bidCount = 0;
    std::int32_t askCount = 0;
    std::vector<std::int32_t> bidQueue;
    std::vector<std::int32_t> askQueue;
};

class SARVIKBLL_API StockInformation {
public:
    StockInformation();
    ~StockInformation();
    StockInformation(const StockInformation&) = delete;
    StockInformation& operator=(const StockInformation&) = delete;

    // Record offsets this model reads.
    static constexpr std::size_t kAltPreCloseAt = 322;
    static constexpr std::size_t kPreCloseAt = 330;
    static constexpr std::int32_t kAltPreCloseFlag = 0x10000;

    // The loader's values (written before the model is shared, or under the centre's map lock).
    std::int32_t instrumentKind = 1;
    QDateTime lastListRequestTime;
    std::int32_t tradingDate = 0;
    std::int32_t tradeStartTime = 0;
    std::int32_t tradeEndTime = 0;
    bool isGreyMarket = false;

    void setQuoteInstrumentInfo(const Market::QuoteDef::QuoteInstrumentInfo& record);
    // A consistent copy of the record.
    Market::QuoteDef::QuoteInstrumentInfo getInstrumentInfo() const;
    Market::QuoteDef::QuoteInstrumentInfo getInstrumentBaseInfo() const { return getInstrumentInfo(); }
    Market::Quote::InstrumentKey getKey() const;
    // The record's name alone (no copy of the whole record).
    std::string getName() const;

    boost::shared_ptr<TickInner> getQuoteSnap() const;
    boost::shared_ptr<TickInner> getTickQuoteSnap() const;

    void updateSnapShotL1(const Market::QuoteDef::L1TickEx* tick);
    void updateSnapShotL2(const Market::QuoteDef::L2TickEx* tick);
    void updateQuote10L1(const Market::QuoteDef::L1TickEx* tick);
    void updateQuote10L2(const Market::QuoteDef::L2TickEx* tick);
    void updateSnapSimple(const Market::QuoteDef::SnapshotSimple& snap);
    void updateSnapSimpleNew(const Market::QuoteDef::SnapshotSimple& snap);

    // What sorting reads of this model: the snapshot's and the record's sort columns side by
    // side, read without a lock.
    const SortImage& sortImage() const { return m_sortImage; }

    double getpreSettlement() const;
    bool isPriceValid(double price) const;
    double getIncreaseAmount() const;
    double getIncreaseAmountRate() const;

    void tcpPreClosePriceChanged(const Market::QuoteDef::RespPreClosePrice* push);
    void setPreClose(double value);

    // Takes bidCount + askCount entries; a push whose counts exceed what arrived is refused.
    bool updateOrderData(const Market::QuoteDef::OrderQueue* queue);
    OrderQueueData getOrderData() const;

    SelfCustomData getSelfData() const;
    void setSelfData(double price, int quantity);
    Market::QuoteDef::DerivationCalcInfo* getDerivationCalcInfo() { return &derivationInfo; }
    void setTimerTimeList(const std::vector<QDateTime>& list);
    std::vector<QDateTime> getTimerTimeList() const;

    // Empties today's and the multi-day time-share and both deal stores, then resets both
    // snapshots to an empty image of this instrument (market refresh). Past days and K-line
    // series stay.
    void ClearStockData();

    // --- K-lines (pushes: decoder threads; the rest: channel threads) ------------------------
    // Bars are keyed by (date, time of day), so ordering never depends on a time zone.
    static std::int64_t barKey(std::int32_t date, std::int32_t time)
    {
        return static_cast<std::int64_t>(date) * 1000000000LL + time;
    }
    using KLineSeries = std::map<std::int64_t, KlineInner>;

    void updateTodyKLine1(int count, const Market::QuoteDef::KLine* bars);
    void getTodayKLine1(const Market::Quote::InstrumentKey& key, int& count);
    void getKLineListTime(const KLineSendData& request, QList<QDateTime>& times);
    void dyUpdateTime(const KLineSendData& request, QList<QDateTime>& times);
    void getKLine1(const KLineSendData& request, std::vector<KlineInner>& bars) const;
    void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& bars) const;
    // Today's bars of the day, week and month series take the quote snapshot's last price as
    // their close and its day range: the header and the newest bar then show one price, whether
    // the snapshot or the minute bar came last. True when a bar changed.
    bool quoteIntoTodayBars();
    // Changes with every write to the K-line series of this stock; 0 before the first.
    std::uint64_t getKLineRevision() const;
    void getDyKLineTime(const KLineSendData& request, int n, QList<QDateTime>& times) const;
    // The factor live prices of adjustment kind 1 are scaled by (record offset 433).
    double adjustFactor() const;
    std::int32_t currentTradingDate() const;
    // Bases of today's live week and month bars (volume, amount).
    void weekBase(double& volume, double& amount) const;
    void monthBase(double& volume, double& amount) const;
    static constexpr std::size_t kAdjustFactorAt = 433;

    // --- Time-share ---------------------------------------------------------------------------
    void upDateTimerLine(const Market::QuoteDef::RespPCTimer* push);
    void getTimerFromServer(const TimerKLineSendData& request, int pointsPerDay, const QDateTime& firstMinute);
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out, int pointsPerDay,
                      double& preClose, bool& hasAvgLine, int, int);
    // The points changed since `revision` (the caller's, 0 for none; set to the current one):
    // the first `from` of the `total` points are as the caller holds them, `out` follows them.
    void getTimerLineChanges(const TimerKLineSendData& request, int pointsPerDay, std::uint64_t& revision,
                             std::size_t& from, std::size_t& total, std::vector<Market::QuoteDef::TimeLine>& out,
                             double& preClose, bool& hasAvgLine);
    void getmultiTimerTime(int count, std::vector<QDateTime>& out) const;
    void getTodyTimerLine(std::vector<Market::QuoteDef::TimeLine>& out, double& preClose) const;
    void getHistoryTodyTimerLine(std::vector<Market::QuoteDef::TimeLine>& out, double& preClose, bool& flag) const;
    void subHistoryTimerLine(const TimerKLineSendData& request, const QDate& day, int pointsPerDay);
    void getHistoryAllTime(const QDate& day, std::vector<QDateTime>& out) const;
    void getHistoryTimerLine(const QDate& day, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose,
                             bool& flag) const;
    bool todayTimeLineEmpty() const;
    // Today's points are to be asked again (a reconnect missed minutes, or the last one-day
    // load got no rows); a one-day load that got its rows clears it.
    void markTodayReload() { m_todayReloadPending = true; }
    bool todayReloadPending() const { return m_todayReloadPending; }

    // --- Deals --------------------------------------------------------------------------------
    // Both take `count` records as the push declares; the caller checks the count against
    // what arrived.
    void tcpPushTransaction(const Market::QuoteDef::RespTransaction* push);
    void tcpPushTimerTransaction(const Market::QuoteDef::RespTimerTransaction* push);
    void getTransaction(const Market::Quote::InstrumentKey& key, int start, int count,
                        QList<Market::QuoteDef::Transaction>& out);
    void getTimerTransaction(const Market::Quote::InstrumentKey& key, int start, int count,
                             QList<Market::QuoteDef::TimeSharingTrade>& out);
    int getTransactionTotal() const;
    int getTimerTransactionTotal() const;
    // A push carries only the newest deal, so after every push the latest deals have a gap
    // that a read would ask the web to fill: a latest read asks at most once per interval and
    // in between gives the deals held. The clock gives milliseconds (tests drive it).
    void setDealCompletionPace(std::function<std::int64_t()> clock, std::int64_t intervalMs);
    // The deals kept of each kind, the newest: older ones are asked from the web again when read.
    static constexpr int kDealsKept = 20000;

private:
    bool dealCompletionDue(std::atomic<std::int64_t>& last);
    // K-line builders; the K-line write lock is held.
    void updateM1KLineLocked(const std::vector<Market::QuoteDef::KLine>& bars);
    void updateMKLineLocked(const std::vector<Market::QuoteDef::KLine>& bars, int period, int minutes);
    void updateDayKLineLocked();
    void updateWeekMonthLocked(int period);
    // Today's bar of an adjustment kind from its one-minute bars (false without the day's first minute).
    bool todayBarLocked(int kind, KlineInner& bar) const;
    bool quoteIntoTodayBarsLocked();
    void updatePeriodBarLocked(int kind, int period);
    void storeTransactions(const Market::QuoteDef::Transaction* rows, int count);
    void storeTimerTransactions(const Market::QuoteDef::TimeSharingTrade* rows, int count);
    void getTodayTra(const SendTransactionData& request, bool latest, int start, int count,
                     QList<Market::QuoteDef::Transaction>& out);
    void getTodayTimertra(const SendTransactionData& request, bool latest, int start, int count,
                          QList<Market::QuoteDef::TimeSharingTrade>& out);
    void todayWalkLocked(std::vector<Market::QuoteDef::TimeLine>& out) const;
    double recordPreClose(bool& alternative) const;
    void timeShareReference(double& preClose, bool& hasAvgLine) const;
    // Notes a change of the time-share points from today's minute `firstMinute` on
    // (kAllMinutes: the earlier days, or every minute).
    void timeShareChanged(std::int64_t firstMinute);
    static constexpr std::int64_t kAllMinutes = INT64_MIN;

    double preSettlementLocked(const TickInner& snap) const;
    double priceTick() const;

    // Its record part is written only under m_recordMutex, its snapshot part only under
    // m_quoteSnapLock: one writer per part.
    SortImage m_sortImage;
    mutable std::mutex m_recordMutex;
    Market::QuoteDef::QuoteInstrumentInfo instrumentInfo;
    Market::QuoteDef::DerivationCalcInfo derivationInfo;
    SelfCustomData selfData;
    mutable QReadWriteLock m_quoteSnapLock;
    boost::shared_ptr<TickInner> quoteSnap;
    mutable QReadWriteLock m_tickQuoteSnapLock;
    boost::shared_ptr<TickInner> tickQuoteSnap;
    mutable QReadWriteLock m_orderQueueLock;
    OrderQueueData orderQueue;
    std::vector<QDateTime> timerTimeList;

    // A standard lock: ThreadSanitizer sees what it orders (Qt's lock is built without it).
    mutable std::shared_mutex m_klineLock;
    std::uint64_t klineRevision = 0;  // under m_klineLock
    void markKLineWrite();             // the write lock held
    std::map<KLineSendDataKey, KLineSeries> klineStore;
    double weekBaseVolume = 0, weekBaseAmount = 0, monthBaseVolume = 0, monthBaseAmount = 0;
    // The trading days of the current week or month before today, as the history gave them:
    // the period's live bar is those days and today's bar, so today is never counted twice
    // and the bar moves with today's minutes.
    struct PeriodBase {
        bool known = false;     // false: the history did not tell the days apart; its bar stays
        bool any = false;       // the period holds a day before today
        std::int32_t date = 0;  // the trading day the days were counted for
        float preClose = 0, open = 0, high = 0, low = 0;
        double volume = 0, amount = 0;
    };
    std::map<KLineSendDataKey, PeriodBase> periodBases;

    mutable QReadWriteLock m_todayTimeLock;
    std::atomic<bool> m_todayReloadPending{false};
    std::map<std::int64_t, Market::QuoteDef::TimeLine> todayTimeLine;
    mutable QReadWriteLock m_multiDayLock;
    std::map<std::int64_t, Market::QuoteDef::TimeLine> multiDayTimeLine;
    // The time-share changes, newest last: (revision, first minute changed). Revisions come
    // from one counter for every instrument, so a revision never names another's points.
    mutable std::mutex m_timeShareLogMutex;
    std::vector<std::pair<std::uint64_t, std::int64_t>> timeShareLog;
    mutable QReadWriteLock m_historyTimeLock;
    std::map<std::int32_t, std::vector<HistoryTimeLine>> historyTimeLine;
    mutable QReadWriteLock m_transactionLock;
    std::map<std::int32_t, Market::QuoteDef::Transaction> transactions;
    mutable QReadWriteLock m_timerTransactionLock;
    std::map<std::int32_t, Market::QuoteDef::TimeSharingTrade> timerTransactions;
    std::function<std::int64_t()> m_dealClock;
    std::int64_t m_dealCompletionInterval = 1000;
    std::atomic<std::int64_t> m_lastDealCompletion{INT64_MIN};
    std::atomic<std::int64_t> m_lastTimerDealCompletion{INT64_MIN};
};
