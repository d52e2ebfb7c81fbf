#pragma once

// The KCBP service's codes and the framework's enumerations, both ways, and the one-line
// texts of the records the adapter logs. Pure functions: any thread.

#include <QV/Base/Adapter/TradeRecords.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// KCBP service function numbers.
namespace KCBPFunc {
// The login request; also the key of the one-argument password encoding.
constexpr const char* Login = "410301";
constexpr const char* OrderInsert = "410411";
constexpr const char* OrderCancel = "410413";
constexpr const char* QryAccount = "410502";
constexpr const char* QryPosition = "410503";
constexpr const char* QryOrderToday = "410510";
constexpr const char* QryOrderHis = "410511";
constexpr const char* QryTradeToday = "410512";
constexpr const char* QryTradeHis = "411513";
} // namespace KCBPFunc

// Exchange number to the KCBP "market" text: SSE "1", SZSE "0", other listed venues their
// name, anything else "".
std::string ExchangeToKCBPMarket(int exchange);
// The KCBP "market" text of an answer row: "1" SSE, "0" SZSE, anything else NA.
Exchange KCBPMarketToExchange(const std::string& market);
// Order type, attribute, direction and exchange to the "bsflag"; "" where none fits.
std::string ToKCBPBsflag(int orderType, int orderAttr, int direction, int exchange);
Direction KCBPBsflagToDirection(const std::string& bsflag);
OrderStatus KCBPOrderStatusToStatus(const std::string& status);

// A price as the service reads it: fixed notation with the digits needed (12.345678, 1234567).
std::string KCBPPriceText(double price);
// A double in the default stream form (six significant digits), as the record texts write it.
std::string KCBPDefaultDouble(double value);

std::string toString(const RspInfo& info);
std::string toString(const InstrumentKey& key);
std::string toString(const OrderInsert& order);
std::string toString(const OrderCancel& cancel);

// Writes a UTF-8 text into a char[N] field, cut to N - 1 bytes at a character boundary.
void copyCut(char* field, std::size_t size, const std::string& text);
template <std::size_t N>
void copyCut(char (&field)[N], const std::string& text)
{
    copyCut(field, N, text);
}
// A RspInfo with its message cut to 127 bytes.
RspInfo makeRspInfo(int errorID, const std::string& message, int requestID = 0);

} // namespace Adapter
} // namespace Base
} // namespace QV
