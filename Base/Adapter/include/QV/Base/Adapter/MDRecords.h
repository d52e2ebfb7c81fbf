#pragma once

#include <QV/Base/Adapter/Export.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The market-data records that travel through the adapter framework. They are a wire
// format shared with the quote hub, the recorders and the replay files: every record is
// byte-packed, little-endian, and its offsets are fixed (checked at compile time below).
// A producer zero-fills a record, sets m_type and m_length, then the fields it knows.
// Records raised through signals live only for the call: receivers copy what they keep.

namespace QV {
namespace Base {
namespace Adapter {

// The kind of a record or message: the value of m_type.
enum class MsgType : int32_t {
    NA = 0,
    InstrumentStatus = 1000,
    L1Tick = 1001,
    ForQuote = 1002,
    L2Index = 1003,
    L2Tick = 1004,
    L2Order = 1005,
    L2Trade = 1006,
    SubTickSource = 1101,
    Batch = 1102,
    RawMKTDT00 = 2000,
    RawVDESH = 2001,
    RawVDESZ = 2002,
    RawMKTDT03 = 2003,
    RawSJSHQ = 2004,
    RawCTP = 2005,
    RawSZBinary = 2006,
    RawSHDBF = 2007,
    RawOMD = 2008,
    ReqQryInstrument = 2801,
    ReqSubMarketData = 2802,
    RspQryInstrument = 2901,
    RspSubMarketData = 2902,
    OrderInsert = 3001,
    OrderCancel = 3002,
    UserLoginReq = 3003,
    OrderQryReq = 3004,
    TradeQryReq = 3005,
    PositionQryReq = 3006,
    PositionDetailsQryReq = 3007,
    AccountQryReq = 3008,
    RtnOrder = 3009,
    RtnTrade = 3010,
    UserLoginRsp = 3011,
    UserLogoutRsp = 3012,
    OrderQryRsp = 3013,
    TradeQryRsp = 3014,
    PositionQryRsp = 3015,
    PositionDetailsQryRsp = 3016,
    AccountQryRsp = 3017,
};

enum class Exchange : int32_t {
    NA = 0,
    CZCE = 1,
    CFFEX = 2,
    DCE = 3,
    SHFE = 4,
    SSE = 5,
    SZSE = 6,
    HKEX = 7,
    SGX = 8,
    NASDAQ = 9,
    NYSE = 10,
    BATS = 11,
    FX = 12,
    INDEX = 13,
    CHX = 14,
    IEX = 15,
    OKEX = 16,
    HuobiPro = 17,
    Binance = 18,
    Bitfinex = 19,
    GDAX = 20,
    Gemini = 21,
    INE = 22,
    LME = 23,
    CME = 24,
    CBOT = 25,
    NYMEX = 26,
    COMEX = 27,
    ICE = 28,
    CBOE = 29,
    USOTC = 30,
    US = 31,
    MAX = 31, // accepted by name as an alias of US
};

enum class TradingStatus : int32_t {
    NA = 0,
    Bidding = 1,
    Continuous = 2,
    Suspension = 3,
    Fuse = 4,
};

// Bit combination: the low 16 bits name the underlying class, the high bits the derivative.
enum class InstrumentType : int32_t {
    NA = 0,
    Security = 1,
    Commodity = 2,
    Index = 4,
    Futures = 0x10000,
    Options = 0x20000,
    BullBear = 0x40000,
    Put = 0x80000,
    SecurityFutures = 0x10001,
    CommodityFutures = 0x10002,
    IndexFutures = 0x10004,
    StockOptionsCall = 0x20001,
    StockOptionsPut = 0xA0001,
    FutureOptionsCall = 0x30000,
    FutureOptionsPut = 0xB0000,
    BullBearCall = 0x40001,
    BullBearPut = 0x80001,
};

// Bit set of market-data kinds a subscription asks for.
enum class SubDataType : int32_t {
    NA = 0,
    StockL1 = 1,
    StkOpL1 = 2,
    OrdersL2 = 4,
    TradesL2 = 8,
    StockL2 = 16,
    IndexL2 = 32,
    ForQuote = 64,
    InsStatus = 128,
};

// Bit set of the forms in which a feed delivers data.
enum class SubFlowType : int32_t {
    NA = 0,
    QVSTUCTS = 1,
    RAW = 2,
    BATCH = 4,
};

// Text names and back. toName gives "" for a value without a name (bit sets are named only
// for the exact values listed); the to... look-ups compare exactly and case-sensitively and
// give 0 for null, "NA" and unknown texts. Any thread.
QV_ADAPTER_API const char* toName(MsgType value);
QV_ADAPTER_API const char* toName(Exchange value);
QV_ADAPTER_API const char* toName(TradingStatus value);
QV_ADAPTER_API const char* toName(InstrumentType value);
QV_ADAPTER_API const char* toName(SubDataType value);
QV_ADAPTER_API const char* toName(SubFlowType value);
QV_ADAPTER_API MsgType toMsgType(const char* name);
// "US" and "MAX" both give 31.
QV_ADAPTER_API Exchange toExchange(const char* name);
QV_ADAPTER_API TradingStatus toTradingStatus(const char* name);
QV_ADAPTER_API InstrumentType toInstrumentType(const char* name);
QV_ADAPTER_API SubDataType toSubDataType(const char* name);
QV_ADAPTER_API SubFlowType toSubFlowType(const char* name);

#pragma pack(push, 1)

// Exchange and instrument code; the key of every instrument map and set.
struct QV_ADAPTER_API InstrumentKey {
    Exchange m_exchangeID;
    char m_instrumentID[32]; // NUL-terminated

