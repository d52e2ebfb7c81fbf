#include "VDEParser2.h"

#include "FieldReader.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Common/Utils.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <condition_variable>
#include <ctime>
#include <fstream>
#include <sstream>

namespace QV {
namespace Base {
namespace MDParser {

using namespace QV::Base::Adapter;
using QV::Base::Common::Utils;

namespace {

// A packet in an inbox: its length and source name, then its bytes, padded to 8.
struct PacketHead {
    std::int32_t length;
    char source[8]; // zero after the name
};

constexpr std::size_t recordSize(std::int32_t packetLength)
{
    return (sizeof(PacketHead) + static_cast<std::size_t>(packetLength) + 7) & ~std::size_t(7);
}

enum Template : std::uint32_t { kAuction = 3107, kIndex = 3113, kTrade = 3201, kSnapshot = 3202 };

// The machine's local date and time (hhmmssmmm); the calendar part is worked out once a second.
void localNow(std::int32_t& date, std::int32_t& time)
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    thread_local std::time_t lastSecond = -1;
    thread_local std::int32_t day = 0, hhmmss = 0;
    if (ts.tv_sec != lastSecond) {
        std::tm t;
        localtime_r(&ts.tv_sec, &t);
        day = (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
        hhmmss = t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec;
        lastSecond = ts.tv_sec;
    }
    date = day;
    time = hhmmss * 1000 + static_cast<std::int32_t>(ts.tv_nsec / 1000000);
}


bool isUnsigned(fast::FieldType type)
{
    return type == fast::FieldType::UInt32 || type == fast::FieldType::UInt64;
}

std::int64_t wholeOther(fast::FieldType type, const fast::Value& v);

// A field's value as a whole number, whatever its FAST type; unsigned integers, the common
// case, in line.
[[gnu::always_inline]] inline std::int64_t whole(fast::FieldType type, const fast::Value& v)
{
    if (isUnsigned(type))
        return v.integer > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v.integer);
    return wholeOther(type, v);
}

std::int64_t wholeOther(fast::FieldType type, const fast::Value& v)
{
    switch (type) {
    case fast::FieldType::Int32:
    case fast::FieldType::Int64:
        return v.asInt64();
    case fast::FieldType::UInt32:
    case fast::FieldType::UInt64:
        return v.integer > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(v.integer);
    case fast::FieldType::Decimal: {
        std::int64_t m = v.mantissa;
        for (int e = v.exponent; e > 0 && m < INT64_MAX / 10 && m > INT64_MIN / 10; --e) m *= 10;
        for (int e = v.exponent; e < 0; ++e) m /= 10;
        return m;
    }
    default: {
        // Texts that carry numbers (as some feeds send them) read as decimal integers.
        std::int64_t n = 0;
        for (std::uint32_t i = 0; i < v.size && v.data[i] >= '0' && v.data[i] <= '9' && n < INT64_MAX / 10; ++i)
            n = n * 10 + (v.data[i] - '0');
        return n;
    }
    }
}

// A field's value as a double. Unsigned values above the signed range are scaled from the
// unsigned value, not from a saturated one.
[[gnu::always_inline]] inline double real(fast::FieldType type, const fast::Value& v)
{
    return isUnsigned(type) ? static_cast<double>(v.integer) : static_cast<double>(whole(type, v));
}

// A field's value divided by `divisor` with truncation, saturated only when the quotient
// itself does not fit 64 bits.
[[gnu::always_inline]] inline std::int64_t quotient(fast::FieldType type, const fast::Value& v, std::int64_t divisor)
{
    if (!isUnsigned(type)) return whole(type, v) / divisor;
    const std::uint64_t q = v.integer / static_cast<std::uint64_t>(divisor);
    return q > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(q);
}

// A volume in thousandths as a whole number, truncated and saturated: the same as
// saturate(real / 1000.0) but without the division for the common unsigned values. Below
// 2^43 the quotient is exact in a double and a fraction of at least 1/1000 cannot round to
// the next whole number, so both give the integer quotient.
template <typename Int>
[[gnu::always_inline]] inline Int thousandths(fast::FieldType type, const fast::Value& v)
{
    if (isUnsigned(type) && v.integer < (std::uint64_t(1) << 43)) {
        const std::uint64_t q = v.integer / 1000;
        return q > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) ? std::numeric_limits<Int>::max()
                                                                                : static_cast<Int>(q);
    }
    return field::saturate<Int>(real(type, v) / 1000.0);
}

// Times scaled to hhmmssmmm; a value the stream should never send wraps instead of overflowing.
std::int32_t scaled32(std::int64_t v, std::int64_t factor)
{
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(v) * static_cast<std::uint64_t>(factor));
}

char firstChar(const fast::Value& v)
{
    return v.size > 0 ? v.data[0] : '\0';
}

void copyId(BaseMD& md, const fast::Value& v)
{
    std::size_t n = 0;
    while (n < v.size && n < 31 && v.data[n] != '\0') ++n;
    if (n) std::memcpy(md.m_instrumentKey.m_instrumentID, v.data, n);
    md.m_instrumentKey.m_instrumentID[n] = '\0';
}

template <typename Record>
void startRecord(Record& r, MsgType type, std::int32_t length, const char* source, std::int32_t tradingDay)
{
    field::blank(r, type, length);
    std::memcpy(r.m_source, source, sizeof r.m_source); // zero-padded like the blank record
    r.m_instrumentKey.m_exchangeID = Exchange::SSE;
    r.m_tradingDay = tradingDay;
}

// A record's id: its text up to the first NUL, within the id field.
inline std::size_t idLength(const char* id)
{
    return strnlen(id, sizeof(QV::Base::Adapter::InstrumentKey::m_instrumentID));
}

// What each field of the four templates becomes: the targets the compiled plans deliver.
enum Target : int {
    kNone = -1,
    // 3201
    TradeId, TradeStatus, TradeTime, TradeGroup, TradeIndex, TradeBuy, TradeSell, TradePrice, TradeVolume, TradeMoney,
    TradeFlag,
    // 3107
    AuctionId, AuctionStatus, AuctionTime, AuctionPrice, AuctionQty, AuctionLeftover, AuctionSide,
    // 3113
    IndexId, IndexStatus, IndexTime, IndexPreClose, IndexOpen, IndexHigh, IndexLow, IndexLast, IndexClose, IndexVolume,
    IndexTurnover,
    // 3202
    SnapId, SnapTime, SnapImageStatus, SnapOpen, SnapHigh, SnapLow, SnapLast, SnapClose, SnapPreClose, SnapIopv,
    SnapEtfBidCount, SnapEtfBidVolume, SnapEtfBidMoney, SnapEtfAskCount, SnapEtfAskVolume, SnapEtfAskMoney, SnapYield,
    SnapTradeCount, SnapTradeVolume, SnapTradeMoney, SnapBidTotalLevel, SnapBidTotalCount, SnapBidTotalVolume,
    SnapBidAvgPrice, SnapBidAvgPrice2, SnapBidMaxDuration, SnapBidCancelCount, SnapBidCancelVolume, SnapBidCancelMoney,
    SnapAskTotalLevel, SnapAskTotalCount, SnapAskTotalVolume, SnapAskAvgPrice, SnapAskAvgPrice2, SnapAskMaxDuration,
    SnapAskCancelCount, SnapAskCancelVolume, SnapAskCancelMoney, SnapPhase,
    // the books of 3202: the level sequences, a level's fields, its queue and an entry's fields
    BidLevels, OfferLevels, LevelOperator, LevelPrice, LevelVolume, LevelOrders, Queue, QueueOperator, QueueEntry,
    QueueVolume,
};

int topField(std::uint32_t templateId, std::uint32_t id)
{
    switch (templateId) {
    case kTrade:
        switch (id) {
        case 48: return TradeId;
        case 10121: return TradeStatus;
        case 10013: return TradeTime;
        case 10115: return TradeGroup;
        case 10011: return TradeIndex;
        case 10179: return TradeBuy;
        case 10180: return TradeSell;
        case 10014: return TradePrice;
        case 10015: return TradeVolume;
        case 10016: return TradeMoney;
        case 10192: return TradeFlag;
        }
        break;
    case kAuction:
        switch (id) {
        case 48: return AuctionId;
        case 10121: return AuctionStatus;
        case 10178: return AuctionTime;
        case 44: return AuctionPrice;
        case 10127: return AuctionQty;
        case 151: return AuctionLeftover;
        case 54: return AuctionSide;
        }
        break;
    case kIndex:
        switch (id) {
        case 48: return IndexId;
        case 10121: return IndexStatus;
        case 10178: return IndexTime;
        case 10007: return IndexPreClose;
        case 10006: return IndexOpen;
        case 10009: return IndexHigh;
        case 10010: return IndexLow;
        case 10008: return IndexLast;
        case 10205: return IndexClose;
        case 387: return IndexVolume;
        case 10118: return IndexTurnover;
        }
        break;
    case kSnapshot:
        switch (id) {
        case 48: return SnapId;
        case 10178: return SnapTime;
        case 10146: return SnapImageStatus;
        case 10018: return SnapOpen;
        case 332: return SnapHigh;
        case 333: return SnapLow;
        case 31: return SnapLast;
        case 10204: return SnapClose;
        case 140: return SnapPreClose;
        case 10057: return SnapIopv;
        case 10193: return SnapEtfBidCount;
        case 10194: return SnapEtfBidVolume;
        case 10195: return SnapEtfBidMoney;
        case 10196: return SnapEtfAskCount;
        case 10197: return SnapEtfAskVolume;
        case 10198: return SnapEtfAskMoney;
        case 10060: return SnapYield;
        case 8503: return SnapTradeCount;
        case 387: return SnapTradeVolume;
        case 8504: return SnapTradeMoney;
        case 10070: return SnapBidTotalLevel;
        case 10190: return SnapBidTotalCount;
        case 10043: return SnapBidTotalVolume;
        case 10039: return SnapBidAvgPrice;
        case 10116: return SnapBidAvgPrice2;
        case 10203: return SnapBidMaxDuration;
        case 10184: return SnapBidCancelCount;
        case 10185: return SnapBidCancelVolume;
        case 10186: return SnapBidCancelMoney;
        case 10071: return SnapAskTotalLevel;
        case 10191: return SnapAskTotalCount;
        case 10044: return SnapAskTotalVolume;
        case 10040: return SnapAskAvgPrice;
        case 10117: return SnapAskAvgPrice2;
        case 10202: return SnapAskMaxDuration;
        case 10187: return SnapAskCancelCount;
        case 10188: return SnapAskCancelVolume;
        case 10189: return SnapAskCancelMoney;
        case 8538: return SnapPhase;
        }
        break;
    default:
        break;
    }
    return kNone;
}

// Binds the fields the records use. Fields inside groups are skipped; in snapshots, the
// top-level sequences "BidLevels" and "OfferLevels" are the books, any sequence inside one
// of their levels is that level's order queue.
int bindField(const fast::FieldPlace& place)
{
    const fast::Instruction& f = place.field;
    bool inGroup = false;
    std::vector<const fast::Instruction*> sequences;
    for (const fast::Instruction* p : place.parents) {
        if (p->type == fast::FieldType::Group) inGroup = true;
        else sequences.push_back(p);
    }
    auto isBook = [&](const fast::Instruction* s, std::size_t at) {
        // A book is a top-level sequence of a snapshot, outside every group.
        for (std::size_t i = 0; i < at; ++i)
            if (place.parents[i]->type == fast::FieldType::Group) return false;
        return place.templateId == kSnapshot && at == 0 && (s->name == "BidLevels" || s->name == "OfferLevels");
    };
    auto parentIndex = [&](const fast::Instruction* s) {
        std::size_t i = 0;
        while (place.parents[i] != s) ++i;
        return i;
    };
    if (f.type == fast::FieldType::Group) return kNone;
    if (f.type == fast::FieldType::Sequence) {
        if (sequences.empty()) {
            if (!isBook(&f, place.parents.size())) return kNone;
            return f.name == "BidLevels" ? BidLevels : OfferLevels;
        }
        if (sequences.size() == 1 && isBook(sequences[0], parentIndex(sequences[0]))) return Queue;
        return kNone;
    }
    if (inGroup) return kNone;
    if (sequences.empty()) return topField(place.templateId, f.id);
    if (!isBook(sequences[0], parentIndex(sequences[0]))) return kNone;
    if (sequences.size() == 1) {
        switch (f.id) {
        case 10147: return LevelOperator;
        case 44: return LevelPrice;
        case 39: return LevelVolume;
        case 10067: return LevelOrders;
        }
        return kNone;
    }
    if (sequences.size() == 2) {
        switch (f.id) {
        case 10148: return QueueOperator;
        case 10149: return QueueEntry;
        case 38: return QueueVolume;
        }
    }
    return kNone;
}

} // namespace

