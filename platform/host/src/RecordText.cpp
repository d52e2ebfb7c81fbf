#include "RecordText.h"

#include <QV/Base/Adapter/TextField.h>

#include <cstring>
#include <sstream>

namespace QV {
namespace Host {

namespace {

using QV::Base::Adapter::textOf;

template <class E>
std::string name(E value)
{
    const char* n = A::toName(value);
    return *n ? std::string(n) : std::to_string(static_cast<int>(value));
}

} // namespace

std::string toText(const A::InstrumentKey& key) { return name(key.m_exchangeID) + "." + textOf(key.m_instrumentID); }

std::string toText(const A::RspInfo* info)
{
    if (info == nullptr) return "(no answer info)";
    std::ostringstream o;
    o << "request " << info->m_requestID << " error " << info->m_errorID;
    if (info->m_errorMsg[0]) o << " \"" << textOf(info->m_errorMsg) << "\"";
    return o.str();
}

std::string toText(const A::UserLoginRsp& r)
{
    std::ostringstream o;
    o << "login day " << r.m_tradingDay << " time " << textOf(r.m_loginTime) << " broker " << textOf(r.m_brokerID)
      << " system " << textOf(r.m_systemName) << " front " << r.m_frontID << " session " << r.m_sessionID;
    return o.str();
}

std::string toText(const A::OrderInsert& r)
{
    std::ostringstream o;
    o << toText(r.m_instrumentKey) << " " << name(r.m_direction) << " " << r.m_volume << " @ " << r.m_price << " "
      << name(r.m_orderType);
    if (r.m_offsetFlag != A::OffsetFlag::NA) o << " " << name(r.m_offsetFlag);
    if (r.m_orderSysRef[0]) o << " ref " << textOf(r.m_orderSysRef);
    if (r.m_orderLocalRef[0]) o << " local " << textOf(r.m_orderLocalRef);
    return o.str();
}

std::string toText(const A::OrderCancel& r)
{
    return "cancel " + toText(r.m_instrumentKey) + " ref " + textOf(r.m_orderSysID);
}

std::string toText(const A::OrderRtn& r)
{
    std::ostringstream o;
    o << "order " << textOf(r.m_orderInsert.m_orderSysRef) << " " << toText(r.m_orderInsert.m_instrumentKey) << " "
      << name(r.m_orderInsert.m_direction) << " " << r.m_orderInsert.m_volume << " @ " << r.m_orderInsert.m_price
      << " " << name(r.m_status) << " traded " << r.m_tradeVolume << " remain " << r.m_remainVolume << " time "
      << r.m_updateTime;
    return o.str();
}

std::string toText(const A::TradeRtn& r)
{
    std::ostringstream o;
    o << "trade " << textOf(r.m_tradeID) << " order " << textOf(r.m_orderInsert.m_orderSysRef) << " "
      << toText(r.m_orderInsert.m_instrumentKey) << " " << name(r.m_orderInsert.m_direction) << " " << r.m_tradeVolume
      << " @ " << r.m_tradePrice << " day " << r.m_tradeDay << " time " << r.m_tradeTime;
    return o.str();
}

namespace {
template <class Position>
std::string positionText(const Position& p)
{
    std::ostringstream o;
    o << "position " << toText(p.m_instrumentKey) << " " << name(p.m_direction) << " " << p.m_position
      << " closable " << p.m_canCloseVol << " frozen " << p.m_frozenVol << " open price " << p.m_openPrice
      << " cost " << p.m_openCost << " profit " << p.m_positionProfit;
    return o.str();
}
} // namespace

std::string toText(const A::PositionStatics& p) { return positionText(p); }
std::string toText(const A::PositionStaticsEx& p) { return positionText(p); }

std::string toText(const A::PositionDetail& d)
{
    std::ostringstream o;
    o << "detail " << toText(d.m_instrumentKey) << " " << name(d.m_direction) << " trade " << textOf(d.m_tradeID)
      << " position " << d.m_position << " open price " << d.m_openPrice;
    return o.str();
}

namespace {
template <class Funds>
std::string fundsText(const Funds& a)
{
    std::ostringstream o;
    o << "funds day " << a.m_tradingDay << " available " << a.m_available << " frozen " << a.m_frozenMoney
      << " balance " << a.m_balance << " pre-balance " << a.m_preBalance << " margin " << a.m_margin
      << " market value " << a.m_totalMV << " close profit " << a.m_closeProfit << " position profit "
      << a.m_positionProfit << " equity " << a.m_dynamicRights << " debt " << a.m_debt;
    return o.str();
}
} // namespace

std::string toText(const A::AccountInfo& a) { return fundsText(a); }
std::string toText(const A::AccountQryRspEx& a) { return fundsText(a); }

} // namespace Host
} // namespace QV
