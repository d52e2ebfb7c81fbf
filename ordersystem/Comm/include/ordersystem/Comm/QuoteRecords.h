#pragma once

#include <ordersystem/Comm/TradeEnums.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Records of the order system's quote service. Each travels byte for byte as the data of one
// package item (little-endian, no padding); bytes named Reserved are carried but read by no
// part of the system, and a writer leaves them zero.
namespace kelmos {

#pragma pack(push, 1)

struct ReqSubscribeQuote {
    static constexpr uint16_t StructId = 92;
    char User[32];
    QV::ExchangeIDType Exch;
    char Code[32];
    int32_t IncludeTrade; // trade ticks of the instrument too
};

struct ReqUnsubscribeQuote {
    static constexpr uint16_t StructId = 266;
    char User[32];
    QV::ExchangeIDType Exch;
    char Code[32];
};

struct RespSubscribeQuote {
    static constexpr uint16_t StructId = 93;
    char User[32];
};

struct RespUnsubscribeQuote {
    static constexpr uint16_t StructId = 267;
    char User[32];
};

struct QuotePriceLevel {
    double BidPx;
    int32_t BidVol;
    char Reserved1[4];
    double AskPx;
    int32_t AskVol;
    char Reserved2[4];
};

// One quote snapshot of an instrument with five levels of its order book.
struct QuoteData {
    static constexpr uint16_t StructId = 268;
    QV::ExchangeIDType Exch;
    char Code[32];
    char Reserved1[4];
    double LastPrice;
    double NominalPrice;
    int64_t Vol;
    double Turnover; // not read here; passed on by the terminal
    double PreClosePx;
    double PreSettlePx;
    double Open;
    double High;
    double Low;
    double Close;
    double SettlePx;
    char Reserved2[24];
    int32_t TrdDay;
    int32_t UpdateDate;
    int32_t UpdateTime;
    char Reserved3[4];
    QuotePriceLevel Levels[5]; // level 1 first
    char Reserved4[156];
    int32_t Phase; // QuotePhase
};

// One trade tick.
struct TradeData {
    static constexpr uint16_t StructId = 288;
    QV::ExchangeIDType Exch;
    char Code[32];
    char Reserved1[4];
    double Price;
    int64_t Vol;
    QV::DestIDType DestID;
    int32_t TrdType;
    int32_t TrdDay;
    int32_t UpdateDate;
    int32_t UpdateTime;
    char Reserved2[4];
};

// Market status and its (un)subscription replies: no part of the system reads their fields.
struct MarketStatus {
    static constexpr uint16_t StructId = 119;
    unsigned char Data[16];
};

struct RespSubscribeMarketStatus {
    static constexpr uint16_t StructId = 95;
    unsigned char Data[36];
};

struct RespUnsubscribeMarketStatus {
    static constexpr uint16_t StructId = 113;
    unsigned char Data[36];
};

#pragma pack(pop)

static_assert(sizeof(ReqSubscribeQuote) == 72 && offsetof(ReqSubscribeQuote, Exch) == 32
        && offsetof(ReqSubscribeQuote, Code) == 36 && offsetof(ReqSubscribeQuote, IncludeTrade) == 68, "wire layout");
static_assert(sizeof(ReqUnsubscribeQuote) == 68 && offsetof(ReqUnsubscribeQuote, Code) == 36, "wire layout");
static_assert(sizeof(RespSubscribeQuote) == 32 && sizeof(RespUnsubscribeQuote) == 32, "wire size");
static_assert(sizeof(QuotePriceLevel) == 32 && offsetof(QuotePriceLevel, AskPx) == 16
        && offsetof(QuotePriceLevel, AskVol) == 24, "wire layout");
static_assert(sizeof(QuoteData) == 488 && offsetof(QuoteData, LastPrice) == 40 && offsetof(QuoteData, Vol) == 56
        && offsetof(QuoteData, PreClosePx) == 72 && offsetof(QuoteData, SettlePx) == 120
        && offsetof(QuoteData, TrdDay) == 152 && offsetof(QuoteData, UpdateTime) == 160
        && offsetof(QuoteData, Levels) == 168 && offsetof(QuoteData, Reserved4) == 328
        && offsetof(QuoteData, Phase) == 484, "wire layout");
static_assert(sizeof(TradeData) == 80 && offsetof(TradeData, Price) == 40 && offsetof(TradeData, Vol) == 48
        && offsetof(TradeData, DestID) == 56 && offsetof(TradeData, TrdDay) == 64
        && offsetof(TradeData, UpdateTime) == 72, "wire layout");
static_assert(sizeof(MarketStatus) == 16 && sizeof(RespSubscribeMarketStatus) == 36
        && sizeof(RespUnsubscribeMarketStatus) == 36, "wire size");

enum QuotePhase : int32_t {
    PHASE_NA = 0,
    PHASE_REGULAR_MARKET = 1,
    PHASE_PRE_MARKET = 2,
    PHASE_AFTER_MARKET = 3,
    PHASE_HK_DARK_POOL = 4,
    PHASE_EOD = 5,
    PHASE_BOD = 6,
};

} // namespace kelmos
