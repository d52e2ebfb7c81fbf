#include <SarvikBLL/datacenter/StockInformation.h>

#include <QV/Base/Common/Utils.h>

#include <boost/make_shared.hpp>

#include <cstring>
#include <limits>

namespace {

using Market::QuoteDef::QuoteInstrumentInfo;

template <typename Tick>
void copyHead(TickInner& t, const Tick& r)
{
    t.tickHeader = r.tickHeader;
    t.key = r.key;
    t.tradingDate = r.tradingDate;
    t.tradingTime = r.tradingTime;
    t.updateDate = r.updateDate;
    t.updateTime = r.updateTime;
    std::memcpy(t.timeText, r.timeText, sizeof t.timeText);
    t.timeText[sizeof t.timeText - 1] = '\0';
}

// Copy-on-write: the published image is never changed, a changed copy replaces it.
template <typename Change>
void rewrite(QReadWriteLock& lock, boost::shared_ptr<TickInner>& snap, Change change)
{
    QWriteLocker locker(&lock);
    auto next = boost::make_shared<TickInner>(*snap);
    change(*next);
    snap = next;
}

} // namespace

StockInformation::StockInformation()
    : quoteSnap(boost::make_shared<TickInner>())
    , tickQuoteSnap(boost::make_shared<TickInner>())
{
}

StockInformation::~StockInformation() = default;

void StockInformation::setQuoteInstrumentInfo(const QuoteInstrumentInfo& record)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    instrumentInfo = record;
}

QuoteInstrumentInfo StockInformation::getInstrumentInfo() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return instrumentInfo;
}

Market::Quote::InstrumentKey StockInformation::getKey() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    Market::Quote::InstrumentKey key;
    std::memcpy(&key, instrumentInfo.data(), sizeof key);
    key.code[sizeof key.code - 1] = '\0';
    return key;
}

double StockInformation::priceTick() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return instrumentInfo.priceTick();
}

boost::shared_ptr<TickInner> StockInformation::getQuoteSnap() const
{
    QReadLocker lock(&m_quoteSnapLock);
    return quoteSnap;
}

boost::shared_ptr<TickInner> StockInformation::getTickQuoteSnap() const
{
    QReadLocker lock(&m_tickQuoteSnapLock);
    return tickQuoteSnap;
}

void StockInformation::updateSnapShotL2(const Market::QuoteDef::L2TickEx* r)
{
    if (!r) return;
    rewrite(m_quoteSnapLock, quoteSnap, [r](TickInner& t) {
        t.sellVolume = r->sellVolume;
        t.buyVolume = r->buyVolume;
        t.tradingPhase = r->tradingPhase;
        copyHead(t, *r);
        t.open = r->open;
        t.high = r->high;
        t.low = r->low;
        t.last = r->last;
        t.close = r->close;
        t.preClose = r->preClose;
        t.numTrades = r->numTrades;
        t.volume = r->volume;
        t.amount = r->amount;
        t.bidLevelCount = r->bidLevelCount;
        t.askLevelCount = r->askLevelCount;
        t.timeStatus = r->timeStatus;
        t.depth = 0;
        t.bid[0] = r->bid[0];
        t.ask[0] = r->ask[0];
    });
}

void StockInformation::updateSnapShotL1(const Market::QuoteDef::L1TickEx* r)
{
    if (!r) return;
    rewrite(m_quoteSnapLock, quoteSnap, [r](TickInner& t) {
        t.sellVolume = r->sellVolume;
        t.buyVolume = r->buyVolume;
        t.tradingPhase = r->tradingPhase;
        copyHead(t, *r);
        t.open = r->open;
        t.high = r->high;
        t.low = r->low;
        t.last = r->last;
        t.close = r->close;
        t.preClose = r->preClose;
        t.volume = r->volume;
        t.amount = r->amount;
        t.timeStatus = r->timeStatus;
        t.bid[0].price = r->bidPrice[0];
        t.bid[0].volume = r->bidVolume[0];
        t.ask[0].price = r->askPrice[0];
        t.ask[0].volume = r->askVolume[0];
        t.tickTime = r->tickTime;
        t.depth = 0;
        t.bidLevelCount = 5;
        t.askLevelCount = 5;
    });
}

void StockInformation::updateQuote10L2(const Market::QuoteDef::L2TickEx* r)
{
    if (!r) return;
    rewrite(m_tickQuoteSnapLock, tickQuoteSnap, [r](TickInner& t) {
        copyHead(t, *r);
        t.depth = 10;
        for (int i = 0; i < 10; ++i) {
            t.bid[i] = r->bid[i];
            t.ask[i] = r->ask[i];
        }
    });
}

void StockInformation::updateQuote10L1(const Market::QuoteDef::L1TickEx* r)
{
    if (!r) return;
    rewrite(m_tickQuoteSnapLock, tickQuoteSnap, [r](TickInner& t) {
        t.sellVolume = r->sellVolume;
        t.buyVolume = r->buyVolume;
        t.tradingPhase = r->tradingPhase;
        copyHead(t, *r);
        t.depth = 5;
        t.bidLevelCount = 5;
        t.askLevelCount = 5;
        for (int i = 0; i < 5; ++i) {
            t.bid[i].price = r->bidPrice[i];
            t.bid[i].volume = r->bidVolume[i];
            t.ask[i].price = r->askPrice[i];
            t.ask[i].volume = r->askVolume[i];
        }
    });
}

