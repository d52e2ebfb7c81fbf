#pragma once

#include <ordersystem/Comm/TradeEnums.h>

#include <cstdint>
#include <string>

// The log texts of the enumerations. Compiled into the libraries that log them and exported
// by none: the public headers of TradeGate and QuoteGate do not include this one.
namespace QV {

// Log texts. "Text(code)" form; unknown codes print UNKNOWN(code).
std::string exchangeText(int32_t code);
std::string currencyText(int32_t code);
std::string directionText(int32_t code);
std::string offsetFlagText(int32_t code);
std::string orderTypeText(int32_t code);
std::string orderStatusText(int32_t code);
std::string execTypeText(int32_t code);
std::string condOrderTypeText(int32_t code);
std::string condOrderStatusText(int32_t code);
// Text alone; unknown codes print UNKNOWN(<the code as a character>).
std::string condPriceText(int32_t code);
std::string compareOperatorText(int32_t code);
// Text alone; unknown codes print UNKNOWN(code).
std::string destIdText(int32_t code);
std::string inputWayText(int32_t code);
std::string timeInForceText(int32_t code);

} // namespace QV
