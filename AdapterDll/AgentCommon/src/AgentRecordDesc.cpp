#include <QV/Agent/AgentRecordDesc.h>

#include <QV/Base/Adapter/TradeRecords.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

using K = AgentFieldKind;

#define AF_INT(T, m) {#m, K::Int32, offsetof(T, m), sizeof(int32_t), 0, nullptr, false, sizeof(#m) - 1}
#define AF_DBL(T, m) {#m, K::Double, offsetof(T, m), sizeof(double), 0, nullptr, false, sizeof(#m) - 1}
#define AF_TXT(T, m, w) {#m, K::Text, offsetof(T, m), sizeof(T::m), w, nullptr, false, sizeof(#m) - 1}
#define AF_SECRET(T, m, w) {#m, K::Text, offsetof(T, m), sizeof(T::m), w, nullptr, true, sizeof(#m) - 1}
#define AF_REC(T, m, d) {#m, K::Nested, offsetof(T, m), sizeof(T::m), 0, &d, false, sizeof(#m) - 1}
// The agent's user-and-account record, kept in our record's own two texts.
#define AF_BB(d) {"m_baseBusiness", K::Nested, 0, 0, 0, &d, false, sizeof("m_baseBusiness") - 1}
#define DESC(name, fields, leading, user, account) \
    const AgentRecordDesc name{&(#name)[1], fields, sizeof(fields) / sizeof(fields[0]), leading, user, account}

constexpr std::size_t kIds = 64;      // the user and account texts ahead of a request record
constexpr std::size_t kQryIds = 176;  // the same and the agent's paging members of a query

const AgentFieldDesc fInstrumentKey[] = {AF_INT(InstrumentKey, m_exchangeID), AF_TXT(InstrumentKey, m_instrumentID, 32)};
DESC(kInstrumentKey, fInstrumentKey, 0, -1, -1);

const AgentFieldDesc fBBPosition[] = {AF_TXT(PositionStatics, m_userID, 32), AF_TXT(PositionStatics, m_accountID, 32)};
DESC(kBBPosition, fBBPosition, 0, -1, -1);
const AgentFieldDesc fBBDetail[] = {AF_TXT(PositionDetail, m_userID, 32), AF_TXT(PositionDetail, m_accountID, 32)};
DESC(kBBDetail, fBBDetail, 0, -1, -1);
const AgentFieldDesc fBBAccount[] = {AF_TXT(AccountInfo, m_userID, 32), AF_TXT(AccountInfo, m_accountID, 32)};
DESC(kBBAccount, fBBAccount, 0, -1, -1);

const AgentFieldDesc fUserLoginReq[] = {
    AF_INT(UserLoginReq, m_tradingDay),          AF_TXT(UserLoginReq, m_brokerID, 11),
    AF_SECRET(UserLoginReq, m_password, 41),      AF_TXT(UserLoginReq, m_userProductInfo, 11),
    AF_TXT(UserLoginReq, m_interfaceProductInfo, 11), AF_TXT(UserLoginReq, m_protocolInfo, 11),
    AF_TXT(UserLoginReq, m_macAddress, 21),       AF_SECRET(UserLoginReq, m_oneTimePassword, 41),
    AF_TXT(UserLoginReq, m_clientIPAddress, 16)};
DESC(kUserLoginReq, fUserLoginReq, kIds, static_cast<long>(offsetof(UserLoginReq, m_userID)),
     static_cast<long>(offsetof(UserLoginReq, m_accountID)));

const AgentFieldDesc fUserLoginRsp[] = {
    AF_INT(UserLoginRsp, m_tradingDay),      AF_TXT(UserLoginRsp, m_loginTime, 9),  AF_TXT(UserLoginRsp, m_brokerID, 11),
    AF_TXT(UserLoginRsp, m_systemName, 44),  AF_INT(UserLoginRsp, m_frontID),       AF_INT(UserLoginRsp, m_sessionID),
    AF_TXT(UserLoginRsp, m_maxOrderRef, 14), AF_TXT(UserLoginRsp, m_HKTime, 9)};
DESC(kUserLoginRsp, fUserLoginRsp, kIds, static_cast<long>(offsetof(UserLoginRsp, m_userID)), -1);

const AgentFieldDesc fUserLogoutRsp[] = {AF_TXT(UserLogoutRsp, m_brokerID, 11), AF_TXT(UserLogoutRsp, m_userID, 16)};
DESC(kUserLogoutRsp, fUserLogoutRsp, 0, -1, -1);

const AgentFieldDesc fRspInfo[] = {AF_INT(RspInfo, m_requestID), AF_INT(RspInfo, m_errorID), AF_TXT(RspInfo, m_errorMsg, 128)};
DESC(kRspInfo, fRspInfo, 0, -1, -1);

const AgentFieldDesc fOrderInsert[] = {
    AF_REC(OrderInsert, m_instrumentKey, kInstrumentKey), AF_INT(OrderInsert, m_tradingDay),
    AF_INT(OrderInsert, m_insertTime),      AF_INT(OrderInsert, m_frontID),       AF_INT(OrderInsert, m_sessionID),
    AF_TXT(OrderInsert, m_orderLocalRef, 32), AF_TXT(OrderInsert, m_orderSysRef, 32),
    AF_INT(OrderInsert, m_offsetFlag),      AF_INT(OrderInsert, m_hedgeFlag),     AF_INT(OrderInsert, m_direction),
    AF_DBL(OrderInsert, m_price),           AF_INT(OrderInsert, m_volume),        AF_INT(OrderInsert, m_minVolume),
    AF_DBL(OrderInsert, m_stopPrice),       AF_INT(OrderInsert, m_orderType),     AF_INT(OrderInsert, m_orderAttr),
    AF_TXT(OrderInsert, m_txt, 32),         AF_INT(OrderInsert, m_gtdDate),       AF_INT(OrderInsert, m_gtdTime),
    AF_INT(OrderInsert, m_condType),        AF_DBL(OrderInsert, m_triggerPrice),  AF_DBL(OrderInsert, m_spreadPrice),
    AF_INT(OrderInsert, m_condDate),        AF_INT(OrderInsert, m_condTime),      AF_INT(OrderInsert, m_currency)};
DESC(kOrderInsert, fOrderInsert, kIds, -1, -1);

const AgentFieldDesc fOrderCancel[] = {
    AF_REC(OrderCancel, m_instrumentKey, kInstrumentKey), AF_INT(OrderCancel, m_frontID), AF_INT(OrderCancel, m_sessionID),
    AF_TXT(OrderCancel, m_orderLocalRef, 32), AF_TXT(OrderCancel, m_actionLocalRef, 32), AF_TXT(OrderCancel, m_orderSysID, 32),
    AF_TXT(OrderCancel, m_txt, 32),           AF_INT(OrderCancel, m_direction)};
DESC(kOrderCancel, fOrderCancel, kIds, -1, -1);

const AgentFieldDesc fOrderUpdate[] = {
    AF_REC(OrderUpdate, m_instrumentKey, kInstrumentKey), AF_INT(OrderUpdate, m_tradingDay),
    AF_INT(OrderUpdate, m_insertTime),      AF_INT(OrderUpdate, m_frontID),       AF_INT(OrderUpdate, m_sessionID),
    AF_TXT(OrderUpdate, m_orderLocalRef, 32), AF_TXT(OrderUpdate, m_orderSysRef, 32),
    AF_INT(OrderUpdate, m_offsetFlag),      AF_INT(OrderUpdate, m_hedgeFlag),     AF_INT(OrderUpdate, m_direction),
    AF_DBL(OrderUpdate, m_price),           AF_INT(OrderUpdate, m_volume),        AF_DBL(OrderUpdate, m_stopPrice),
    AF_INT(OrderUpdate, m_orderType),       AF_INT(OrderUpdate, m_orderAttr),     AF_TXT(OrderUpdate, m_txt, 32)};
DESC(kOrderUpdate, fOrderUpdate, kIds, -1, -1);

const AgentFieldDesc fOrderRtn[] = {
    AF_REC(OrderRtn, m_orderInsert, kOrderInsert), AF_INT(OrderRtn, m_remainVolume), AF_INT(OrderRtn, m_tradeVolume),
    AF_INT(OrderRtn, m_status),             AF_INT(OrderRtn, m_updateTime),       AF_DBL(OrderRtn, m_averageFilledPrice),
    AF_TXT(OrderRtn, m_statusInfo, 64),     AF_TXT(OrderRtn, m_conditionContext, 64)};
DESC(kOrderRtn, fOrderRtn, 0, -1, -1);

const AgentFieldDesc fTradeRtn[] = {
    AF_REC(TradeRtn, m_orderInsert, kOrderInsert), AF_DBL(TradeRtn, m_tradePrice), AF_INT(TradeRtn, m_tradeVolume),
    AF_TXT(TradeRtn, m_tradeID, 32),        AF_INT(TradeRtn, m_tradeDay),         AF_INT(TradeRtn, m_tradeTime)};
DESC(kTradeRtn, fTradeRtn, 0, -1, -1);

const AgentFieldDesc fOrderQryReq[] = {AF_INT(OrderQryReq, m_requestID), AF_REC(OrderQryReq, m_instrumentKey, kInstrumentKey),
                                       AF_TXT(OrderQryReq, m_orderSysRef, 32), AF_INT(OrderQryReq, m_queryFlag)};
DESC(kOrderQryReq, fOrderQryReq, kQryIds, -1, -1);
const AgentFieldDesc fTradeQryReq[] = {AF_INT(TradeQryReq, m_requestID), AF_REC(TradeQryReq, m_instrumentKey, kInstrumentKey),
                                       AF_TXT(TradeQryReq, m_orderSysRef, 32), AF_INT(TradeQryReq, m_queryFlag),
                                       AF_INT(TradeQryReq, m_tradeMode), AF_INT(TradeQryReq, m_status)};
DESC(kTradeQryReq, fTradeQryReq, kQryIds, -1, -1);
const AgentFieldDesc fPositionQryReq[] = {AF_INT(PositionQryReq, m_requestID), AF_INT(PositionQryReq, m_queryFlag),
                                          AF_REC(PositionQryReq, m_instrumentKey, kInstrumentKey)};
DESC(kPositionQryReq, fPositionQryReq, kQryIds, -1, -1);
const AgentFieldDesc fPositionDetailsQryReq[] = {AF_INT(PositionDetailsQryReq, m_requestID),
                                                 AF_INT(PositionDetailsQryReq, m_queryFlag)};
DESC(kPositionDetailsQryReq, fPositionDetailsQryReq, kQryIds, -1, -1);
const AgentFieldDesc fAccountQryReq[] = {AF_INT(AccountQryReq, m_requestID)};
DESC(kAccountQryReq, fAccountQryReq, kIds, -1, -1);

const AgentFieldDesc fPositionStatics[] = {
    AF_REC(PositionStatics, m_instrumentKey, kInstrumentKey), AF_BB(kBBPosition),
    AF_INT(PositionStatics, m_tradingDay),  AF_INT(PositionStatics, m_direction),   AF_INT(PositionStatics, m_hedgeFlag),
    AF_INT(PositionStatics, m_oldPosition), AF_INT(PositionStatics, m_position),    AF_INT(PositionStatics, m_canCloseVol),
    AF_INT(PositionStatics, m_frozenVol),   AF_INT(PositionStatics, m_onRoadVol),   AF_DBL(PositionStatics, m_openCost),
    AF_DBL(PositionStatics, m_openPrice),   AF_INT(PositionStatics, m_currency),    AF_DBL(PositionStatics, m_positionProfit),
    AF_INT(PositionStatics, m_instrumentType), AF_DBL(PositionStatics, m_marginValue)};
DESC(kPositionStatics, fPositionStatics, 0, -1, -1);

const AgentFieldDesc fPositionDetail[] = {
    AF_REC(PositionDetail, m_instrumentKey, kInstrumentKey), AF_BB(kBBDetail),
    AF_INT(PositionDetail, m_tradingDay),   AF_INT(PositionDetail, m_openDate),     AF_TXT(PositionDetail, m_tradeID, 24),
    AF_INT(PositionDetail, m_direction),    AF_INT(PositionDetail, m_hedgeFlag),    AF_INT(PositionDetail, m_oldPosition),
    AF_INT(PositionDetail, m_position),     AF_DBL(PositionDetail, m_openPrice),    AF_DBL(PositionDetail, m_openCost),
    AF_INT(PositionDetail, m_currency),     AF_DBL(PositionDetail, m_lastPrice),    AF_INT(PositionDetail, m_instrumentType),
    AF_DBL(PositionDetail, m_marginValue)};
DESC(kPositionDetail, fPositionDetail, 0, -1, -1);

const AgentFieldDesc fAccountInfo[] = {
    AF_BB(kBBAccount),                        AF_INT(AccountInfo, m_tradingDay),
    AF_DBL(AccountInfo, m_preBalance),        AF_DBL(AccountInfo, m_preMargin),       AF_DBL(AccountInfo, m_premiumIncome),
    AF_DBL(AccountInfo, m_premiumPay),        AF_DBL(AccountInfo, m_available),       AF_DBL(AccountInfo, m_fetch),
    AF_DBL(AccountInfo, m_balance),           AF_DBL(AccountInfo, m_margin),          AF_DBL(AccountInfo, m_closeProfit),
    AF_DBL(AccountInfo, m_positionProfit),    AF_DBL(AccountInfo, m_dynamicRights),   AF_DBL(AccountInfo, m_frozenMoney),
    AF_DBL(AccountInfo, m_frozenFee),         AF_DBL(AccountInfo, m_fee),             AF_DBL(AccountInfo, m_frozenPremium),
    AF_DBL(AccountInfo, m_deposit),           AF_DBL(AccountInfo, m_withdraw),        AF_INT(AccountInfo, m_currency),
    AF_DBL(AccountInfo, m_totalMV),           AF_DBL(AccountInfo, m_stockMV),         AF_DBL(AccountInfo, m_fundMV),
    AF_DBL(AccountInfo, m_reverseRepoMV),     AF_DBL(AccountInfo, m_debt),            AF_DBL(AccountInfo, m_exchangeRate),
    AF_DBL(AccountInfo, m_marginTradeEnableQuota), AF_DBL(AccountInfo, m_shortSellEnableQuota),
    AF_DBL(AccountInfo, m_marginTradeInterest), AF_DBL(AccountInfo, m_shortSellInterest),
    AF_DBL(AccountInfo, m_shortSellBalance),  AF_DBL(AccountInfo, m_marginValue)};
DESC(kAccountInfo, fAccountInfo, 0, -1, -1);

const AgentFieldDesc fOrderQryRsp[] = {AF_TXT(OrderQryRsp, m_posiStr, 100), AF_REC(OrderQryRsp, m_orderRtn, kOrderRtn)};
DESC(kOrderQryRsp, fOrderQryRsp, 0, -1, -1);
const AgentFieldDesc fTradeQryRsp[] = {AF_TXT(TradeQryRsp, m_posiStr, 100), AF_REC(TradeQryRsp, m_tradeRtn, kTradeRtn)};
DESC(kTradeQryRsp, fTradeQryRsp, 0, -1, -1);
const AgentFieldDesc fPositionQryRsp[] = {AF_TXT(PositionQryRsp, m_posiStr, 100),
                                          AF_REC(PositionQryRsp, m_positionStatics, kPositionStatics)};
DESC(kPositionQryRsp, fPositionQryRsp, 0, -1, -1);
const AgentFieldDesc fPositionDetailsQryRsp[] = {AF_TXT(PositionDetailsQryRsp, m_posiStr, 100),
                                                 AF_REC(PositionDetailsQryRsp, m_positionDetail, kPositionDetail)};
DESC(kPositionDetailsQryRsp, fPositionDetailsQryRsp, 0, -1, -1);
const AgentFieldDesc fAccountQryRsp[] = {AF_REC(AccountQryRsp, m_accountInfo, kAccountInfo)};
DESC(kAccountQryRsp, fAccountQryRsp, 0, -1, -1);

struct Entry {
    const AgentRecordDesc* desc;
    std::size_t size;
};
const Entry kTable[] = {
    {&kInstrumentKey, sizeof(InstrumentKey)},
    {&kUserLoginReq, sizeof(UserLoginReq)},
    {&kUserLoginRsp, sizeof(UserLoginRsp)},
    {&kUserLogoutRsp, sizeof(UserLogoutRsp)},
    {&kRspInfo, sizeof(RspInfo)},
    {&kOrderInsert, sizeof(OrderInsert)},
    {&kOrderCancel, sizeof(OrderCancel)},
    {&kOrderUpdate, sizeof(OrderUpdate)},
    {&kOrderRtn, sizeof(OrderRtn)},
    {&kTradeRtn, sizeof(TradeRtn)},
    {&kOrderQryReq, sizeof(OrderQryReq)},
    {&kTradeQryReq, sizeof(TradeQryReq)},
    {&kPositionQryReq, sizeof(PositionQryReq)},
    {&kPositionDetailsQryReq, sizeof(PositionDetailsQryReq)},
    {&kAccountQryReq, sizeof(AccountQryReq)},
    {&kOrderQryRsp, sizeof(OrderQryRsp)},
    {&kTradeQryRsp, sizeof(TradeQryRsp)},
    {&kPositionQryRsp, sizeof(PositionQryRsp)},
    {&kPositionDetailsQryRsp, sizeof(PositionDetailsQryRsp)},
    {&kAccountQryRsp, sizeof(AccountQryRsp)},
    {&kPositionStatics, sizeof(PositionStatics)},
    {&kPositionDetail, sizeof(PositionDetail)},
    {&kAccountInfo, sizeof(AccountInfo)},
};
static_assert(sizeof(kTable) / sizeof(kTable[0]) == static_cast<std::size_t>(AgentRecord::Count), "record table");

std::size_t roundUp(std::size_t value, std::size_t align) { return (value + align - 1) / align * align; }

std::size_t fieldAlign(const AgentFieldDesc& f)
{
    switch (f.kind) {
    case K::Int32: return 4;
    case K::Int64:
    case K::Double: return 8;
    case K::Nested: return agentWireAlign(*f.nested);
    default: return 1;
    }
}

std::size_t fieldWireSize(const AgentFieldDesc& f)
{
    switch (f.kind) {
    case K::Int32: return 4;
    case K::Int64:
    case K::Double: return 8;
    case K::Bool: return 1;
    case K::Text: return f.wireWidth;
    case K::Nested: return agentWireSize(*f.nested);
    case K::Int32List:
    case K::DoubleList: return 0;
    }
    return 0;
}

} // namespace

const AgentRecordDesc& agentRecordDesc(AgentRecord record) { return *kTable[static_cast<std::size_t>(record)].desc; }
std::size_t agentRecordSize(AgentRecord record) { return kTable[static_cast<std::size_t>(record)].size; }

std::size_t agentWireAlign(const AgentRecordDesc& desc)
{
    std::size_t align = 1;
    for (std::size_t i = 0; i < desc.count; ++i) {
        const std::size_t a = fieldAlign(desc.fields[i]);
        if (a > align) align = a;
    }
    return align;
}

std::size_t agentWireSize(const AgentRecordDesc& desc)
{
    std::size_t at = desc.leading;
    for (std::size_t i = 0; i < desc.count; ++i) at = roundUp(at, fieldAlign(desc.fields[i])) + fieldWireSize(desc.fields[i]);
    return roundUp(at, agentWireAlign(desc));
}

long agentWireOffset(const AgentRecordDesc& desc, const char* key)
{
    std::size_t at = desc.leading;
    for (std::size_t i = 0; i < desc.count; ++i) {
        at = roundUp(at, fieldAlign(desc.fields[i]));
        if (std::strcmp(desc.fields[i].key, key) == 0) return static_cast<long>(at);
        at += fieldWireSize(desc.fields[i]);
    }
    return -1;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