VdePriceLevel* VdeBook::find(std::int32_t raw)
{
    const std::size_t at = position(raw);
    return at < m_size && m_levels[at].raw == raw ? &m_levels[at] : nullptr;
}

VdePriceLevel& VdeBook::operator[](std::int32_t raw)
{
    const std::size_t at = position(raw);
    if (at < m_size && m_levels[at].raw == raw) return m_levels[at];
    if (m_size == m_levels.size()) m_levels.emplace_back();
    // The spare level past the end moves into place; the levels behind it move up by one.
    std::rotate(m_levels.begin() + static_cast<std::ptrdiff_t>(at), m_levels.begin() + static_cast<std::ptrdiff_t>(m_size),
                m_levels.begin() + static_cast<std::ptrdiff_t>(m_size) + 1);
    ++m_size;
    VdePriceLevel& level = m_levels[at];
    blank(level);
    level.raw = raw;
    return level;
}

void VdeBook::grow()
{
    m_levels.emplace_back();
}

void VdeBook::settle()
{
    const std::size_t first = m_size, n = m_pending;
    m_pending = 0;
    if (n == 0) return;
    auto begin = m_levels.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = begin + static_cast<std::ptrdiff_t>(n);
    // A side's levels come in price order, ascending or descending, into an empty book: kept
    // as they are or turned round at once.
    if (first == 0) {
        bool ascending = true, descending = true;
        for (auto it = begin + 1; it != end && (ascending || descending); ++it) {
            ascending = ascending && (it - 1)->raw < it->raw;
            descending = descending && (it - 1)->raw > it->raw;
        }
        if (ascending || descending) {
            if (descending) std::reverse(begin, end);
            m_size = n;
            return;
        }
    }
    // Otherwise each in turn; the levels before m_size + k that are not in the book are
    // spare storage of replaced levels.
    for (std::size_t k = 0; k < n; ++k) {
        if (m_size != first + k) std::swap(m_levels[m_size], m_levels[first + k]);
        place();
    }
}

