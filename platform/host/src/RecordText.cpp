#include "RecordText.h"

#include <QV/Base/Adapter/TextField.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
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

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value)) return "-";
    char text[400];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    std::string s = text;
    if (s == "-0.00" || s == "-0") s.erase(0, 1);
    return s;
}

// What the status of an order report means for the operator.
std::string meaning(const A::OrderRtn& r, bool cancelAsked)
{
    switch (r.m_status) {
    case A::OrderStatus::AllTraded:
        return "filled";
    case A::OrderStatus::NoTradeQueueing:
        return "queued, nothing traded yet";
    case A::OrderStatus::PartTradedQueueing:
        return "partly filled, the rest queued";
    case A::OrderStatus::Canceled:
        if (cancelAsked) return "cancelled";
        return r.m_tradeVolume > 0 ? "the rest cancelled by the exchange" : "cancelled at once by the exchange, nothing traded";
    case A::OrderStatus::PartTradedCanceled:
    case A::OrderStatus::PartCanceled:
        return "partly filled, the rest cancelled";
    case A::OrderStatus::Error:
        return "rejected";
    default:
        return name(r.m_status);
    }
}

} // namespace

std::string money(double value) { return fixed(value, 2); }

std::string price(double value)
{
    if (value >= DBL_MAX || !std::isfinite(value)) return "-";
    std::string s = fixed(value, 6);
    const std::string::size_type dot = s.find('.');
    if (dot != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string timeText(int hhmmss)
{
    if (hhmmss < 0 || hhmmss > 235959) return std::to_string(hhmmss);
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", hhmmss / 10000, hhmmss / 100 % 100, hhmmss % 100);
    return text;
}

std::string toText(const A::InstrumentKey& key) { return name(key.m_exchangeID) + "." + textOf(key.m_instrumentID); }

std::string toText(const A::RspInfo* info)
{
    if (info == nullptr) return "(no answer info)";
    std::ostringstream o;
    if (info->m_errorID == 0)
        o << "ok";
    else
        o << (info->m_errorMsg[0] ? textOf(info->m_errorMsg) : std::string("failed")) << " (error "
          << info->m_errorID << ")";
    return o.str();
}

std::string toText(const A::UserLoginRsp& r)
{
    std::ostringstream o;
    o << "logged in: trading day " << r.m_tradingDay << ", broker " << textOf(r.m_brokerID) << ", system "
      << textOf(r.m_systemName) << ", front " << r.m_frontID << ", session " << r.m_sessionID;
    return o.str();
}

std::string toText(const A::OrderInsert& r)
{
    std::ostringstream o;
    o << toText(r.m_instrumentKey) << " " << name(r.m_direction) << " " << r.m_volume << " @ "
      << (r.m_orderType == A::OrderType::Limit ? price(r.m_price) : std::string("market"));
    if (r.m_offsetFlag != A::OffsetFlag::NA) o << " " << name(r.m_offsetFlag);
    if (r.m_orderSysRef[0]) o << " ref " << textOf(r.m_orderSysRef);
    if (r.m_orderLocalRef[0]) o << " (request " << textOf(r.m_orderLocalRef) << ")";
    return o.str();
}

std::string toText(const A::OrderCancel& r) { return "cancel of " + textOf(r.m_orderSysID); }

std::string toText(const A::OrderRtn& r, bool cancelAsked)
{
    const A::OrderInsert& i = r.m_orderInsert;
    std::ostringstream o;
    o << "order " << textOf(i.m_orderSysRef) << " " << toText(i.m_instrumentKey) << " " << name(i.m_direction);
    if (i.m_offsetFlag != A::OffsetFlag::NA) o << " " << name(i.m_offsetFlag);
    o << " " << i.m_volume << " @ " << (i.m_orderType == A::OrderType::Limit ? price(i.m_price) : std::string("market"))
      << ": " << meaning(r, cancelAsked) << " (" << name(r.m_status) << "), traded " << r.m_tradeVolume
      << ", remaining " << r.m_remainVolume << ", " << timeText(r.m_updateTime);
    if (i.m_orderLocalRef[0]) o << " (request " << textOf(i.m_orderLocalRef) << ")";
    return o.str();
}

std::string toText(const A::TradeRtn& r)
{
    std::ostringstream o;
    o << "trade " << textOf(r.m_tradeID) << " of order " << textOf(r.m_orderInsert.m_orderSysRef) << " "
      << toText(r.m_orderInsert.m_instrumentKey) << " " << name(r.m_orderInsert.m_direction) << " " << r.m_tradeVolume
      << " @ " << price(r.m_tradePrice) << ", " << r.m_tradeDay << " " << timeText(r.m_tradeTime);
    return o.str();
}

namespace {
template <class Position>
std::string positionText(const Position& p)
{
    std::ostringstream o;
    o << "position " << toText(p.m_instrumentKey) << " " << name(p.m_direction) << " " << p.m_position
      << ", closable " << p.m_canCloseVol << ", frozen " << p.m_frozenVol << ", open price " << price(p.m_openPrice)
      << ", cost " << money(p.m_openCost) << ", profit " << money(p.m_positionProfit);
    return o.str();
}
} // namespace

std::string toText(const A::PositionStatics& p) { return positionText(p); }
std::string toText(const A::PositionStaticsEx& p) { return positionText(p); }

std::string toText(const A::PositionDetail& d)
{
    std::ostringstream o;
    o << "detail " << toText(d.m_instrumentKey) << " " << name(d.m_direction) << " trade " << textOf(d.m_tradeID)
      << ", position " << d.m_position << ", open price " << price(d.m_openPrice) << ", opened " << d.m_openDate;
    return o.str();
}

namespace {
template <class Funds>
std::string fundsText(const Funds& a)
{
    std::ostringstream o;
    o << "funds " << a.m_tradingDay << " " << name(static_cast<A::Currency>(a.m_currency)) << ": available "
      << money(a.m_available) << ", frozen " << money(a.m_frozenMoney) << ", balance " << money(a.m_balance)
      << ", previous balance " << money(a.m_preBalance) << ", margin " << money(a.m_margin) << ", market value "
      << money(a.m_totalMV) << ", close profit " << money(a.m_closeProfit) << ", position profit "
      << money(a.m_positionProfit) << ", equity " << money(a.m_dynamicRights) << ", fees " << money(a.m_fee)
      << ", debt " << money(a.m_debt);
    return o.str();
}
} // namespace

std::string toText(const A::AccountInfo& a) { return fundsText(a); }
std::string toText(const A::AccountQryRspEx& a) { return fundsText(a); }

} // namespace Host
} // namespace QV
