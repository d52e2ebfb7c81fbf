#pragma once

#include <ordersystem/Comm/TradeEnums.h>

#include <cstddef>
#include <cstdint>

// Fixed-layout records of the core trading flow. Each travels byte for byte as the data of one
// package item; the layouts are the wire's (little-endian, no padding), hence pack(1): a record
// may be read in place at any offset of a received package.
namespace QV {

#pragma pack(push, 1)

struct RspInfoField {
    static constexpr uint16_t StructId = 1;
    int32_t ErrorID;
    char ErrorMsg[128];
};

struct ReqUserLoginField {
    static constexpr uint16_t StructId = 2;
    char BrokerID[11];
    char User[32];
    char Password[41];
    BoolType LoginFlag;
    char UserProductInfo[11];
    char ApiVer[11];
    char Protocol[11];
    char Reserved1[21];
    char Reserved2[41];
    char ClientIP[16];
    char Reserved3[1];
    int32_t AccWay;
};

// An optional item of a request naming the client's session; its bytes are the client's own.
struct SessionField {
    static constexpr uint16_t StructId = 58;
    unsigned char Data[16];
};

struct RspUserLoginField {
    static constexpr uint16_t StructId = 3;
    char Reserved1[11];
    char User[32];
    char Reserved2[9];
    int32_t FrontID;
    char Reserved3[13];
    char IP[19];
};

struct UserLogoutField {
    static constexpr uint16_t StructId = 4;
    char BrokerID[11];
    char User[32];
};

struct ReqModifyPassword {
    static constexpr uint16_t StructId = 40;
    char BrokerID[11];
    char User[32];
    char Pwd[20];
    char NewPwd[20];
};

struct RespModifyPassword {
    static constexpr uint16_t StructId = 41;
    char BrokerID[11];
    char User[32];
};

// Push 0x210012; only the two texts the terminal reads are known, the size is the server's.
struct ForcedUserLogout {
    char Reserved1[11];
    char User[32];
    char Reason[128];
};

struct OrderInsertField {
    static constexpr uint16_t StructId = 26;
    char Reserved1[43];
    char Acct[17];
    ExchangeIDType Exch;
    char Code[32];
    char Reserved2[32];
    OffsetFlagType OpenClose;
    DirectionType Side;
    int32_t Volume;
    char Reserved3[4];
    double Price;
    OrderTypeType OrdType;
    TimeInForceType TIF;
    PriceLevelType PriceLevel;
    char Reserved4[84];
    int32_t OrderFlag;
    char Reserved5[52];
    char TerminalInfo[256];
};

struct OrderUpdateField {
    static constexpr uint16_t StructId = 30;
    char Reserved1[75];
    char Acct[17];
    ExchangeIDType Exch;
    char Code[32];
    char OrdID[24];
    double Price;
    int32_t Volume;
    char Reserved2[180];
    char TerminalInfo[256];
};

struct OrderCancelField {
    static constexpr uint16_t StructId = 28;
    char Reserved1[75];
    char Acct[17];
    ExchangeIDType Exch;
    char Code[32];
    char OrdID[24];
    char Reserved2[184];
    char TerminalInfo[256];
};

struct OrderField {
    static constexpr uint16_t StructId = 9;
    char Reserved1[11];
    char Acct[17];
    ExchangeIDType Exch;
    char Code[32];
    char Reserved2[4];
    int32_t TradingDay;
    int32_t InsertDate;
    int32_t InsertTime;
    char User[32];
    char OrdRefID[32];
    char OrdID[24];
    OffsetFlagType OpenClose;
    DirectionType Side;
    int32_t Volume;
    char Reserved3[4];
    double Price;
    OrderTypeType OrdType;
    TimeInForceType TIF;
    PriceLevelType PriceLevel;
    char Reserved4[4];
    int32_t TradeVolume;
    OrderStatusType Status;
    char OrdStatusInfo[128];
    ExecTypeType ExecType;
    char Reserved5[12];
    double TradeAmount;
    char Reserved6[8];
    char Bcan[48];
    char UserClOrdID[64];
    char ExchOrdID[64];
    int32_t ExchTrdDay;
    InputWayType InputWay;
    int32_t Extra;
    DestIDType DestID;
    char Reserved7[8];
    double AmountA;
    double AmountB;
    double Vol;
    char Reserved8[72];
    double TrdVol;
    int32_t ErrorID;
    char Reserved9[44];
};

struct TradeField {
    static constexpr uint16_t StructId = 21;
    char Reserved1[12];
    int32_t TradingDay;
    char TrdID[21];
    char OrdID[21];
    char Acct[18];
    ExchangeIDType Exch;
    char Code[32];
    char User[32];
    char UserOrdID[32];
    int32_t DealFlag;
    DirectionType Side;
    int32_t TradeDate;
    int32_t TradeTime;
    double Price;
    int32_t TradeVolume;
    char ContraBrokerID[80];
    char ExchTrdID[64];
    int32_t ExchTrdDay;
    char Reserved2[16];
    double Vol;
    char Reserved3[24];
};

struct PositionField {
    static constexpr uint16_t StructId = 15;
    char BrokerID[11];
    char Acct[17];
    ExchangeIDType Exch;
    char Code[32];
    CurrencyType Currency;
    int32_t VolMulti;
    double LoanRate;
    int32_t TrdDay;
    char Reserved1[4];
    int32_t Position;
    int32_t FrozenPosition;
    char Reserved2[8];
    double OpenPrice;
    double LastPrice;
    double OpenPriceNet;
    char Reserved3[8];
    double ProfitAmount;
    double SecondVol;
    double AmountA;
    double ThirdVol;
    char InstrumentName[40];
    double PreVol;
    double Vol;
    double FrozenVol;
    double CanCloseVol;
    char Reserved4[32];
};

struct AccountField {
    static constexpr uint16_t StructId = 11;
    char Reserved1[11];
    char Acct[25];
    CurrencyType CurrencyID;
    double CurrencyExchangeRate;
    char Reserved2[16];
    double AmountA;
    double Credit;
    double PreBalance;
    double PreMargin;
    char Reserved3[24];
    double AmountB;
    double CloseProfit;
    double Fee;
    double PositionProfit;
    double AmountC;
    double Margin;
    double Ipo;
    double Fund;
    double Frozen;
    char Reserved4[8];
    double FrozenMargin;
    double FrozenFee;
    double FrozenIPO;
    double AmountD;
    double AmountE;
    double WithdrawQuota;
    double AmountF;
    char Reserved5[20];
    int32_t T0Count;
    char Reserved6[8];
    double AmountG;
    double AvailableFund;
    char Reserved7[8];
    double AmountH;
    char Reserved8[88];
};

struct QryOrderField {
    static constexpr uint16_t StructId = 8;
    char Reserved1[11];
    char Acct[17];
    char Reserved2[112];
};

struct QryTradeField {
    static constexpr uint16_t StructId = 20;
    char Reserved1[11];
    char Acct[17];
    char Reserved2[136];
};

struct QryPositionField {
    static constexpr uint16_t StructId = 14;
    char Reserved1[11];
    char Acct[17];
    char Reserved2[76];
};

struct QryAccountField {
    static constexpr uint16_t StructId = 10;
    char Reserved1[27];
    char Acct[17];
    char Reserved2[4];
};

#pragma pack(pop)

static_assert(sizeof(RspInfoField) == 132, "wire size");
static_assert(sizeof(ReqUserLoginField) == 204 && offsetof(ReqUserLoginField, LoginFlag) == 84
        && offsetof(ReqUserLoginField, ApiVer) == 99 && offsetof(ReqUserLoginField, ClientIP) == 183
        && offsetof(ReqUserLoginField, AccWay) == 200, "wire layout");
static_assert(sizeof(RspUserLoginField) == 88 && offsetof(RspUserLoginField, FrontID) == 52
        && offsetof(RspUserLoginField, IP) == 69, "wire layout");
static_assert(sizeof(SessionField) == 16, "wire size");
static_assert(sizeof(UserLogoutField) == 43 && sizeof(RespModifyPassword) == 43, "wire size");
static_assert(sizeof(ReqModifyPassword) == 83 && offsetof(ReqModifyPassword, NewPwd) == 63, "wire layout");
static_assert(sizeof(OrderInsertField) == 560 && offsetof(OrderInsertField, Price) == 144
        && offsetof(OrderInsertField, OrderFlag) == 248 && offsetof(OrderInsertField, TerminalInfo) == 304, "wire layout");
static_assert(sizeof(OrderUpdateField) == 600 && offsetof(OrderUpdateField, OrdID) == 128
        && offsetof(OrderUpdateField, Volume) == 160 && offsetof(OrderUpdateField, TerminalInfo) == 344, "wire layout");
static_assert(sizeof(OrderCancelField) == 592 && offsetof(OrderCancelField, TerminalInfo) == 336, "wire layout");
static_assert(sizeof(OrderField) == 728 && offsetof(OrderField, Status) == 212 && offsetof(OrderField, ExecType) == 344
        && offsetof(OrderField, Bcan) == 376 && offsetof(OrderField, DestID) == 564 && offsetof(OrderField, Vol) == 592
        && offsetof(OrderField, TrdVol) == 672 && offsetof(OrderField, ErrorID) == 680, "wire layout");
static_assert(sizeof(TradeField) == 400 && offsetof(TradeField, Acct) == 58 && offsetof(TradeField, Price) == 192
        && offsetof(TradeField, ExchTrdDay) == 348 && offsetof(TradeField, Vol) == 368, "wire layout");
static_assert(sizeof(PositionField) == 272 && offsetof(PositionField, Position) == 88
        && offsetof(PositionField, InstrumentName) == 168 && offsetof(PositionField, CanCloseVol) == 232, "wire layout");
static_assert(sizeof(AccountField) == 408 && offsetof(AccountField, T0Count) == 276
        && offsetof(AccountField, AvailableFund) == 296 && offsetof(AccountField, AmountH) == 312, "wire layout");
static_assert(sizeof(QryOrderField) == 140 && sizeof(QryTradeField) == 164 && sizeof(QryPositionField) == 104
        && sizeof(QryAccountField) == 48 && offsetof(QryAccountField, Acct) == 27, "wire layout");

} // namespace QV
