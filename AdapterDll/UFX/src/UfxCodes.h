#pragma once

// The UFX code tables: exchange, direction, price type and entrust state against the
// adapter interface's numbers. Pure functions; any thread.

#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

std::string toUfxMarketNo(int exchange);
int fromUfxMarketNo(const std::string& marketNo);
std::string toUfxEntrustDirection(int direction, bool reverseRepo);
int fromUfxEntrustDirection(const std::string& entrustDirection);
char toUfxPriceType(int orderType, int exchange);
int fromUfxEntrustState(char entrustState);
// `known` is false for a state outside the final/non-final table.
bool isFinalUfxEntrustState(char entrustState, bool& known);
bool isReverseRepoCode(const std::string& code);

} // namespace Adapter
} // namespace Base
} // namespace QV