void VdeBook::place()
{
    const std::int32_t raw = m_levels[m_size].raw;
    const std::size_t at = position(raw);
    if (at < m_size && m_levels[at].raw == raw) {
        // The later level of a price replaces the earlier; the earlier's storage stays spare.
        std::swap(m_levels[at], m_levels[m_size]);
        return;
    }
    std::rotate(m_levels.begin() + static_cast<std::ptrdiff_t>(at), m_levels.begin() + static_cast<std::ptrdiff_t>(m_size),
                m_levels.begin() + static_cast<std::ptrdiff_t>(m_size) + 1);
    ++m_size;
}

void VdeBook::erase(std::int32_t raw)
{
    const std::size_t at = position(raw);
    if (at >= m_size || m_levels[at].raw != raw) return;
    std::rotate(m_levels.begin() + static_cast<std::ptrdiff_t>(at), m_levels.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                m_levels.begin() + static_cast<std::ptrdiff_t>(m_size));
    --m_size;
}

std::size_t VdeBook::position(std::int32_t raw) const
{
    // Levels come in price order, so the last is the common place for a new one; the
    // ends (the best bid and the best offer) are the common places for a change.
    if (m_size == 0 || m_levels[m_size - 1].raw < raw) return m_size;
    if (m_levels[m_size - 1].raw == raw) return m_size - 1;
    if (m_levels[0].raw >= raw) return 0;
    auto it = std::lower_bound(m_levels.begin(), m_levels.begin() + static_cast<std::ptrdiff_t>(m_size), raw,
                               [](const VdePriceLevel& l, std::int32_t r) { return l.raw < r; });
    return static_cast<std::size_t>(it - m_levels.begin());
}

// Collects one decoded message into the record of its template while the decoder reads it:
// the compiled plans hand over each field with the target bound to it at load.
class VDEParser2::MessageReader {
public:
    const char* source = nullptr; // the packet's source name, 8 bytes, zero after its end
    std::int32_t tradingDay = 0;
    std::uint32_t templateId = 0;
    bool dropped = false; // data status 1 or 2
    int imageStatus = 0;
    L2Trade trade;
    L2Tick tick; // auction and snapshot
    L2Index index;
    char side = '0';
    std::int64_t leftover = 0;
    VdeBook bids, asks;
    std::unique_lock<std::mutex>* stateLock = nullptr; // the packet's hold on the image state
    std::int32_t adapterDate = 0, adapterTime = 0;     // now, read once per packet

    void stampAdapter(BaseMD& md) const
    {
        md.m_adapterDate = adapterDate;
        md.m_adapterTime = adapterTime;
    }

    void holdState()
    {
        if (!stateLock->owns_lock()) stateLock->lock();
    }

    void onMessageBegin(std::uint32_t id)
    {
        templateId = id;
        dropped = false;
        imageStatus = 0;
        book = nullptr;
        level = nullptr;
        switch (id) {
        case kTrade:
            startRecord(trade, MsgType::L2Trade, sizeof(L2Trade), source, tradingDay);
            trade.m_functionCode[0] = 'F';
            break;
        case kAuction:
            startRecord(tick, MsgType::L2Tick, sizeof(L2Tick), source, tradingDay);
            side = '0';
            leftover = 0;
            break;
        case kIndex:
            startRecord(index, MsgType::L2Index, sizeof(L2Index), source, tradingDay);
            break;
        case kSnapshot:
            startRecord(tick, MsgType::L2Tick, 1121, source, tradingDay);
            bids.clear();
            asks.clear();
            break;
        default:
            break;
        }
    }

