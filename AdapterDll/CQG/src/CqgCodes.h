#pragma once

// The CQG adapter's code tables and text conversions in one place. Any thread.

#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/cqg/CQGCEL.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace CqgCodes {

// The control's order status as the framework's (before the partial-fill rule).
OrderStatus toOrderStatus(int controlStatus);
// Side 1 buy, 2 sell; anything else NA.
Direction toDirection(int side);
// Order types 1 to 4 as Market, Limit, MarketStop, LimitStop; anything else NA.
OrderType toOrderType(int type);
// The control's side and order type of an entry; 0 when the control has none for it.
int toControlSide(Direction direction);
int toControlType(OrderType type);

// yyyymmdd and hhmmss of a date-time; 0 for an invalid one.
int dateOf(const CQG::DateTime& value);
int timeOf(const CQG::DateTime& value);

// UTF-16 (surrogate pairs joined, a lone one replaced) to UTF-8 and back.
std::string toUtf8(const std::u16string& text);
std::u16string toUtf16(const std::string& text);

} // namespace CqgCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