void StockInformation::updateSnapSimple(const Market::QuoteDef::SnapshotSimple& s)
{
    rewrite(m_quoteSnapLock, quoteSnap, [&s](TickInner& t) {
        t.key.exchange = s.key.exchange;
        t.key.setCode(s.key.code, strnlen(s.key.code, sizeof s.key.code));
        t.tradingDate = t.updateDate = s.date;
        t.tradingTime = t.updateTime = s.time;
        t.open = s.open;
        t.high = s.high;
        t.low = s.low;
        t.last = s.last;
        t.close = s.close;
        t.preClose = s.preClose;
        t.volume = s.volume;
        t.amount = static_cast<double>(s.amount);
        t.numTrades = s.numTrades;
        t.sellVolume = s.sellVolume;
        t.buyVolume = s.buyVolume;
        const double extras[8] = {s.turnoverRate, s.swingRate,     s.tasset,       s.pe,
                                  s.totalNetAsset, s.masset, s.limitUpPrice, s.limitDownPrice};
        std::memcpy(t.listExtras, extras, sizeof extras);
        t.bid[0].price = s.bidPrice;
        t.bid[0].volume = static_cast<std::int64_t>(s.bidVolume);
        t.ask[0].price = s.askPrice;
        t.ask[0].volume = static_cast<std::int64_t>(s.askVolume);
        t.depth = 0;
        if (t.bidLevelCount < 1) t.bidLevelCount = 1;
        if (t.askLevelCount < 1) t.askLevelCount = 1;
    });
}

void StockInformation::updateSnapSimpleNew(const Market::QuoteDef::SnapshotSimple& s)
{
    rewrite(m_quoteSnapLock, quoteSnap, [&s](TickInner& t) {
        t.key.exchange = s.key.exchange;
        t.key.setCode(s.key.code, strnlen(s.key.code, sizeof s.key.code));
        t.updateTime = s.time;
        t.last = s.last;
        t.preClose = s.preClose;
    });
}

double StockInformation::preSettlementLocked(const TickInner& snap) const
{
    if (!QV::Base::Common::Utils::equals(snap.preClose, 0.0)) return snap.preClose;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return instrumentInfo.getDouble(kPreCloseAt);
}

double StockInformation::getpreSettlement() const
{
    return preSettlementLocked(*getQuoteSnap());
}

bool StockInformation::isPriceValid(double price) const
{
    return price > priceTick() * 0.5;
}

double StockInformation::getIncreaseAmount() const
{
    // One image: previous close and last price from the same snapshot.
    const auto snap = getQuoteSnap();
    const double pre = preSettlementLocked(*snap);
    const double half = priceTick() * 0.5;
    if (pre > half && snap->last > half) return snap->last - pre;
    return std::numeric_limits<double>::quiet_NaN();
}

double StockInformation::getIncreaseAmountRate() const
{
    const auto snap = getQuoteSnap();
    const double pre = preSettlementLocked(*snap);
    const double half = priceTick() * 0.5;
    if (pre > half && snap->last > half) return (snap->last - pre) / pre;
    return std::numeric_limits<double>::quiet_NaN();
}

void StockInformation::tcpPreClosePriceChanged(const Market::QuoteDef::RespPreClosePrice* push)
{
    if (!push) return;
    std::lock_guard<std::mutex> lock(m_recordMutex);
    const bool alternative = (instrumentInfo.instrumentType() & kAltPreCloseFlag) != 0;
    instrumentInfo.setDouble(alternative ? kAltPreCloseAt : kPreCloseAt, push->preClose);
}

void StockInformation::setPreClose(double value)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    instrumentInfo.setDouble(kPreCloseAt, value);
}

bool StockInformation::updateOrderData(const Market::QuoteDef::OrderQueue* q)
{
    if (!q) return false;
    const std::int64_t bids = q->bidCount > 0 ? q->bidCount : 0;
    const std::int64_t asks = q->askCount > 0 ? q->askCount : 0;
    if (bids + asks > static_cast<std::int64_t>(q->entries.size())) return false;
    OrderQueueData next;
    next.value1 = q->value1;
    next.value2 = q->value2;
    next.bidCount = q->bidCount;
    next.askCount = q->askCount;
    next.bidQueue.assign(q->entries.begin(), q->entries.begin() + bids);
    next.askQueue.assign(q->entries.begin() + bids, q->entries.begin() + bids + asks);
    QWriteLocker lock(&m_orderQueueLock);
    orderQueue = std::move(next);
    return true;
}

OrderQueueData StockInformation::getOrderData() const
{
    QReadLocker lock(&m_orderQueueLock);
    return orderQueue;
}

SelfCustomData StockInformation::getSelfData() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return selfData;
}

void StockInformation::setSelfData(double price, int quantity)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    selfData.price = price;
    selfData.quantity = quantity;
}

void StockInformation::setTimerTimeList(const std::vector<QDateTime>& list)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    timerTimeList = list;
}

std::vector<QDateTime> StockInformation::getTimerTimeList() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return timerTimeList;
}

void StockInformation::ClearStockData()
{
    // The time-share and deal stores are emptied here first once they exist.
    const Market::Quote::InstrumentKey key = getKey();
    auto cleared = boost::make_shared<TickInner>();
    cleared->tickHeader.type = 1004;
    cleared->tickHeader.length = 825;
    cleared->key = key;
    {
        QWriteLocker lock(&m_quoteSnapLock);
        cleared->tickTime = quoteSnap->tickTime;
        quoteSnap = cleared;
    }
    auto book = boost::make_shared<TickInner>(*cleared);
    {
        QWriteLocker lock(&m_tickQuoteSnapLock);
        book->tickTime = tickQuoteSnap->tickTime;
        tickQuoteSnap = book;
    }
}