    void onGroupBegin(int) {}
    void onGroupEnd(int) {}

    void onSequenceBegin(int target, std::uint32_t)
    {
        if (target == BidLevels) book = &bids;
        else if (target == OfferLevels) book = &asks;
    }
    void onSequenceEnd(int target)
    {
        if (target == Queue) return;
        book->settle();
        book = nullptr;
    }
    void onElementBegin(int target, std::uint32_t)
    {
        // Levels are decoded in place past the end of their book and put in order at the
        // end of their sequence.
        if (target == Queue) order = VdeOrderEntry();
        else level = &book->append();
    }
    void onElementEnd(int target, std::uint32_t)
    {
        if (target == Queue) {
            level->orders.push_back(order);
            return;
        }
        level->queueLength = static_cast<std::int32_t>(level->orders.size());
        level = nullptr;
    }

    void onField(int target, fast::FieldType type, const fast::Value& v)
    {
#define n() whole(type, v)
#define i32() static_cast<std::int32_t>(whole(type, v))
#define d3() (real(type, v) / 1000.0)
#define d5() (real(type, v) / 100000.0)
#define q3() quotient(type, v, 1000)
        switch (target) {
        // trades
        case TradeId: copyId(trade, v); break;
        case TradeStatus: dataStatus(type, v); break;
        case TradeTime: trade.m_updateTime = scaled32(n(), 10); break;
        case TradeGroup: trade.m_tradeGroupID = i32(); break;
        case TradeIndex: trade.m_tradeIndex = i32(); break;
        case TradeBuy: trade.m_buyIndex = i32(); break;
        case TradeSell: trade.m_sellIndex = i32(); break;
        case TradePrice: trade.m_tradePrice = d3(); break;
        case TradeVolume: trade.m_tradeVolume = q3(); break;
        case TradeMoney: trade.m_tradeMoney = d5(); break;
        case TradeFlag: trade.m_tradeBSFlag[0] = firstChar(v); break;
        // virtual auction prices
        case AuctionId: copyId(tick, v); break;
        case AuctionStatus: dataStatus(type, v); break;
        case AuctionTime: tick.m_updateTime = scaled32(n(), 1000); break;
        case AuctionPrice: {
            const double p = d3();
            tick.m_bidLevels[0].m_price = p;
            tick.m_askLevels[0].m_price = p;
            break;
        }
        case AuctionQty: {
            const std::int64_t q = q3();
            tick.m_bidLevels[0].m_volume = q;
            tick.m_askLevels[0].m_volume = q;
            break;
        }
        case AuctionLeftover: leftover = q3(); break;
        case AuctionSide: side = firstChar(v); break;
        // indices
        case IndexId: copyId(index, v); break;
        case IndexStatus: dataStatus(type, v); break;
        case IndexTime: index.m_updateTime = scaled32(n(), 1000); break;
        case IndexPreClose: index.m_preClosePrice = d5(); break;
        case IndexOpen: index.m_openPrice = d5(); break;
        case IndexHigh: index.m_highestPrice = d5(); break;
        case IndexLow: index.m_lowestPrice = d5(); break;
        case IndexLast: index.m_lastPrice = d5(); break;
        case IndexClose: {
            const double close = d5();
            index.m_closePrice = Utils::greater(close, 0.0) ? close : 0.0;
            break;
        }
        case IndexVolume: index.m_volume = quotient(type, v, 100000); break;
        case IndexTurnover: index.m_turnover = real(type, v) / 10.0; break;
        // snapshots
        case SnapId: copyId(tick, v); break;
        case SnapTime: tick.m_updateTime = scaled32(n(), 1000); break;
        case SnapImageStatus: imageStatus = i32(); break;
        case SnapOpen: tick.m_openPrice = d3(); break;
        case SnapHigh: tick.m_highestPrice = d3(); break;
        case SnapLow: tick.m_lowestPrice = d3(); break;
        case SnapLast: tick.m_lastPrice = d3(); break;
        case SnapClose: tick.m_closePrice = d3(); break;
        case SnapPreClose: tick.m_preClosePrice = d3(); break;
        case SnapIopv: tick.m_etfIOPV = d3(); break;
        case SnapEtfBidCount: tick.m_etfBidCount = i32(); break;
        case SnapEtfBidVolume: tick.m_etfBidVolume = q3(); break;
        case SnapEtfBidMoney: tick.m_etfBidMoney = d5(); break;
        case SnapEtfAskCount: tick.m_etfAskCount = i32(); break;
        case SnapEtfAskVolume: tick.m_etfAskVolume = q3(); break;
        case SnapEtfAskMoney: tick.m_etfAskMoney = d5(); break;
        case SnapYield: tick.m_yieldToMaturity = i32() / 10000; break;
        case SnapTradeCount: tick.m_tradeCount = n(); break;
        case SnapTradeVolume: tick.m_tradeVolume = q3(); break;
        case SnapTradeMoney: tick.m_tradeMoney = d5(); break;
        case SnapBidTotalLevel: tick.m_bidTotalLevel = i32(); break;
        case SnapBidTotalCount: tick.m_bidTotalCount = i32(); break;
        case SnapBidTotalVolume: tick.m_bidTotalVolume = q3(); break;
        case SnapBidAvgPrice: tick.m_bidAvgPriceW = d3(); break;
        case SnapBidAvgPrice2: tick.m_bidAvgPriceW2 = d3(); break;
        case SnapBidMaxDuration: tick.m_bidTradeMaxDuration = i32(); break;
        case SnapBidCancelCount: tick.m_bidCancelCount = i32(); break;
        case SnapBidCancelVolume: tick.m_bidCancelVolume = q3(); break;
        case SnapBidCancelMoney: tick.m_bidCancelMoney = d5(); break;
        case SnapAskTotalLevel: tick.m_askTotalLevel = i32(); break;
        case SnapAskTotalCount: tick.m_askTotalCount = i32(); break;
        case SnapAskTotalVolume: tick.m_askTotalVolume = q3(); break;
        case SnapAskAvgPrice: tick.m_askAvgPriceW = d3(); break;
        case SnapAskAvgPrice2: tick.m_askAvgPriceW2 = d3(); break;
        case SnapAskMaxDuration: tick.m_askTradeMaxDuration = i32(); break;
        case SnapAskCancelCount: tick.m_askCancelCount = i32(); break;
        case SnapAskCancelVolume: tick.m_askCancelVolume = q3(); break;
        case SnapAskCancelMoney: tick.m_askCancelMoney = d5(); break;
        case SnapPhase: tick.m_tradingPhase = firstChar(v); break;
        // a level of a book
        case LevelOperator: level->priceLevelOperator = i32(); break;
        case LevelPrice:
            level->raw = i32();
            level->price = level->raw / 1000.0;
            break;
        case LevelVolume: level->volume = thousandths<std::int64_t>(type, v); break;
        case LevelOrders: level->numOrders = i32(); break;
        // an entry of the best level's queue
        case QueueOperator: order.orderQueueOperator = i32(); break;
        case QueueEntry: order.entryId = i32(); break;
        case QueueVolume: order.volume = thousandths<std::int32_t>(type, v); break;
        default: break;
        }
#undef n
#undef i32
#undef d3
#undef d5
#undef q3
    }

private:
    VdeBook* book = nullptr;
    VdePriceLevel* level = nullptr; // the level being decoded, past its book's end
    VdeOrderEntry order;

