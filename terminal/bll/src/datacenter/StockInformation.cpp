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
    t.recordType = r.tickHeader.type;
    t.recordLength = r.tickHeader.length;
    t.key = r.key;
    t.date = r.tradingDate;
    t.time = r.tradingTime;
    t.date2 = r.updateDate;
    t.time2 = r.updateTime;
    std::memcpy(t.timeInfo, r.timeText, sizeof t.timeInfo);
    t.timeInfo[sizeof t.timeInfo - 1] = '\0';
}

// Copy-on-write: the published image is never changed, a changed copy replaces it. The sort
// image, where given, follows the snapshot under the same lock.
template <typename Change>
void rewrite(QReadWriteLock& lock, boost::shared_ptr<TickInner>& snap, Change change, SortImage* sort = nullptr)
{
    QWriteLocker locker(&lock);
    auto next = boost::make_shared<TickInner>(*snap);
    change(*next);
    if (sort) sort->setSnapshot(*next);
    snap = std::move(next);
}

TickLevel levelOf(const Market::QuoteDef::QuoteLevel& q)
{
    TickLevel l;
    l.price = q.price;
    l.volume = q.volume;
    l.orders = q.orderCount;
    return l;
}

// An image with every field 0 (the type's own defaults name a record kind).
boost::shared_ptr<TickInner> zeroImage()
{
    auto t = boost::make_shared<TickInner>();
    t->recordType = 0;
    t->recordLength = 0;
    return t;
}

} // namespace

StockInformation::StockInformation()
    : quoteSnap(zeroImage())
    , tickQuoteSnap(zeroImage())
{
}

StockInformation::~StockInformation() = default;

void StockInformation::setQuoteInstrumentInfo(const QuoteInstrumentInfo& record)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    instrumentInfo = record;
    m_sortImage.setRecord(instrumentInfo, kPreCloseAt);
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

std::string StockInformation::getName() const
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    return instrumentInfo.name();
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
        t.activeSellVolume = r->sellVolume;
        t.activeBuyVolume = r->buyVolume;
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
        t.turnover = r->amount;
        t.bidLevelCount = r->bidLevelCount;
        t.askLevelCount = r->askLevelCount;
        t.timeStatus = r->timeStatus;
        t.bookDepth = 0;
        t.bidLevels[0] = levelOf(r->bid[0]);
        t.askLevels[0] = levelOf(r->ask[0]);
    }, &m_sortImage);
}

void StockInformation::updateSnapShotL1(const Market::QuoteDef::L1TickEx* r)
{
    if (!r) return;
    rewrite(m_quoteSnapLock, quoteSnap, [r](TickInner& t) {
        t.activeSellVolume = r->sellVolume;
        t.activeBuyVolume = r->buyVolume;
        t.tradingPhase = r->tradingPhase;
        copyHead(t, *r);
        t.open = r->open;
        t.high = r->high;
        t.low = r->low;
        t.last = r->last;
        t.close = r->close;
        t.preClose = r->preClose;
        t.volume = r->volume;
        t.turnover = r->amount;
        t.timeStatus = r->timeStatus;
        t.bidLevels[0].price = r->bidPrice[0];
        t.bidLevels[0].volume = r->bidVolume[0];
        t.askLevels[0].price = r->askPrice[0];
        t.askLevels[0].volume = r->askVolume[0];
        t.level1Time = r->tickTime;
        t.bookDepth = 0;
        t.bidLevelCount = 5;
        t.askLevelCount = 5;
    }, &m_sortImage);
}

void StockInformation::updateQuote10L2(const Market::QuoteDef::L2TickEx* r)
{
    if (!r) return;
    rewrite(m_tickQuoteSnapLock, tickQuoteSnap, [r](TickInner& t) {
        copyHead(t, *r);
        t.bookDepth = 10;
        for (int i = 0; i < 10; ++i) {
            t.bidLevels[i] = levelOf(r->bid[i]);
            t.askLevels[i] = levelOf(r->ask[i]);
        }
    });
}

