#pragma once

// The live model of one instrument: its record from the instrument files, the latest snapshot
// and order book, the order queue and the user's own cost data. Push handlers write it from
// several decoder threads; pages read it from theirs. Every store has its own lock and no
// operation holds two. The snapshots are copy-on-write: an update publishes a new TickInner,
// so a pointer a reader holds never changes. The record is read and written under a lock of
// its own (readers get a copy). The K-line, time-share and deal stores join this class with
// their own locks. Any thread.

#include <SarvikBLL/Export.h>
#include <SarvikBLL/QuoteInstrumentInfo.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/TickInner.h>

#include <boost/shared_ptr.hpp>

#include <QDateTime>
#include <QReadWriteLock>

#include <cstdint>
#include <mutex>
#include <vector>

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

    boost::shared_ptr<TickInner> getQuoteSnap() const;
    boost::shared_ptr<TickInner> getTickQuoteSnap() const;

    void updateSnapShotL1(const Market::QuoteDef::L1TickEx* tick);
    void updateSnapShotL2(const Market::QuoteDef::L2TickEx* tick);
    void updateQuote10L1(const Market::QuoteDef::L1TickEx* tick);
    void updateQuote10L2(const Market::QuoteDef::L2TickEx* tick);
    void updateSnapSimple(const Market::QuoteDef::SnapshotSimple& snap);
    void updateSnapSimpleNew(const Market::QuoteDef::SnapshotSimple& snap);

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

    // Resets both snapshots to an empty image of this instrument (market refresh). The
    // time-share and deal stores are emptied first once they exist.
    void ClearStockData();

private:
    double preSettlementLocked(const TickInner& snap) const;
    double priceTick() const;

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
};