    void dataStatus(fast::FieldType type, const fast::Value& v)
    {
        const std::int64_t s = whole(type, v);
        if (s == 1 || s == 2) dropped = true;
    }
};

VDEParser2::VDEParser2()
{
    std::string today = QV::Base::Common::UTC().toBeiJing1();
    m_tradingDay = static_cast<std::int32_t>(std::atoi(today.substr(0, 8).c_str()));
}

void VDEParser2::raiseThrough(boost::signals2::signal<void(L2Index*)>& l2Index,
                              boost::signals2::signal<void(L2Tick*)>& l2Tick,
                              boost::signals2::signal<void(L2Trade*)>& l2Trade)
{
    m_outL2Index = &l2Index;
    m_outL2Tick = &l2Tick;
    m_outL2Trade = &l2Trade;
}

VDEParser2::~VDEParser2()
{
    // Let the workers finish what is queued, then join them: no handler may run against a
    // parser that is being torn down.
    m_work.reset();
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    std::lock_guard<std::mutex> lock(m_stateMutex);
    dropImages();
    for (auto& inbox : m_inboxes) {
        keepChunks(inbox.second->spare);
        keepChunks(inbox.second->filled);
    }
}

namespace {

// Packet storage that parsers leave behind (a parser made again after a reconnection or
// in the tests finds its chunks there, with their pages already in), up to a cap. Never
// destroyed, so that a parser destroyed during exit still finds it.
struct ChunkCache {
    static constexpr std::size_t kMost = 64;
    std::mutex mutex;
    std::vector<std::unique_ptr<char[]>> chunks;
};

ChunkCache& chunkCache()
{
    static ChunkCache* cache = new ChunkCache;
    return *cache;
}

} // namespace

std::unique_ptr<VDEParser2::Chunk> VDEParser2::makeChunk()
{
    std::unique_ptr<Chunk> chunk(new Chunk);
    ChunkCache& cache = chunkCache();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (!cache.chunks.empty()) {
            chunk->bytes = std::move(cache.chunks.back());
            cache.chunks.pop_back();
            return chunk;
        }
    }
    chunk->bytes.reset(new char[kChunk]);
    return chunk;
}

void VDEParser2::keepChunks(std::vector<std::unique_ptr<Chunk>>& chunks)
{
    ChunkCache& cache = chunkCache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (std::unique_ptr<Chunk>& chunk : chunks)
        if (cache.chunks.size() < ChunkCache::kMost) cache.chunks.push_back(std::move(chunk->bytes));
    chunks.clear();
}

int VDEParser2::init(const std::string& templateFile)
{
    if (!m_threads.empty()) return 0;
    m_work.reset(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(m_io.get_executor()));
    for (int i = 0; i < 2; ++i) {
        m_threads.emplace_back([this] {
            for (;;) {
                try {
                    m_io.run();
                    return;
                } catch (const std::exception& e) {
                    QV_LOG_ERROR("", "VDEParser2 worker: %s", e.what());
                } catch (...) {
                    QV_LOG_ERROR("", "VDEParser2 worker: unknown exception");
                }
            }
        });
    }
    std::ifstream in(templateFile, std::ios::binary);
    if (!in) return -1;
    std::ostringstream text;
    text << in.rdbuf();
    std::unique_ptr<fast::Templates> templates(new fast::Templates);
    std::string error;
    if (!templates->load(text.str(), &error)) {
        QV_LOG_INFO("", "VDEParser2 template %s: %s", templateFile.c_str(), error.c_str());
        return -1;
    }
    m_templates = std::move(templates);
    m_program.reset(new fast::Program);
    m_program->compile(*m_templates, bindField);
    addCategory(6);
    addCategory(7);
    return 0;
}

void VDEParser2::addCategory(int category)
{
    m_decoders[category].reset(new fast::ProgramDecoder(*m_program));
    m_readers[category].reset(new MessageReader);
    m_readers[category]->tradingDay = m_tradingDay;
    m_strands[category] = std::make_shared<boost::asio::io_context::strand>(m_io);
    m_inboxes[category].reset(new Inbox);
}

