#pragma once

#include <ordersystem/Comm/QuoteRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <string>

namespace kelmos {

// Log texts of the order-system records the quote client sends and receives. The login's
// password is never part of its text.
std::string toText(const QV::RspInfoField& r);
std::string toText(const QV::ReqUserLoginField& r);
std::string toText(const QV::RspUserLoginField& r);
// 0 NA, 1 APP, 2 PC, 3 API, 4 RESTAPI, 5 FIX as "Name(n)"; others UNKNOWN(n).
std::string accessWayText(int32_t way);

} // namespace kelmos
