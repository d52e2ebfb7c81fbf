#pragma once

// The TAP adapter's code tables and record conversions between the TAP trade API's records
// and the framework's, in one place. Every function reads its record within its fields'
// widths, keeps no state and may run on any thread.

#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/sdk/tap/iTapTradeAPIDataType.h>

#include <cstddef>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The exchange table's copy of this adapter: names up to "Gemini" 21, and "MAX" also 21; any
// later name gives 0, any later number an empty name.
Exchange tapExchange(const std::string& name);
std::string tapExchangeName(Exchange exchange);
Currency tapCurrency(const std::string& name);

// 'B' Buy, 'S' Sell; anything else NA. Back: 0 for a direction TAP cannot send.
Direction tapSideToDirection(char side);
char directionToTapSide(Direction direction);
// '1' Market, '2' Limit; anything else NA. Back: 0 for a type TAP cannot send.
OrderType tapOrderTypeToOrderType(char type);
char orderTypeToTapOrderType(OrderType type);
OrderStatus tapOrderStateToStatus(char state);
// 'B' Long, 'S' Short, anything else NA.
PositionDirection tapSideToPositionDirection(char side);
InstrumentType tapCommodityTypeToInstrumentType(char commodityType);

// The characters before the first digit are the commodity, the rest the contract; each cut
// to 10 characters.
void splitContractCode(const std::string& code, std::string& commodity, std::string& contract);

// "yyyy-mm-dd hh:mm:ss" within the first `width` bytes of `text` into yyyymmdd and hhmmss;
// any other shape gives 0 and 0 (and false).
bool parseTapDateTime(const char* text, std::size_t width, int& date, int& time);
template <std::size_t N>
bool parseTapDateTime(const char (&field)[N], int& date, int& time)
{
    return parseTapDateTime(field, N, date, time);
}

// The login answer's TradeDate, "yyyymmdd" or "yyyy-mm-dd", as yyyymmdd; false (and 0) for
// any other shape.
bool parseTradeDate(const char (&field)[11], int& date);

// Fills an order-entry record from a framework order, but the account. -2 when the order type,
// the direction, the volume (1 or more) or the price (a finite number) cannot be sent.
int fillTapNewOrder(const OrderInsert& order, ITapTrade::TapAPINewOrder& record);

void orderInfoToOrderInsert(const ITapTrade::TapAPIOrderInfo& info, OrderInsert& insert);
void orderInfoToOrderRtn(const ITapTrade::TapAPIOrderInfo& info, OrderRtn& rtn);
void fillInfoToTradeRtn(const ITapTrade::TapAPIFillInfo& info, const std::string& orderLocalRef, TradeRtn& rtn);
void positionInfoToStatics(const ITapTrade::TapAPIPositionInfo& info, PositionStatics& statics);
void fundDataToAccountInfo(const ITapTrade::TapAPIFundData& fund, AccountInfo& account);

} // namespace Adapter
} // namespace Base
} // namespace QV
