#include "CICCCodes.h"

namespace QV {
namespace Base {
namespace Adapter {
namespace CICCCodes {

bool exchangeTag(int exchange, std::string& tag)
{
    switch (exchange) {
    case 5: tag = "XSSC"; return true;
    case 6: tag = "XSEC"; return true;
    case 0:
    case 7: tag.clear(); return true;
    default: return false;
    }
}

bool exchangeOfReport(const std::string& tag, int& exchange)
{
    exchange = tag == "XSSC" ? 5 : tag == "XSEC" ? 6 : tag == "XHKG" ? 7 : 0;
    return exchange != 0;
}

bool exchangeOfPosition(const std::string& tag, int& exchange)
{
    if (tag == "XSHG" || tag == "XSSC") exchange = 5;
    else if (tag == "XSHE" || tag == "XSEC") exchange = 6;
    else if (tag == "XHKG") exchange = 7;
    else exchange = 0;
    return exchange != 0;
}

bool statusOf(const std::string& s, OrderStatus& status)
{
    status = OrderStatus::NA;
    if (s.empty()) return false;
    switch (s[0]) {
    case '0': status = OrderStatus::NoTradeQueueing; return true;
    case '1': status = OrderStatus::PartTradedQueueing; return true;
    case '2': status = OrderStatus::AllTraded; return true;
    case '3':
    case '4': status = OrderStatus::Canceled; return true;
    case '8': status = OrderStatus::Error; return true;
    case '6':
    case 'A':
    case 'E': return true;
    default: return false;
    }
}

bool orderTypeOf(const std::string& t, OrderType& type)
{
    if (t == "1") type = OrderType::Market;
    else if (t == "2") type = OrderType::Limit;
    else return false;
    return true;
}

bool currencyOf(const std::string& text, Currency& currency)
{
    currency = text == "CNY" ? Currency::CNY : text == "HKD" ? Currency::HKD : text == "USD" ? Currency::USD
                                                                                               : Currency::NA;
    return currency != Currency::NA;
}

} // namespace CICCCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