void StockInformation::updateQuote10L1(const Market::QuoteDef::L1TickEx* r)
{
    if (!r) return;
    rewrite(m_tickQuoteSnapLock, tickQuoteSnap, [r](TickInner& t) {
        t.activeSellVolume = r->sellVolume;
        t.activeBuyVolume = r->buyVolume;
        t.tradingPhase = r->tradingPhase;
        copyHead(t, *r);
        t.bookDepth = 5;
        t.bidLevelCount = 5;
        t.askLevelCount = 5;
        for (int i = 0; i < 5; ++i) {
            t.bidLevels[i].price = r->bidPrice[i];
            t.bidLevels[i].volume = r->bidVolume[i];
            t.askLevels[i].price = r->askPrice[i];
            t.askLevels[i].volume = r->askVolume[i];
        }
    });
}

void StockInformation::updateSnapSimple(const Market::QuoteDef::SnapshotSimple& s)
{
    rewrite(m_quoteSnapLock, quoteSnap, [&s](TickInner& t) {
        t.key.exchange = s.key.exchange;
        t.key.setCode(s.key.code, strnlen(s.key.code, sizeof s.key.code));
        t.date = t.date2 = s.date;
        t.time = t.time2 = s.time;
        t.open = s.open;
        t.high = s.high;
        t.low = s.low;
        t.last = s.last;
        t.close = s.close;
        t.preClose = s.preClose;
        t.volume = s.volume;
        t.turnover = static_cast<double>(s.amount);
        t.numTrades = s.numTrades;
        t.activeSellVolume = s.sellVolume;
        t.activeBuyVolume = s.buyVolume;
        t.turnoverRate = s.turnoverRate;
        t.swingRate = s.swingRate;
        t.totalValue = s.tasset;
        t.peRatio = s.pe;
        t.netAssets = s.totalNetAsset;
        t.floatValue = s.masset;
        t.limitUpPrice = s.limitUpPrice;
        t.limitDownPrice = s.limitDownPrice;
        t.bidLevels[0].price = s.bidPrice;
        t.bidLevels[0].volume = static_cast<std::int64_t>(s.bidVolume);
        t.askLevels[0].price = s.askPrice;
        t.askLevels[0].volume = static_cast<std::int64_t>(s.askVolume);
        t.bookDepth = 0;
        if (t.bidLevelCount < 1) t.bidLevelCount = 1;
        if (t.askLevelCount < 1) t.askLevelCount = 1;
    }, &m_sortImage);
}

void StockInformation::updateSnapSimpleNew(const Market::QuoteDef::SnapshotSimple& s)
{
    rewrite(m_quoteSnapLock, quoteSnap, [&s](TickInner& t) {
        t.key.exchange = s.key.exchange;
        t.key.setCode(s.key.code, strnlen(s.key.code, sizeof s.key.code));
        t.time2 = s.time;
        t.last = s.last;
        t.preClose = s.preClose;
    }, &m_sortImage);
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
    m_sortImage.setRecord(instrumentInfo, kPreCloseAt);
}

void StockInformation::setPreClose(double value)
{
    std::lock_guard<std::mutex> lock(m_recordMutex);
    instrumentInfo.setDouble(kPreCloseAt, value);
    m_sortImage.setRecord(instrumentInfo, kPreCloseAt);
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
    {
        QWriteLocker lock(&m_todayTimeLock);
        todayTimeLine.clear();
    }
    {
        QWriteLocker lock(&m_multiDayLock);
        multiDayTimeLine.clear();
    }
    {
        QWriteLocker lock(&m_transactionLock);
        transactions.clear();
    }
    {
        QWriteLocker lock(&m_timerTransactionLock);
        timerTransactions.clear();
    }
    const Market::Quote::InstrumentKey key = getKey();
    auto cleared = zeroImage();
    cleared->recordType = 1004;
    cleared->recordLength = 825;
    cleared->key = key;
    {
        QWriteLocker lock(&m_quoteSnapLock);
        cleared->level1Time = quoteSnap->level1Time;
        m_sortImage.setSnapshot(*cleared);
        quoteSnap = cleared;
    }
    auto book = boost::make_shared<TickInner>(*cleared);
    {
        QWriteLocker lock(&m_tickQuoteSnapLock);
        book->level1Time = tickQuoteSnap->level1Time;
        tickQuoteSnap = book;
    }
}