void VDEParser2::onPackage(const char* block, unsigned int length)
{
    if (length < 16 + kPacketHeader) return;
    const char* packet = block + 16;
    const std::int32_t category = field::le<std::int32_t>(packet + 12);
    auto strand = m_strands.find(category);
    if (strand == m_strands.end()) return;
    const std::int32_t packetLength = field::le<std::int32_t>(packet + 4);
    const std::int32_t bodyLength = field::le<std::int32_t>(packet + 16);
    // The lengths a packet declares must fit the block that carried it and the limit.
    if (packetLength < kPacketHeader || static_cast<unsigned>(packetLength) > length - 16 || bodyLength < 0 ||
        bodyLength > packetLength - kPacketHeader) {
        QV_LOG_INFO("", "VDEParser2 packet dropped: length %d, body %d, block %u", packetLength, bodyLength, length);
        return;
    }
    if (packetLength > kMaxPacket) {
        QV_LOG_INFO("", "VDEParser2 packet of %d bytes above the pool's %d, dropped", packetLength, kMaxPacket);
        return;
    }
    PacketHead head;
    head.length = packetLength;
    std::memset(head.source, 0, sizeof head.source);
    for (std::size_t i = 0; i < sizeof head.source && block[8 + i] != '\0'; ++i) head.source[i] = block[8 + i];
    const std::size_t size = recordSize(packetLength);
    Inbox& inbox = *m_inboxes.find(category)->second;
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(inbox.mutex);
        if (inbox.filled.empty() || inbox.filled.back()->used + size > kChunk) {
            try {
                if (inbox.spare.empty()) {
                    inbox.filled.push_back(makeChunk());
                } else {
                    inbox.filled.push_back(std::move(inbox.spare.back()));
                    inbox.spare.pop_back();
                }
            } catch (const std::bad_alloc&) {
                QV_LOG_INFO("", "VDEParser2 no buffer for a packet of %d bytes, dropped", packetLength);
                return;
            }
        }
        Chunk& chunk = *inbox.filled.back();
        std::memcpy(chunk.bytes.get() + chunk.used, &head, sizeof head);
        std::memcpy(chunk.bytes.get() + chunk.used + sizeof head, packet, static_cast<std::size_t>(packetLength));
        chunk.used += size;
        post = !inbox.posted;
        inbox.posted = true;
    }
    if (post) boost::asio::post(*strand->second, [this, category, &inbox] { takeInbox(category, inbox); });
}

void VDEParser2::takeInbox(int category, Inbox& inbox)
{
    static_assert(recordSize(kMaxPacket) <= kChunk, "a chunk holds the largest packet");
    {
        std::lock_guard<std::mutex> lock(inbox.mutex);
        inbox.taken.swap(inbox.filled);
        inbox.posted = false;
    }
    // (`taken` is only touched here, on the category's strand.)
    for (const std::unique_ptr<Chunk>& chunk : inbox.taken) {
        const char* p = chunk->bytes.get();
        const char* end = p + chunk->used;
        while (p < end) {
            PacketHead head;
            std::memcpy(&head, p, sizeof head);
            parseInStrand(category, p + sizeof head, head.source);
            p += recordSize(head.length);
        }
        chunk->used = 0;
    }
    std::lock_guard<std::mutex> lock(inbox.mutex);
    for (std::unique_ptr<Chunk>& chunk : inbox.taken) inbox.spare.push_back(std::move(chunk));
    inbox.taken.clear();
}

void VDEParser2::drain()
{
    for (auto& strand : m_strands) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        boost::asio::post(*strand.second, [&] {
            std::lock_guard<std::mutex> lock(m);
            done = true;
            cv.notify_one();
        });
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done; });
    }
}

void VDEParser2::parseInStrand(int category, const char* packet, const char* source)
{
    const std::int32_t seq = field::le<std::int32_t>(packet + 8);
    const std::int32_t bodyLength = field::le<std::int32_t>(packet + 16);
    MessageReader& reader = *m_readers.at(category);
    // The state lock is taken at the first message of the packet that needs it and held to
    // the packet's end: one lock per packet rather than one per image.
    std::unique_lock<std::mutex> stateLock(m_stateMutex, std::defer_lock);
    reader.stateLock = &stateLock;
    // The records of one packet are filled within the same moment: the clock is read once.
    localNow(reader.adapterDate, reader.adapterTime);
    if (category == 6) {
        stateLock.lock();
        const std::int32_t expected = m_expectedSeq != 0 ? m_expectedSeq + 1 : seq;
        if (seq != expected) {
            QV_LOG_WARN("", "onPackage:类别6的消息有丢失,expected number:%d, real number:%d", expected, seq);
            dropImages();
        }
        m_expectedSeq = seq;
    }
    fast::ProgramDecoder& decoder = *m_decoders.at(category);
    reader.source = source;
    const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(packet + kPacketHeader);
    std::size_t pos = 0;
    const std::size_t end = static_cast<std::size_t>(bodyLength);
    while (pos < end) {
        std::size_t used = 0;
        std::uint32_t templateId = 0;
        fast::Status status = decoder.decode(data + pos, end - pos, used, templateId, reader);
        if (status != fast::Status::Ok) {
            // The stream position and the operators' previous values are lost with it.
            QV_LOG_INFO("", "VDEParser2 category %d: %s, rest of the packet dropped", category, fast::toText(status));
            decoder.reset();
            break;
        }
        pos += used;
        switch (templateId) {
        case kTrade: onTrade(reader); break;
        case kAuction: onAuction(reader); break;
        case kIndex: onIndex(reader); break;
        case kSnapshot: onSnapshot(reader); break;
        default: break;
        }
    }
    reader.stateLock = nullptr;
}

void VDEParser2::onTrade(MessageReader& m)
{
    if (m.dropped) return;
    m.stampAdapter(m.trade);
    (*m_outL2Trade)(&m.trade);
}

void VDEParser2::onAuction(MessageReader& m)
{
    if (m.dropped) return;
    L2Tick& t = m.tick;
    t.m_bidLevels[0].m_count = 1;
    t.m_askLevels[0].m_count = 1;
    t.m_tradingPhase = '1';
    if (m.side == '1') t.m_bidLevels[1].m_volume = m.leftover;
    else if (m.side == '2') t.m_askLevels[1].m_volume = m.leftover;
    m.stampAdapter(t);
    (*m_outL2Tick)(&t);
}