    // "m_exchangeID:5, m_instrumentID:600000"
    std::string toString() const;
};

// Exchange first, then the code as unsigned bytes.
QV_ADAPTER_API bool operator<(const InstrumentKey& a, const InstrumentKey& b);
QV_ADAPTER_API bool operator==(const InstrumentKey& a, const InstrumentKey& b);
inline bool operator!=(const InstrumentKey& a, const InstrumentKey& b) { return !(a == b); }

// The 68-byte header of every market-data record.
struct BaseMD {
    MsgType m_type;
    int32_t m_length;     // the whole record in bytes
    char m_source[8];     // adapter's source name, cut to 8 bytes: no NUL when it fills the array
    InstrumentKey m_instrumentKey;
    int32_t m_tradingDay;  // yyyymmdd
    int32_t m_updateTime;  // hhmmssmmm
    int32_t m_adapterDate; // Beijing date when the adapter built the record, yyyymmdd
    int32_t m_adapterTime; // Beijing time, hhmmssmmm
};

struct L1Tick : BaseMD {
    double m_preSettlementPrice;
    double m_preClosePrice;
    int64_t m_preOpenInterest;
    double m_openPrice;
    double m_highestPrice;
    double m_lowestPrice;
    double m_lastPrice;
    int64_t m_volume;
    double m_turnover;
    int64_t m_openInterest;
    double m_closePrice;
    double m_settlementPrice;
    double m_upperLimitPrice;
    double m_lowerLimitPrice;
    double m_bidPrice[5]; // best first; a price of 0 is an empty level
    int64_t m_bidVolume[5];
    double m_askPrice[5];
    int64_t m_askVolume[5];
    int32_t m_lastTradeTime;
    double m_etfPreIOPV;
    double m_etfIOPV;
    char m_tradingPhase;
};

struct PriceLevel {
    double m_price; // 0: empty level
    int64_t m_volume;
    int32_t m_count; // orders at the level
};

struct L2Tick : BaseMD {
    double m_openPrice;
    double m_highestPrice;
    double m_lowestPrice;
    double m_lastPrice;
    double m_closePrice;
    double m_preClosePrice;
    double m_etfIOPV;
    int32_t m_etfBidCount;
    int64_t m_etfBidVolume;
    double m_etfBidMoney;
    int32_t m_etfAskCount;
    int64_t m_etfAskVolume;
    double m_etfAskMoney;
    int32_t m_yieldToMaturity;
    int64_t m_tradeCount;
    int64_t m_tradeVolume;
    double m_tradeMoney;
    int32_t m_bidTotalLevel;
    int32_t m_bidTotalCount;
    int64_t m_bidTotalVolume;
    double m_bidAvgPriceW;
    double m_bidAvgPriceW2;
    int32_t m_bidTradeMaxDuration;
    int32_t m_bidCancelCount;
    int64_t m_bidCancelVolume;
    double m_bidCancelMoney;
    int32_t m_askTotalLevel;
    int32_t m_askTotalCount;
    int64_t m_askTotalVolume;
    double m_askAvgPriceW;
    double m_askAvgPriceW2;
    int32_t m_askTradeMaxDuration;
    int32_t m_askCancelCount;
    int64_t m_askCancelVolume;
    double m_askCancelMoney;
    int32_t m_bidLevelCount;
    int32_t m_askLevelCount;
    char m_tradingPhase;
    PriceLevel m_bidLevels[10];
    PriceLevel m_askLevels[10];
    int32_t m_level1BidCount;
    int32_t m_level1AskCount;
};

struct L2Index : BaseMD {
    double m_preClosePrice;
    double m_openPrice;
    double m_highestPrice;
    double m_lowestPrice;
    double m_lastPrice;
    double m_closePrice;
    int64_t m_tradeCount;
    int64_t m_volume;
    double m_turnover;
};

struct L2Order : BaseMD {
    int32_t m_orderGroupID;
    int32_t m_orderIndex;
    double m_price;
    int32_t m_volume;
    char m_orderKind[2];    // one character, then NUL
    char m_functionCode[2]; // one character, then NUL
};

struct L2Trade : BaseMD {
    int32_t m_tradeGroupID;
    int32_t m_tradeIndex;
    int32_t m_buyIndex;
    int32_t m_sellIndex;
    double m_tradePrice;
    int64_t m_tradeVolume;
    double m_tradeMoney;
    char m_orderKind[2];
    char m_functionCode[2];
    char m_tradeBSFlag[2];
};

struct ForQuote : BaseMD {
    char m_forQuoteSysID[32];
};

struct InstrumentStatus : BaseMD {
    TradingStatus m_status;
};

// A block of exchange data as received: m_length - 16 bytes follow the header.
struct RawMD {
    MsgType m_type;
    int32_t m_length; // the whole block, header included
    char m_source[8];
    char m_data[];
};

// Whole records of one type packed one after another from byte 16; the next item starts
// the current item's m_length bytes after it.
struct BatchMsg {
    MsgType m_type;
    int32_t m_length; // the whole batch
    MsgType m_msgType;
    int32_t m_count;
    char m_data[];
};

#pragma pack(pop)

// In-process records, naturally aligned (not a wire format).
struct Instrument {
    InstrumentKey m_instrumentKey;
    InstrumentKey m_underlyingKey;
    char m_insName[32];
    char m_productID[32];
    int32_t m_insType; // InstrumentType bits
    int32_t m_delivDate; // yyyymm01
    int32_t m_createDate;
    int32_t m_openDate;
    int32_t m_expireDate;
    int32_t m_startDelivDate;
    int32_t m_endDelivDate;
    int32_t m_multiple;
    int32_t m_underlyingMultiple;
    int32_t m_tradeUnit;
    double m_tick;
    int32_t m_tickExponent;
    double m_strike;
    int32_t m_maxMOVol;
    int32_t m_minMOVol;
    int32_t m_maxLOVol;
    int32_t m_minLOVol;
    double m_longMargin;
    double m_shortMargin;
    double m_feeBP;
    int32_t m_currency; // Currency
    int32_t m_status;
    int32_t m_activity;
};

struct InstrumentInfo : Instrument {
    double m_preSettlement;
    double m_preClose;
    double m_upStopPrice;
    double m_downStopPrice;
    double m_preOpenInterest;
};

// The wire layout. The records derive from BaseMD, which offsetof accepts on GCC and Clang
// for classes without virtual members.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#endif
#define QV_ADAPTER_AT(rec, field, off) static_assert(offsetof(rec, field) == (off), #rec "::" #field)
static_assert(sizeof(InstrumentKey) == 36, "InstrumentKey");
QV_ADAPTER_AT(InstrumentKey, m_instrumentID, 4);
static_assert(sizeof(BaseMD) == 68, "BaseMD");
QV_ADAPTER_AT(BaseMD, m_length, 4);
QV_ADAPTER_AT(BaseMD, m_source, 8);
QV_ADAPTER_AT(BaseMD, m_instrumentKey, 16);
QV_ADAPTER_AT(BaseMD, m_tradingDay, 52);
QV_ADAPTER_AT(BaseMD, m_updateTime, 56);
QV_ADAPTER_AT(BaseMD, m_adapterDate, 60);
QV_ADAPTER_AT(BaseMD, m_adapterTime, 64);
static_assert(sizeof(L1Tick) == 361, "L1Tick");
QV_ADAPTER_AT(L1Tick, m_preSettlementPrice, 68);
QV_ADAPTER_AT(L1Tick, m_preOpenInterest, 84);
QV_ADAPTER_AT(L1Tick, m_volume, 124);
QV_ADAPTER_AT(L1Tick, m_lowerLimitPrice, 172);
QV_ADAPTER_AT(L1Tick, m_bidPrice, 180);
QV_ADAPTER_AT(L1Tick, m_bidVolume, 220);
QV_ADAPTER_AT(L1Tick, m_askPrice, 260);
QV_ADAPTER_AT(L1Tick, m_askVolume, 300);
QV_ADAPTER_AT(L1Tick, m_lastTradeTime, 340);
QV_ADAPTER_AT(L1Tick, m_etfPreIOPV, 344);
QV_ADAPTER_AT(L1Tick, m_etfIOPV, 352);
QV_ADAPTER_AT(L1Tick, m_tradingPhase, 360);
static_assert(sizeof(PriceLevel) == 20, "PriceLevel");
static_assert(sizeof(L2Tick) == 721, "L2Tick");
QV_ADAPTER_AT(L2Tick, m_etfIOPV, 116);
QV_ADAPTER_AT(L2Tick, m_etfBidCount, 124);
QV_ADAPTER_AT(L2Tick, m_etfBidVolume, 128);
QV_ADAPTER_AT(L2Tick, m_etfAskCount, 144);
QV_ADAPTER_AT(L2Tick, m_yieldToMaturity, 164);
QV_ADAPTER_AT(L2Tick, m_tradeCount, 168);
QV_ADAPTER_AT(L2Tick, m_bidTotalLevel, 192);
QV_ADAPTER_AT(L2Tick, m_bidTradeMaxDuration, 224);
QV_ADAPTER_AT(L2Tick, m_bidCancelMoney, 240);
QV_ADAPTER_AT(L2Tick, m_askTotalLevel, 248);
QV_ADAPTER_AT(L2Tick, m_askCancelMoney, 296);
QV_ADAPTER_AT(L2Tick, m_bidLevelCount, 304);
QV_ADAPTER_AT(L2Tick, m_tradingPhase, 312);
QV_ADAPTER_AT(L2Tick, m_bidLevels, 313);
QV_ADAPTER_AT(L2Tick, m_askLevels, 513);
QV_ADAPTER_AT(L2Tick, m_level1BidCount, 713);
QV_ADAPTER_AT(L2Tick, m_level1AskCount, 717);
static_assert(sizeof(L2Index) == 140, "L2Index");
QV_ADAPTER_AT(L2Index, m_tradeCount, 116);
QV_ADAPTER_AT(L2Index, m_turnover, 132);
static_assert(sizeof(L2Order) == 92, "L2Order");
QV_ADAPTER_AT(L2Order, m_price, 76);
QV_ADAPTER_AT(L2Order, m_volume, 84);
QV_ADAPTER_AT(L2Order, m_orderKind, 88);
QV_ADAPTER_AT(L2Order, m_functionCode, 90);
static_assert(sizeof(L2Trade) == 114, "L2Trade");
QV_ADAPTER_AT(L2Trade, m_tradePrice, 84);
QV_ADAPTER_AT(L2Trade, m_tradeVolume, 92);
QV_ADAPTER_AT(L2Trade, m_tradeMoney, 100);
QV_ADAPTER_AT(L2Trade, m_orderKind, 108);
QV_ADAPTER_AT(L2Trade, m_functionCode, 110);
QV_ADAPTER_AT(L2Trade, m_tradeBSFlag, 112);
static_assert(sizeof(ForQuote) == 100, "ForQuote");
QV_ADAPTER_AT(ForQuote, m_forQuoteSysID, 68);
static_assert(sizeof(InstrumentStatus) == 72, "InstrumentStatus");
QV_ADAPTER_AT(InstrumentStatus, m_status, 68);
static_assert(sizeof(RawMD) == 16, "RawMD header");
QV_ADAPTER_AT(RawMD, m_data, 16);
static_assert(sizeof(BatchMsg) == 16, "BatchMsg header");
QV_ADAPTER_AT(BatchMsg, m_msgType, 8);
QV_ADAPTER_AT(BatchMsg, m_count, 12);
QV_ADAPTER_AT(BatchMsg, m_data, 16);
QV_ADAPTER_AT(Instrument, m_insType, 136);
QV_ADAPTER_AT(Instrument, m_tick, 176);
QV_ADAPTER_AT(Instrument, m_strike, 192);
QV_ADAPTER_AT(Instrument, m_activity, 248);
static_assert(sizeof(InstrumentInfo) == 296, "InstrumentInfo");
QV_ADAPTER_AT(InstrumentInfo, m_preSettlement, 256);
#undef QV_ADAPTER_AT
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Copies at most 8 bytes of the adapter's source name into a record header.
QV_ADAPTER_API void setSource(char (&target)[8], const std::string& source);
// Splits yyyymmddhhmmssmmm into the date yyyymmdd and the time hhmmssmmm.
inline void splitTimestamp(int64_t stamp, int32_t& date, int32_t& time)
{
    date = static_cast<int32_t>(stamp / 1000000000LL);
    time = static_cast<int32_t>(stamp % 1000000000LL);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
