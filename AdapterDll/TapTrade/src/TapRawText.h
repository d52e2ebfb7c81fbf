#pragma once

// The log text of the TAP records the adapter receives: "Name=value, " for every field in
// the kit's declaration order. Only reads the record; any thread.

#include <QV/sdk/tap/iTapTradeAPIDataType.h>

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The character itself when printable and not blank (33 to 126), else "int(<signed code>)".
std::string char_text(char c);

std::string raw_text(const ITapTrade::TapAPIOrderInfo& r);
std::string raw_text(const ITapTrade::TapAPIOrderActionRsp& r);
std::string raw_text(const ITapTrade::TapAPIOrderInfoNotice& r);
std::string raw_text(const ITapTrade::TapAPIFillInfo& r);
std::string raw_text(const ITapTrade::TapAPIPositionInfo& r);
std::string raw_text(const ITapTrade::TapAPITradeLoginRspInfo& r);
std::string raw_text(const ITapTrade::TapAPIFundData& r);
std::string raw_text(const ITapTrade::TapAPICommodityInfo& r);
std::string raw_text(const ITapTrade::TapAPITradeContractInfo& r);
std::string raw_text(const ITapTrade::TapAPICurrencyInfo& r);

} // namespace Adapter
} // namespace Base
} // namespace QV
