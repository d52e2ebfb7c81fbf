#pragma once

#include <QV/Base/Adapter/SyncTradeRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Host {

namespace A = QV::Base::Adapter;

// One-line readable forms of the records adapters raise. No form shows a password: the
// records that carry one are never printed whole.
std::string toText(const A::InstrumentKey& key);
std::string toText(const A::RspInfo* info);
std::string toText(const A::UserLoginRsp& rsp);
std::string toText(const A::OrderInsert& order);
std::string toText(const A::OrderCancel& cancel);
std::string toText(const A::OrderRtn& rtn);
std::string toText(const A::TradeRtn& rtn);
std::string toText(const A::PositionStatics& pos);
std::string toText(const A::PositionStaticsEx& pos);
std::string toText(const A::PositionDetail& detail);
std::string toText(const A::AccountInfo& account);
std::string toText(const A::AccountQryRspEx& account);

} // namespace Host
} // namespace QV
