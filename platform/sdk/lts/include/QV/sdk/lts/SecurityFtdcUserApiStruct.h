#pragma once

// Field structs of the LTS kit that the level-1 library reads or fills. The kit lays them
// out with 1-byte packing in this field order; texts are NUL-terminated char arrays.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct CSecurityFtdcReqUserLoginField {
    char TradingDay[9];
    char BrokerID[11];
    char UserID[16];
    char Password[41];
    char UserProductInfo[11];
    char InterfaceProductInfo[11];
    char ProtocolInfo[11];
    char MacAddress[21];
    char OneTimePassword[41];
    char ClientIPAddress[16];
    char AuthCode[17];
    char RandCode[17];
    char HDSerialNumber[21];
};

struct CSecurityFtdcRspUserLoginField {
    char TradingDay[9];
    char LoginTime[9];
    char BrokerID[11];
    char UserID[16];
    char SystemName[41];
    int32_t FrontID;
    int32_t SessionID;
    char MaxOrderRef[13];
};

struct CSecurityFtdcRspInfoField {
    int32_t ErrorID;
    char ErrorMsg[81];
};

struct CSecurityFtdcSpecificInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
};

struct CSecurityFtdcAuthRandCodeField {
    char RandCode[17];
};

// Copied whole by the library; none of its fields is read.
struct CSecurityFtdcQryInstrumentField {
    char Data[102];
};

// Only passed by pointer; the library never reads it.
struct CSecurityFtdcUserLogoutField;

struct CSecurityFtdcInstrumentField {
    char InstrumentID[31];
    char ExchangeID[9];
    char InstrumentName[21];
    char ExchangeInstID[31];
    char ProductID[31];
    char ProductClass;
    int32_t DeliveryYear;
    int32_t DeliveryMonth;
    int32_t MaxMarketOrderVolume;
    int32_t MinMarketOrderVolume;
    int32_t MaxLimitOrderVolume;
    int32_t MinLimitOrderVolume;
    int32_t VolumeMultiple;
    double PriceTick;
    char CreateDate[9];
    char OpenDate[9];
    char ExpireDate[9];
    char StartDelivDate[9];
    char EndDelivDate[9];
    char InstLifePhase;
    int32_t IsTrading;
    char PositionType;
    int32_t OrderCanBeWithdraw;
    int32_t MinBuyVolume;
    int32_t MinSellVolume;
    char RightModelID[31];
    char PosTradeType;
    char MarketID[31];
    double ExecPrice;
    double UnitMargin;
    char InstrumentType;
    double OptionsMarginParam1;
    double OptionsMarginParam2;
};

struct CSecurityFtdcDepthMarketDataField {
    char TradingDay[9];
    char InstrumentID[31];
    char ExchangeID[9];
    char ExchangeInstID[31];
    double LastPrice;
    double PreSettlementPrice;
    double PreClosePrice;
    double PreOpenInterest;
    double OpenPrice;
    double HighestPrice;
    double LowestPrice;
    double Volume;
    double Turnover;
    double OpenInterest;
    double ClosePrice;
    double SettlementPrice;
    double UpperLimitPrice;
    double LowerLimitPrice;
    double PreDelta;
    double CurrDelta;
    double PreIOPV;
    double IOPV;
    double AuctionPrice;
    char UpdateTime[9];
    int32_t UpdateMillisec;
    double BidPrice1;
    double BidVolume1;
    double AskPrice1;
    double AskVolume1;
    double BidPrice2;
    double BidVolume2;
    double AskPrice2;
    double AskVolume2;
    double BidPrice3;
    double BidVolume3;
    double AskPrice3;
    double AskVolume3;
    double BidPrice4;
    double BidVolume4;
    double AskPrice4;
    double AskVolume4;
    double BidPrice5;
    double BidVolume5;
    double AskPrice5;
    double AskVolume5;
    double AveragePrice;
    char ActionDay[9];
    char TradingPhase;
    char OpenRestriction;
};

#pragma pack(pop)

static_assert(sizeof(CSecurityFtdcReqUserLoginField) == 243, "kit layout");
static_assert(offsetof(CSecurityFtdcReqUserLoginField, HDSerialNumber) == 222, "kit layout");
static_assert(sizeof(CSecurityFtdcRspUserLoginField) == 107, "kit layout");
static_assert(offsetof(CSecurityFtdcRspUserLoginField, FrontID) == 86, "kit layout");
static_assert(offsetof(CSecurityFtdcRspUserLoginField, MaxOrderRef) == 94, "kit layout");
static_assert(sizeof(CSecurityFtdcRspInfoField) == 85, "kit layout");
static_assert(sizeof(CSecurityFtdcSpecificInstrumentField) == 40, "kit layout");
static_assert(sizeof(CSecurityFtdcAuthRandCodeField) == 17, "kit layout");
static_assert(sizeof(CSecurityFtdcQryInstrumentField) == 102, "kit layout");
static_assert(sizeof(CSecurityFtdcInstrumentField) == 319, "kit layout");
static_assert(offsetof(CSecurityFtdcInstrumentField, PriceTick) == 152, "kit layout");
static_assert(offsetof(CSecurityFtdcInstrumentField, IsTrading) == 206, "kit layout");
static_assert(offsetof(CSecurityFtdcInstrumentField, MinSellVolume) == 219, "kit layout");
static_assert(offsetof(CSecurityFtdcInstrumentField, ExecPrice) == 286, "kit layout");
static_assert(offsetof(CSecurityFtdcInstrumentField, OptionsMarginParam2) == 311, "kit layout");
static_assert(sizeof(CSecurityFtdcDepthMarketDataField) == 424, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, LastPrice) == 80, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, UpdateTime) == 232, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, BidPrice1) == 245, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, BidPrice2) == 277, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, AskVolume5) == 397, "kit layout");
static_assert(offsetof(CSecurityFtdcDepthMarketDataField, ActionDay) == 413, "kit layout");
