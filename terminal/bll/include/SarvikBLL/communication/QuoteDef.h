#pragma once

#include <SarvikBLL/communication/MarketQuote.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

// The quote records the quote-server decoder produces. Every record is zero-filled before its
// fields are set. Dates are yyyyMMdd, times of day HHMMSSmmm, prices double, volumes int64.
namespace Market {
namespace QuoteDef {

// The data level a time-share or K-line request is made for; the requests do not depend on it.
enum MarketDataLevelEnum : std::int32_t { MarketDataLevel1 = 1, MarketDataLevel2 = 2 };

struct QuoteLevel {
    double price = 0.0;
    std::int64_t volume = 0;
    std::int32_t orderCount = 0;
};

struct TickHeader {
    std::int32_t type = 0;
    std::int32_t length = 0;
};

// Snapshot or ten-level book of an instrument not listed on NASDAQ or NYSE.
struct L2TickEx {
    std::int64_t sellVolume = 0;
    std::int64_t buyVolume = 0;
    std::int32_t tradingPhase = 0;
    TickHeader tickHeader;
    Market::Quote::InstrumentKey key;
    std::int32_t tradingDate = 0;
    std::int32_t tradingTime = 0;
    std::int32_t updateDate = 0;
    std::int32_t updateTime = 0;
    char timeText[40] = {0};
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double last = 0.0;
    double close = 0.0;
    double preClose = 0.0;
    std::int64_t numTrades = 0;
    std::int64_t volume = 0;
    double amount = 0.0;
    std::int32_t bidLevelCount = 0;
    std::int32_t askLevelCount = 0;
    char timeStatus = 0;
    QuoteLevel bid[10];
    QuoteLevel ask[10];
};

// Snapshot or five-level book of an instrument listed on NASDAQ or NYSE.
struct L1TickEx {
    std::int64_t sellVolume = 0;
    std::int64_t buyVolume = 0;
    std::int32_t tradingPhase = 0;
    TickHeader tickHeader;
    Market::Quote::InstrumentKey key;
    std::int32_t tradingDate = 0;
    std::int32_t tradingTime = 0;
    std::int32_t updateDate = 0;
    std::int32_t updateTime = 0;
    char timeText[40] = {0};
    double preClose = 0.0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double last = 0.0;
    std::int64_t volume = 0;
    double amount = 0.0;
    double close = 0.0;
    double bidPrice[5] = {0};
    std::int64_t bidVolume[5] = {0};
    double askPrice[5] = {0};
    std::int64_t askVolume[5] = {0};
    std::int32_t tickTime = 0;
    char timeStatus = 0;
};

struct SnapshotSimple {
    std::int32_t date = 0;
    std::int32_t time = 0;
    double high = 0.0;
    double low = 0.0;
    double open = 0.0;
    double close = 0.0;
    double last = 0.0;
    double preClose = 0.0;
    std::int64_t volume = 0;
    std::int64_t amount = 0;
    std::int64_t numTrades = 0;
    std::int64_t sellVolume = 0;
    std::int64_t buyVolume = 0;
    double bidPrice = 0.0;
    double bidVolume = 0.0;
    double askPrice = 0.0;
    double askVolume = 0.0;
    double turnoverRate = 0.0;
    double swingRate = 0.0;
    double tasset = 0.0;
    double pe = 0.0;
    double totalNetAsset = 0.0;
    double masset = 0.0;
    double limitUpPrice = 0.0;
    double limitDownPrice = 0.0;
    Market::Quote::InstrumentKey key;
};

struct NewSmallBasic {
    std::int32_t date = 0;
    std::int32_t time = 0;
    double last = 0.0;
    double preClose = 0.0;
    std::int32_t ext = 0;
    std::int32_t timeStatus = 0;
    Market::Quote::InstrumentKey key;
};

struct TimeLine {
    std::int32_t date = 0;
    std::int32_t time = 0;
    double price = 0.0;
    double avgPrice = 0.0;
    std::int64_t volume = 0;
    std::int64_t amount = 0;
    double highPrice = 0.0;
    double lowPrice = 10000000.0;
    double highAvgPrice = 0.0;
    double lowAvgPrice = 10000000.0;
    std::int64_t auxCount = 0;  // second quantity of flagged instruments; 0 from the quote client
};

struct KLine {
    std::int32_t date = 0;
    std::int32_t time = 0;
    double open = 0.0;
    double high = 0.0;
    double low = 0.0;
    double close = 0.0;
    double volume = 0.0;
    double amount = 0.0;
    std::int64_t extraQuantity = 0;
    double extraValue = 0.0;
};

struct Transaction {
    std::int32_t order = 0;
    std::int32_t date = 0;
    std::int32_t time = 0;
    double price = 0.0;
    std::int64_t quantity = 0;
    char tag = 0;
    std::int32_t indexInSecond = 0;
    bool pushed = false;  // set for deals that arrived in a quote-server push
};

struct TimeSharingTrade {
    std::int32_t order = 0;
    std::int32_t date = 0;
    std::int32_t time = 0;
    double price = 0.0;
    std::int64_t quantity = 0;
    std::int32_t direction = 0;
};

// Counted records: the header, then `count` rows in the same block. The decoder owns each block
// and releases it after the signal call; a receiver copies what it keeps and never frees it.
template <typename Row>
struct alignas(8) CountedRows {
    Row* rows() { return reinterpret_cast<Row*>(reinterpret_cast<char*>(this) + kRowsOffset); }
    const Row* rows() const
    {
        return reinterpret_cast<const Row*>(reinterpret_cast<const char*>(this) + kRowsOffset);
    }
    static constexpr std::size_t kRowsOffset = 64;
};

struct RespGetSnapshotList : CountedRows<SnapshotSimple> {
    std::int32_t count = 0;
    std::int32_t itemSize = 0;
    SnapshotSimple* items() { return rows(); }
    const SnapshotSimple* items() const { return rows(); }
};

struct RtnSmallBasicList : CountedRows<NewSmallBasic> {
    std::int32_t count = 0;
    std::int32_t itemSize = 0;
    NewSmallBasic* items() { return rows(); }
    const NewSmallBasic* items() const { return rows(); }
};

struct RespPCTimer : CountedRows<TimeLine> {
    Market::Quote::InstrumentKey key;
    std::int32_t level = 0;
    std::int32_t count = 0;
    TimeLine* points() { return rows(); }
    const TimeLine* points() const { return rows(); }
};

struct RespPCKLine : CountedRows<KLine> {
    Market::Quote::InstrumentKey key;
    std::int32_t level = 0;
    std::int32_t count = 0;
    KLine* bars() { return rows(); }
    const KLine* bars() const { return rows(); }
};

struct RespTransaction : CountedRows<Transaction> {
    Market::Quote::InstrumentKey key;
    std::int32_t orderMark = 0;
    std::int32_t count = 0;
};

struct RespTimerTransaction : CountedRows<TimeSharingTrade> {
    Market::Quote::InstrumentKey key;
    std::int32_t orderMark = 0;
    std::int32_t count = 0;
};

static_assert(sizeof(RespGetSnapshotList) <= 64 && sizeof(RtnSmallBasicList) <= 64 && sizeof(RespPCTimer) <= 64 &&
                  sizeof(RespPCKLine) <= 64 && sizeof(RespTransaction) <= 64 &&
                  sizeof(RespTimerTransaction) <= 64,
              "the header of a counted record must fit before its rows");

// Owner of one counted record and its rows.
struct CountedDeleter {
    void operator()(void* p) const { ::operator delete(p); }
};
template <typename Record>
using CountedPtr = std::unique_ptr<Record, CountedDeleter>;

// A zero-filled record with room for `count` rows, each default-constructed.
template <typename Record, typename Row>
CountedPtr<Record> makeCounted(std::size_t count)
{
    void* block = ::operator new(Record::kRowsOffset + count * sizeof(Row));
    std::memset(block, 0, Record::kRowsOffset + count * sizeof(Row));
    Record* record = new (block) Record();
    Row* rows = record->rows();
    for (std::size_t i = 0; i < count; ++i) new (rows + i) Row();
    return CountedPtr<Record>(record);
}

struct CloseQuote {
    std::int32_t market = 0;
    char msg[40] = {0};
};

struct RespPreClosePrice {
    Market::Quote::InstrumentKey key;
    double preClose = 0.0;
};

// Payloads of signals no decoder fills.
struct RespInitMarket {
    std::int32_t reserved = 0;
};
struct ServerToPCMessage {
    std::int32_t reserved = 0;
};
struct RespOrderOBO {
    std::int32_t reserved = 0;
};

} // namespace QuoteDef
} // namespace Market

// Availability of a server link: type 1 the quote server, 2 the order system; state 1 not
// available, 2 available.
struct MsgServiceStatus {
    std::int32_t type = 0;
    std::int32_t state = 0;
};
