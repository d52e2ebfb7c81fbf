#pragma once

#include <ordersystem/Comm/TradeEnums.h>

#include <cstddef>
#include <cstdint>

// Condition orders: held by the server and turned into a real order when the price condition
// is met inside the time window. The first 60 bytes are common to the four records.
namespace QV {

#pragma pack(push, 1)

struct ReqCondOrderInsert {
    static constexpr uint16_t StructId = 96;        // insert
    static constexpr uint16_t UpdateStructId = 100; // the same record as an update
    char Reserved1[12];
    char User[32];
    char Acct[16];
    int32_t BeginDate;
    int32_t BeginTime;
    int32_t EndDate;
    int32_t EndTime;
    CondPriceType PriceType;
    CompareOperatorType CompareOp;
    char Reserved2[4];
    double TargetPrice;
    char RefID[32];
    char OrdID[20];
    ExchangeIDType Exch;
    char Code[32];
    OffsetFlagType OpenClose;
    DirectionType Dir;
    int32_t Vol;
    char Reserved3[4];
    double Price;
    OrderTypeType OrdType;
    TimeInForceType TIF;
    PriceLevelType PriceLevel;
    int32_t Trailing;
    int32_t OffsetType;
    char Reserved4[4];
    double OffsetVal;
    CondOrderTypeType CondOrdType;
    char Remark[64];
    int32_t Extend;
};

// Identifies a condition order: the cancel request (98) and the insert, cancel and update
// replies (97, 99, 101).
struct RespCondOrderInsert {
    static constexpr uint16_t StructId = 98;
    static constexpr uint16_t InsertReplyStructId = 97;
    static constexpr uint16_t CancelReplyStructId = 99;
    static constexpr uint16_t UpdateReplyStructId = 101;
    char Reserved1[12];
    char User[32];
    char Acct[16];
    char RefID[32];
    char OrdID[20];
};

struct ReqQueryCondOrderDetail {
    static constexpr uint16_t StructId = 103;
    char Reserved1[12];
    char User[32];
    char Acct[16];
    char RefID[32];
    char OrdID[20];
    ExchangeIDType Exch;
    char Code[32];
    int32_t QryNum;
};

struct ConditionOrderDetail {
    static constexpr uint16_t StructId = 102;
    char Reserved1[12];
    char User[32];
    char Acct[16];
    int32_t BeginDate;
    int32_t BeginTime;
    int32_t EndDate;
    int32_t EndTime;
    CondPriceType PriceType;
    CompareOperatorType CompareOp;
    char Reserved2[4];
    double TargetPrice;
    int32_t StampDate1;
    int32_t StampTime1;
    int32_t StampDate2;
    int32_t StampTime2;
    int32_t TriggerDate;
    int32_t TriggerTime;
    char RefID[32];
    char OrdID[20];
    CondOrderStatusType Status;
    char CancelInfo[128];
    char RealOrdID[20];
    ExchangeIDType Exch;
    char Code[32];
    OffsetFlagType OpenClose;
    DirectionType Dir;
    int32_t Vol;
    char Reserved3[4];
    double Price;
    OrderTypeType OrdType;
    TimeInForceType TIF;
    PriceLevelType PriceLevel;
    int32_t Trailing;
    int32_t OffsetType;
    char Reserved4[4];
    double OffsetVal;
    CondOrderTypeType CondOrdType;
    char Remark[64];
    int32_t Extend;
};

#pragma pack(pop)

static_assert(sizeof(ReqCondOrderInsert) == 312 && offsetof(ReqCondOrderInsert, TargetPrice) == 88
        && offsetof(ReqCondOrderInsert, Exch) == 148 && offsetof(ReqCondOrderInsert, Price) == 200
        && offsetof(ReqCondOrderInsert, OffsetVal) == 232 && offsetof(ReqCondOrderInsert, Extend) == 308, "wire layout");
static_assert(sizeof(RespCondOrderInsert) == 112 && offsetof(RespCondOrderInsert, OrdID) == 92, "wire layout");
static_assert(sizeof(ReqQueryCondOrderDetail) == 152 && offsetof(ReqQueryCondOrderDetail, QryNum) == 148, "wire layout");
static_assert(sizeof(ConditionOrderDetail) == 488 && offsetof(ConditionOrderDetail, Status) == 172
        && offsetof(ConditionOrderDetail, RealOrdID) == 304 && offsetof(ConditionOrderDetail, Price) == 376
        && offsetof(ConditionOrderDetail, OffsetVal) == 408 && offsetof(ConditionOrderDetail, Extend) == 484, "wire layout");

} // namespace QV