void VDEParser2::onIndex(MessageReader& m)
{
    if (m.dropped) return;
    L2Index& rec = m.index;
    m.stampAdapter(rec);
    auto zero = [](double v) { return Utils::equals(v, 0.0); };
    if (rec.m_volume == 0 && zero(rec.m_closePrice)) return;
    m.holdState();
    auto it = m_indexes.find(rec.m_instrumentKey.m_instrumentID);
    if (it == m_indexes.end()) {
        if (zero(rec.m_preClosePrice)) return;
        it = m_indexes.emplace(rec.m_instrumentKey.m_instrumentID, rec).first;
        L2Index copy = it->second;
        (*m_outL2Index)(&copy);
        return;
    }
    L2Index& stored = it->second;
    if (rec.m_volume != 0 && rec.m_volume <= stored.m_volume) return;
    if (rec.m_updateTime != 0) stored.m_updateTime = rec.m_updateTime;
    if (rec.m_adapterDate != 0) stored.m_adapterDate = rec.m_adapterDate;
    if (rec.m_adapterTime != 0) stored.m_adapterTime = rec.m_adapterTime;
    if (rec.m_volume != 0) stored.m_volume = rec.m_volume;
    if (!zero(rec.m_preClosePrice)) stored.m_preClosePrice = rec.m_preClosePrice;
    if (!zero(rec.m_openPrice)) stored.m_openPrice = rec.m_openPrice;
    if (!zero(rec.m_turnover)) stored.m_turnover = rec.m_turnover;
    if (!zero(rec.m_highestPrice)) stored.m_highestPrice = rec.m_highestPrice;
    if (!zero(rec.m_lowestPrice)) stored.m_lowestPrice = rec.m_lowestPrice;
    if (!zero(rec.m_lastPrice)) stored.m_lastPrice = rec.m_lastPrice;
    if (!zero(rec.m_closePrice)) stored.m_closePrice = rec.m_closePrice;
    L2Index copy = stored;
    (*m_outL2Index)(&copy);
}

VDEParser2::L2Tick* VDEParser2::takeTickBlock()
{
    void* block = m_tickPool.get(m_tickBlockSize);
    if (!block) return nullptr;
    std::memset(block, 0, static_cast<std::size_t>(m_tickBlockSize));
    return static_cast<L2Tick*>(block);
}

void VDEParser2::dropImages()
{
    m_freeImages.clear();
    for (std::size_t i = m_images.size(); i-- > 0;) {
        L2TickData& image = m_images[i];
        if (image.m_tick) m_tickPool.put(image.m_tick);
        image.m_tick = nullptr;
        image.m_bidBook.clear();
        image.m_askBook.clear();
        m_freeImages.push_back(static_cast<std::uint32_t>(i));
    }
    m_imageIndex.clear();
}

VDEParser2::L2TickData* VDEParser2::findImage(const char* id)
{
    const std::uint32_t slot = m_imageIndex.find(id, idLength(id));
    return slot == 0 ? nullptr : &m_images[slot - 1];
}

VDEParser2::L2TickData* VDEParser2::addImage(const char* id)
{
    L2Tick* block = takeTickBlock();
    if (!block) return nullptr;
    std::uint32_t index;
    if (!m_freeImages.empty()) {
        index = m_freeImages.back();
        m_freeImages.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_images.size());
        m_images.emplace_back();
    }
    L2TickData& image = m_images[index];
    image.m_tick = block;
    image.m_detailUsed = 0; // a block comes cleared
    m_imageIndex.insert(id, idLength(id), index + 1);
    return &image;
}

void VDEParser2::eraseImage(const char* id, L2TickData& image)
{
    m_tickPool.put(image.m_tick);
    image.m_tick = nullptr;
    image.m_bidBook.clear();
    image.m_askBook.clear();
    const std::uint32_t index = static_cast<std::uint32_t>(&image - m_images.data());
    m_freeImages.push_back(index);
    m_imageIndex.erase(id, idLength(id));
}

void VDEParser2::onSnapshot(MessageReader& m)
{
    if (m.tick.m_updateTime == 0) return;
    m.holdState();
    const char* id = m.tick.m_instrumentKey.m_instrumentID;
    L2TickData* image = findImage(id);
    if (m.imageStatus == 1) {
        // A full image replaces the published block's contents; the books change places
        // with the reader's, which reuses the old ones' storage for the next message.
        if (!image && !(image = addImage(id))) return;
        L2Tick* block = image->m_tick;
        // (The message's levels are blank, so the block's are too: fillLevels writes them.)
        std::memcpy(static_cast<void*>(block), &m.tick, sizeof(L2Tick));
        block->m_length = m_tickBlockSize;
        image->m_bidBook.swap(m.bids);
        image->m_askBook.swap(m.asks);
    } else if (m.imageStatus == 2 && image) {
        if (modifyTick(*image, m.tick, m.bids, m.asks) != 0) {
            eraseImage(id, *image);
            return;
        }
    } else {
        return;
    }
    fillLevels(*image);
    m.stampAdapter(*image->m_tick);
    (*m_outL2Tick)(image->m_tick);
}

namespace {

// Applies the queue operations of an update level to the best level of the image.
bool applyQueue(VdePriceLevel& target, const VdePriceLevel& update, const char* sideWord)
{
    int deleted = 0;
    for (const VdeOrderEntry& op : update.orders) {
        const long position = static_cast<long>(op.entryId) - deleted;
        switch (op.orderQueueOperator) {
        case 1:
            target.orders.push_back(op);
            break;
        case 2:
        case 3:
            if (position < 0 || position >= static_cast<long>(target.orders.size())) {
                QV_LOG_WARN("", "CalcFullUA3202, %sOrderQueue entry %d outside a queue of %zu", sideWord, op.entryId,
                            target.orders.size());
                return false;
            }
            if (op.orderQueueOperator == 2) {
                target.orders[static_cast<std::size_t>(position)].volume = op.volume;
            } else {
                target.orders.erase(target.orders.begin() + position);
                ++deleted;
            }
            break;
        default:
            QV_LOG_WARN("", "CalcFullUA3202, unknown %sOrderQueueOperator:%d", sideWord, op.orderQueueOperator);
            return false;
        }
    }
    target.queueLength = static_cast<std::int32_t>(target.orders.size());
    return true;
}

template <typename It>
bool applyLevels(VdeBook& book, It begin, It end, bool bid)
{
    const char* sideWord = bid ? "BUY " : "";
    for (It u = begin; u != end; ++u) {
        const std::int32_t raw = u->raw;
        const VdePriceLevel& level = *u;
        switch (level.priceLevelOperator) {
        case 1:
            book[raw] = level;
            break;
        case 3:
            book.erase(raw);
            break;
        case 2: {
            VdePriceLevel* found = book.find(raw);
            if (!found) {
                QV_LOG_WARN("", "CalcFullUA3202, %sPriceLevelOperator:%d, Don't find price level:%d in base", sideWord,
                            level.priceLevelOperator, raw);
                return false;
            }
            found->volume = level.volume;
            found->numOrders = level.numOrders;
            const bool best = bid ? found == book.end() - 1 : found == book.begin();
            if (best) {
                if (!applyQueue(*found, level, sideWord)) return false;
            } else {
                found->orders.clear();
                found->queueLength = 0;
            }
            break;
        }
        default:
            QV_LOG_WARN("", "CalcFullUA3202, unknown %sPriceLevelOperator:%d", sideWord, level.priceLevelOperator);
            return false;
        }
    }
    return true;
}

} // namespace

