#pragma once

// The FIX code tables of the CICC gateway in one place. Pure; any thread.

#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CICCCodes {

// The adapter logs to the root logger.
constexpr const char* kLog = "";

// Tag 207 of an order: "XSSC" for SSE, "XSEC" for SZSE, "" for none and HKEX; false for others.
bool exchangeTag(int exchange, std::string& tag);
// Exchange of tag 207 in an execution report: XSSC 5, XSEC 6, XHKG 7; false (0) otherwise.
bool exchangeOfReport(const std::string& tag, int& exchange);
// Exchange of tag 207 in a position answer (XSHG and XSHE too); false (0) otherwise.
bool exchangeOfPosition(const std::string& tag, int& exchange);
// OrdStatus (39) to the order status; false for a value the gateway never sends.
bool statusOf(const std::string& ordStatus, OrderStatus& status);
// OrdType (40): "1" market, "2" limit; false otherwise.
bool orderTypeOf(const std::string& ordType, OrderType& type);
// "CNY" 1, "HKD" 2, "USD" 3; false (0) otherwise.
bool currencyOf(const std::string& text, Currency& currency);

} // namespace CICCCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
