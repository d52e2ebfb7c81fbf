#pragma once

#include <ordersystem/Comm/TradeEnums.h>

#include <cstddef>
#include <cstdint>

// Securities lending: borrow orders, their trades and borrowed positions.
namespace QV {

#pragma pack(push, 1)

#define QV_STOCK_LOAN_HEAD \
    char Reserved0[11];    \
    char User[32];         \
    char Acct[17];         \
    ExchangeIDType Exch;   \
    char Code[32];

struct ReqStockLoanOrderInsert {
    static constexpr uint16_t StructId = 304;
    QV_STOCK_LOAN_HEAD
    char ClOrdID[32];
    int32_t Vol;
    TimeInForceType TIF;
    char SubAcct[64];
    int32_t RouteID;
};

struct ReqStockLoanOrderCancel {
    static constexpr uint16_t StructId = 306;
    QV_STOCK_LOAN_HEAD
    char ClOrdID[32];
    char OrdID[21];
    char SubAcct[64];
    char Reserved1[3];
};

struct ReqQueryStockLoanOrder {
    static constexpr uint16_t StructId = 308;
    QV_STOCK_LOAN_HEAD
    char OrdID[21];
    char UserOrdID[32];
    char Reserved1[3];
    int32_t QryNum;
};

struct ReqQueryStockLoanTrade {
    static constexpr uint16_t StructId = 309;
    QV_STOCK_LOAN_HEAD
    char OrdID[21];
    char TrdID[23];
    int32_t QryNum;
};

struct ReqQueryStockLoanPosition {
    static constexpr uint16_t StructId = 310;
    QV_STOCK_LOAN_HEAD
};

// Replies of an insert and a cancel: the server fixes only the borrow order id at offset 0.
struct RespStockLoanOrderInsert {
    char OrdID[21];
};

struct RespStockLoanOrderCancel {
    char OrdID[21];
};

struct StockLoanOrder {
    static constexpr uint16_t StructId = 311;
    QV_STOCK_LOAN_HEAD
    char ClOrdID[32];
    char Reserved1[32];
    char OrdID[21];
    char SysClOrdID[32];
    char SysNewClOrdID[32];
    char SysOrdID[35];
    int32_t Vol;
    int32_t TrdVol;
    TimeInForceType TIF;
    ExecTypeType ExecType;
    OrderStatusType Status;
    CurrencyType CurrencyID;
    double FeePerShare;
    double FrozenFee;
    int32_t TradingDay;
    char Reserved2[4];
    int32_t InsertDate;
    int32_t InsertTime;
    int32_t StampDate;
    int32_t StampTime;
    int32_t RouteID;
    char StatusInfo[128];
    char SubAcct[64];
    char Reserved3[4];
};

struct StockLoanTrade {
    static constexpr uint16_t StructId = 312;
    char Acct[16];
    ExchangeIDType Exch;
    char Code[32];
    char TrdID[21];
    char OrdID[21];
    char SysTrdID[64];
    char SysOrdID[66];
    int32_t Vol;
    CurrencyType CurrencyID;
    double FeePerShare;
    double InterestRate;
    int32_t TradingDay;
    char Reserved1[4];
    int32_t TradeDate;
    int32_t TradeTime;
    int32_t RouteID;
    char Reserved2[4];
};

struct StockLoanPosition {
    static constexpr uint16_t StructId = 313;
    char Acct[16];
    ExchangeIDType Exch;
    char Code[32];
    int32_t PreSettlVol;
    int32_t Vol;
    int32_t UsedVol;
    int32_t FrozenVol;
    int32_t AvailVol;
    CurrencyType CurrencyID;
    char Reserved1[4];
    double Fee;
    char Reserved2[8];
};

// The rejected insert request, unchanged, followed by the error.
struct StockLoanOrderInsertError {
    static constexpr uint16_t StructId = 330;
    QV_STOCK_LOAN_HEAD
    char ClOrdID[32];
    int32_t Vol;
    TimeInForceType TIF;
    char SubAcct[64];
    int32_t RouteID;
    int32_t ErrID;
    char ErrMsg[128];
};

// The rejected cancel request, unchanged, followed by the error.
struct StockLoanOrderCancelError {
    static constexpr uint16_t StructId = 331;
    QV_STOCK_LOAN_HEAD
    char ClOrdID[32];
    char OrdID[21];
    char SubAcct[64];
    char Reserved1[3];
    int32_t ErrID;
    char ErrMsg[128];
    char Reserved2[4];
};

#undef QV_STOCK_LOAN_HEAD

#pragma pack(pop)

static_assert(sizeof(ReqStockLoanOrderInsert) == 204 && offsetof(ReqStockLoanOrderInsert, RouteID) == 200, "wire layout");
static_assert(sizeof(ReqStockLoanOrderCancel) == 216 && offsetof(ReqStockLoanOrderCancel, SubAcct) == 149, "wire layout");
static_assert(sizeof(ReqQueryStockLoanOrder) == 156 && offsetof(ReqQueryStockLoanOrder, QryNum) == 152, "wire layout");
static_assert(sizeof(ReqQueryStockLoanTrade) == 144 && offsetof(ReqQueryStockLoanTrade, QryNum) == 140, "wire layout");
static_assert(sizeof(ReqQueryStockLoanPosition) == 96, "wire size");
static_assert(sizeof(StockLoanOrder) == 544 && offsetof(StockLoanOrder, Vol) == 280
        && offsetof(StockLoanOrder, FeePerShare) == 304 && offsetof(StockLoanOrder, StatusInfo) == 348
        && offsetof(StockLoanOrder, SubAcct) == 476, "wire layout");
static_assert(sizeof(StockLoanTrade) == 272 && offsetof(StockLoanTrade, SysOrdID) == 158
        && offsetof(StockLoanTrade, TradeDate) == 256, "wire layout");
static_assert(sizeof(StockLoanPosition) == 96 && offsetof(StockLoanPosition, Fee) == 80, "wire layout");
static_assert(sizeof(StockLoanOrderInsertError) == 336 && offsetof(StockLoanOrderInsertError, ErrMsg) == 208, "wire layout");
static_assert(sizeof(StockLoanOrderCancelError) == 352 && offsetof(StockLoanOrderCancelError, ErrID) == 216
        && offsetof(StockLoanOrderCancelError, ErrMsg) == 220, "wire layout");

} // namespace QV
