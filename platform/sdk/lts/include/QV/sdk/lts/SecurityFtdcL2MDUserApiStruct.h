#pragma once

// Field structs of the LTS kit's level-2 market-data interface. The kit lays them out with
// 1-byte packing in this field order; texts are NUL-terminated char arrays, times are
// "HH:MM:SS" and trading days "yyyymmdd". Prices, volumes and values are doubles; a value
// the exchange did not send holds the invalid marker (the largest finite double).
// They live in the kit's own namespace, beside the level-1 structs of the same names.

#include <cstddef>
#include <cstdint>

namespace _LTS_ {

#pragma pack(push, 1)

// Sent with the login request and answered with the user's identity and data level.
struct CSecurityFtdcUserLoginField {
    char TradingDay[9];
    char BrokerID[11];
    char UserID[16];
    char Password[41];
    char DataLevel; // '1' level 1, '2' level 2
};

struct CSecurityFtdcUserLogoutField {
    char BrokerID[11];
    char UserID[16];
};

struct CSecurityFtdcRspInfoField {
    int32_t ErrorID;
    char ErrorMsg[81];
};

struct CSecurityFtdcSpecificInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
};

// A level-2 snapshot with ten price levels a side.
struct CSecurityFtdcL2MarketDataField {
    char TradingDay[9];
    char TimeStamp[9];
    char ExchangeID[9];
    char InstrumentID[31];
    double PreClosePrice;
    double OpenPrice;
    double ClosePrice;
    double IOPV;
    double YieldToMaturity;
    double AuctionPrice;
    char TradingPhase;
    char OpenRestriction;
    double HighPrice;
    double LowPrice;
    double LastPrice;
    double TradeCount;
    double TotalTradeVolume;
    double TotalTradeValue;
    double OpenInterest;
    double TotalBidVolume;
    double WeightedAvgBidPrice;
    double AltWeightedAvgBidPrice;
    double TotalOfferVolume;
    double WeightedAvgOfferPrice;
    double AltWeightedAvgOfferPrice;
    int32_t BidPriceLevel;   // price levels on the bid side
    int32_t OfferPriceLevel; // price levels on the offer side
    double BidPrice[10];
    double BidVolume[10];
    int32_t BidCount[10]; // orders at the level
    double OfferPrice[10];
    double OfferVolume[10];
    int32_t OfferCount[10];
};

struct CSecurityFtdcL2IndexField {
    char TradingDay[9];
    char TimeStamp[9];
    char ExchangeID[9];
    char InstrumentID[31];
    double PreCloseIndex;
    double OpenIndex;
    double CloseIndex;
    double HighIndex;
    double LowIndex;
    double LastIndex;
    double TurnOver;
    double TotalVolume;
};

// One order of the order-by-order stream.
struct CSecurityFtdcL2OrderField {
    char OrderTime[9];
    char ExchangeID[9];
    char InstrumentID[31];
    int32_t OrderGroupID;
    int32_t OrderIndex;
    double Price;
    double Volume;
    char OrderKind[2];
    char FunctionCode[2];
};

// One trade of the trade-by-trade stream.
struct CSecurityFtdcL2TradeField {
    char TradeTime[9];
    char ExchangeID[9];
    char InstrumentID[31];
    int32_t TradeGroupID;
    int32_t TradeIndex;
    int32_t BuyIndex;
    int32_t SellIndex;
    double Price;
    double Volume;
    char OrderKind[2];
    char FunctionCode[2];
};

#pragma pack(pop)

static_assert(sizeof(CSecurityFtdcUserLoginField) == 78, "kit layout");
static_assert(offsetof(CSecurityFtdcUserLoginField, Password) == 36, "kit layout");
static_assert(sizeof(CSecurityFtdcUserLogoutField) == 27, "kit layout");
static_assert(sizeof(CSecurityFtdcRspInfoField) == 85, "kit layout");
static_assert(sizeof(CSecurityFtdcSpecificInstrumentField) == 40, "kit layout");
static_assert(offsetof(CSecurityFtdcL2MarketDataField, PreClosePrice) == 58, "kit layout");
static_assert(offsetof(CSecurityFtdcL2MarketDataField, TradingPhase) == 106, "kit layout");
static_assert(offsetof(CSecurityFtdcL2MarketDataField, BidPriceLevel) == 212, "kit layout");
static_assert(offsetof(CSecurityFtdcL2MarketDataField, BidPrice) == 220, "kit layout");
static_assert(offsetof(CSecurityFtdcL2MarketDataField, OfferPrice) == 420, "kit layout");
static_assert(sizeof(CSecurityFtdcL2MarketDataField) == 620, "kit layout");
static_assert(sizeof(CSecurityFtdcL2IndexField) == 122, "kit layout");
static_assert(sizeof(CSecurityFtdcL2OrderField) == 77, "kit layout");
static_assert(offsetof(CSecurityFtdcL2OrderField, Price) == 57, "kit layout");
static_assert(sizeof(CSecurityFtdcL2TradeField) == 85, "kit layout");
static_assert(offsetof(CSecurityFtdcL2TradeField, Price) == 65, "kit layout");

} // namespace _LTS_
