#pragma once

#include <ordersystem/Comm/QuoteRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <cstdint>
#include <string>

// The quote client's log texts of its records. Compiled into QuoteGate and exported by none:
// QuoteGate's public header does not include this one.
namespace kelmos {

// "Name(number)"; unknown phases print UNKNOWN(number).
std::string phaseText(int32_t phase);
// Log texts of the records, bracketed field by field.
std::string toText(const QuoteData& r);
std::string toText(const TradeData& r);
std::string toText(const ReqSubscribeQuote& r);
std::string toText(const ReqUnsubscribeQuote& r);
std::string toText(const RespSubscribeQuote& r);
std::string toText(const RespUnsubscribeQuote& r);
// The quote client's texts of the login records; the password is never part of them.
std::string toText(const QV::RspInfoField& r);
std::string toText(const QV::ReqUserLoginField& r);
std::string toText(const QV::RspUserLoginField& r);
// 0 NA, 1 APP, 2 PC, 3 API, 4 RESTAPI, 5 FIX as "Name(n)"; others UNKNOWN(n).
std::string accessWayText(int32_t way);

} // namespace kelmos
