#pragma once

// The Apex system's code tables in one place: function and push codes, field tags, exchange,
// currency, direction, status and order-type codes, time texts, the Shanghai reverse repos and
// the titles of the debug row dumps. Pure functions; any thread.

#include <QV/Base/Adapter/TradeRecords.h>

#include <map>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The adapter logs to the root logger.
constexpr const char* kApexLog = "";

namespace APEXQCodes {

// Functions and pushes.
constexpr long kLogin = 610301;
constexpr long kShareholders = 630003;
constexpr long kFunds = 630002;
constexpr long kPositions = 630004;
constexpr long kOrders = 630005;
constexpr long kTrades = 630006;
constexpr long kOrderEntry = 620001;
constexpr long kCancel = 620021;
constexpr long kPushOrder = 100065;
constexpr long kPushFill = 100064;
constexpr long kPushCancel = 100066;

// The answer of an order entry whose request went out but whose answer never came whole (lost,
// cut or after the kit's limit): the order may have been booked. The kit's own code of an
// answer time-out, so the host reads every such entry alike.
constexpr int kOutcomeUnknown = -9001;

// Rows asked for per page when the request does not say.
constexpr int kDefaultPageRows = 200;

// Titles of the debug dumps (title to tag), as the system's operators know them.
using Titles = std::map<std::string, long>;
const Titles& shareholderTitles();
const Titles& fundsTitles();
const Titles& positionTitles();
const Titles& orderTitles();
const Titles& tradeTitles();
const Titles& orderIDTitles();
const Titles& orderReportTitles();
const Titles& fillReportTitles();
const Titles& cancelReportTitles();

// "SH" 5 (SSE), "SZ" 6 (SZSE), else 0; and back ("" for others).
Exchange exchangeFromCode(const std::string& code);
std::string exchangeCode(Exchange exchange);
// "RMB" 1, "HKD" 2, "USD" 3, else 0.
Currency currencyFromCode(const std::string& code);
// The Apex order category as a direction (0 for others), and back: -1 for a direction that
// has no Apex category.
Direction directionFromCategory(long category);
long categoryFromDirection(Direction direction);
// The Apex declaration result as an order status (0 for others).
OrderStatus orderStatusFromResult(long result);
// "hh:mm:ss" as hhmmss; 0 for any other text.
int timeFromText(const std::string& text);
// Field 1013 of an order: "0" for a limit order, else "2" on Shanghai and "101" elsewhere; and
// back: 0 a limit order, anything else a market order.
std::string orderTypeCode(OrderType type, const std::string& exchangeCode);
OrderType orderTypeFromCode(long code);
// The nine Shanghai reverse-repo codes, whole text.
bool isShReverseRepo(const std::string& instrumentID);
// The leading decimal number of a text (after blanks and a sign); 0 when none.
long leadingNumber(const std::string& text);
// a - b held at the ends of the range: the kit reads a number too long for a long as the
// nearest end, so differences of such numbers would overflow.
long subtract(long a, long b);
// A number of the system clamped into an int; ten times an int, clamped.
int toInt(long value);
int times10(int value);

} // namespace APEXQCodes

} // namespace Adapter
} // namespace Base
} // namespace QV
