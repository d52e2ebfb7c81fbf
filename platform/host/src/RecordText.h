#pragma once

#include <QV/Base/Adapter/SyncTradeRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Host {

namespace A = QV::Base::Adapter;

// One-line readable forms of the records adapters raise: money with two decimals, prices
// with the decimals they have, never an exponent. No form shows a password: the records
// that carry one are never printed whole.
std::string money(double value);
std::string price(double value); // "-" for the invalid price
std::string timeText(int hhmmss);

std::string toText(const A::InstrumentKey& key);
std::string toText(const A::RspInfo* info);
std::string toText(const A::UserLoginRsp& rsp);
std::string toText(const A::OrderInsert& order);
std::string toText(const A::OrderCancel& cancel);
// `cancelAsked`: the operator asked to cancel this order (else a cancel is the exchange's).
std::string toText(const A::OrderRtn& rtn, bool cancelAsked = false);
std::string toText(const A::TradeRtn& rtn);
std::string toText(const A::PositionStatics& pos);
std::string toText(const A::PositionStaticsEx& pos);
std::string toText(const A::PositionDetail& detail);
std::string toText(const A::AccountInfo& account);
std::string toText(const A::AccountQryRspEx& account);

} // namespace Host
} // namespace QV