int VDEParser2::modifyTick(L2TickData& image, const L2Tick& u, VdeBook& bids, VdeBook& asks)
{
    L2Tick& i = *image.m_tick;
#define QV_MERGE_WHOLE(f) \
    if (u.f != 0) i.f = u.f
// Zero is the only value Utils::equals holds equal to zero, so a plain test keeps its rule.
#define QV_MERGE_FRACTION(f) \
    do {                     \
        double v = u.f;      \
        if (v != 0.0) i.f = v; \
    } while (0)
    QV_MERGE_WHOLE(m_updateTime);
    QV_MERGE_FRACTION(m_preClosePrice);
    QV_MERGE_FRACTION(m_openPrice);
    QV_MERGE_FRACTION(m_highestPrice);
    QV_MERGE_FRACTION(m_lowestPrice);
    QV_MERGE_FRACTION(m_lastPrice);
    QV_MERGE_FRACTION(m_closePrice);
    QV_MERGE_WHOLE(m_tradeCount);
    QV_MERGE_WHOLE(m_tradeVolume);
    QV_MERGE_FRACTION(m_tradeMoney);
    QV_MERGE_WHOLE(m_bidTotalVolume);
    QV_MERGE_FRACTION(m_bidAvgPriceW);
    QV_MERGE_FRACTION(m_bidAvgPriceW2);
    QV_MERGE_WHOLE(m_askTotalVolume);
    QV_MERGE_FRACTION(m_askAvgPriceW);
    QV_MERGE_FRACTION(m_askAvgPriceW2);
    QV_MERGE_FRACTION(m_etfIOPV);
    QV_MERGE_WHOLE(m_bidTotalLevel);
    QV_MERGE_WHOLE(m_askTotalLevel);
    QV_MERGE_WHOLE(m_bidCancelCount);
    QV_MERGE_WHOLE(m_bidCancelVolume);
    QV_MERGE_FRACTION(m_bidCancelMoney);
    QV_MERGE_WHOLE(m_askCancelCount);
    QV_MERGE_WHOLE(m_askCancelVolume);
    QV_MERGE_FRACTION(m_askCancelMoney);
    QV_MERGE_WHOLE(m_bidTotalCount);
    QV_MERGE_WHOLE(m_askTotalCount);
    QV_MERGE_WHOLE(m_bidTradeMaxDuration);
    QV_MERGE_WHOLE(m_askTradeMaxDuration);
#undef QV_MERGE_WHOLE
#undef QV_MERGE_FRACTION
    i.m_tradingPhase = u.m_tradingPhase;

    using Reverse = std::reverse_iterator<const VdePriceLevel*>;
    const VdeBook& b = bids;
    const VdeBook& a = asks;
    if (!applyLevels(image.m_bidBook, Reverse(b.end()), Reverse(b.begin()), true)) return -1;
    if (!applyLevels(image.m_askBook, a.begin(), a.end(), false)) return -1;
    return 0;
}

void VDEParser2::fillLevels(L2TickData& image)
{
    L2Tick& t = *image.m_tick;
    char* detail = reinterpret_cast<char*>(image.m_tick) + sizeof(L2Tick);
    int written = 0;
    auto queue = [&](const VdePriceLevel& level) {
        int n = 0;
        for (const VdeOrderEntry& o : level.orders) {
            if (written == kOrderDetail) break;
            std::memcpy(detail + 4 * written++, &o.volume, 4);
            ++n;
        }
        return n;
    };
    auto put = [](PriceLevel& out, const VdePriceLevel& in) {
        out.m_price = in.price;
        out.m_volume = in.volume;
        out.m_count = in.queueLength;
    };
    int bids = 0, asks = 0, bidQueue = 0, askQueue = 0;
    for (const VdePriceLevel* it = image.m_bidBook.end(); it != image.m_bidBook.begin() && bids < 10; ++bids) {
        --it;
        put(t.m_bidLevels[bids], *it);
        if (bids == 0) bidQueue = queue(*it);
    }
    for (const VdePriceLevel* it = image.m_askBook.begin(); it != image.m_askBook.end() && asks < 10; ++it, ++asks) {
        put(t.m_askLevels[asks], *it);
        if (asks == 0) askQueue = queue(*it);
    }
    // Past the counts the block is blank (a new block is cleared, a full image blanks the
    // levels): only what the previous fill wrote beyond this one's is cleared.
    if (bids < t.m_bidLevelCount)
        std::memset(static_cast<void*>(t.m_bidLevels + bids), 0, sizeof(PriceLevel) * static_cast<std::size_t>(t.m_bidLevelCount - bids));
    if (asks < t.m_askLevelCount)
        std::memset(static_cast<void*>(t.m_askLevels + asks), 0, sizeof(PriceLevel) * static_cast<std::size_t>(t.m_askLevelCount - asks));
    if (written < image.m_detailUsed)
        std::memset(detail + 4 * written, 0, static_cast<std::size_t>(4 * (image.m_detailUsed - written)));
    image.m_detailUsed = written;
    // Counts tell receivers how much the record holds: the levels and volumes written.
    t.m_bidLevelCount = bids;
    t.m_askLevelCount = asks;
    t.m_level1BidCount = bidQueue;
    t.m_level1AskCount = askQueue;
}

} // namespace MDParser
} // namespace Base
} // namespace QV
