#include "VozudText.h"
#include "VozudCodes.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using vozud::kLog;
using vozud::splitTrimmed;
using vozud::digits;

namespace {

} // namespace

const char* VozudCodes::exchangeCode(Exchange exchange)
{
    switch (exchange) {
    case Exchange::SSE: return "SHA";
    case Exchange::SZSE: return "SZA";
    case Exchange::HKEX: return "HKEX";
    case Exchange::NASDAQ:
    case Exchange::NYSE:
    case Exchange::BATS: return "US";
    default: return nullptr;
    }
}

const char* VozudCodes::orderTypeCode(OrderType type, bool usMarket)
{
    switch (type) {
    // The server takes market orders on the US markets only; elsewhere the order is refused
    // here rather than sent with an empty type.
    case OrderType::Market: return usMarket ? "M" : nullptr;
    case OrderType::Limit: return "L";
    case OrderType::MarketAuction: return "A";
    case OrderType::LimitAuction: return "I";
    case OrderType::LimitEnhanced: return "E";
    case OrderType::LimitSpecial: return "S";
    default: return nullptr;
    }
}

const char* VozudCodes::validityCode(OrderAttr attr)
{
    switch (attr) {
    case OrderAttr::FAK: return "FAK";
    case OrderAttr::FOK: return "FOK";
    case OrderAttr::GTD: return "GTD";
    case OrderAttr::GTC: return "GTC";
    default: return nullptr;
    }
}

const char* VozudCodes::conditionCode(CondType cond)
{
    switch (cond) {
    case CondType::UpTrigger: return "UT";
    case CondType::DownTrigger: return "DT";
    // The server's own answers name a stop-limit order "SL"; "DT" would be a down trigger.
    case CondType::StopLimit: return "SL";
    case CondType::OCO: return "OCO";
    case CondType::TCLS: return "TCLS";
    case CondType::Time: return "TIME";
    case CondType::Hold: return "HOLD";
    default: return nullptr;
    }
}

const char* VozudCodes::orderStatusName(int status)
{
    static const char* const names[] = {"NA", "Submitting", "NoTradeQueueing", "NoTradeNotQueueing",
        "PartTradedQueueing", "PartTradedNotQueueing", "AllTraded", "Canceled", "Error", "PartCanceled",
        "PartTradedCanceled", "Expired", "WaitingForApproval", "PendingCancel"};
    if (status < 0 || status >= static_cast<int>(sizeof(names) / sizeof(names[0]))) return "";
    return names[status];
}

std::string VozudCodes::priceText(double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", price);
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::string VozudCodes::fixedText(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string VozudCodes::dateText(int d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d / 10000, (d % 10000) / 100, d % 100);
    return text;
}

std::string VozudCodes::timeToSendText(int d, int t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d-%02d-%02d", d / 10000, (d % 10000) / 100, d % 100,
                  t / 10000, (t % 10000) / 100, t % 100);
    return text;
}

int VozudCodes::previousDay(int d)
{
    int year = d / 10000, month = (d % 10000) / 100, day = d % 100;
    if (day > 1) return d - 1;
    if (month == 1) return (year - 1) * 10000 + 1231;
    if (month == 3) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return year * 10000 + 200 + (leap ? 29 : 28);
    }
    static const int lastDay[] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int before = month - 1;
    if (before < 1 || before > 12) return d - 1;
    return year * 10000 + before * 100 + lastDay[before];
}

OrderStatus VozudCodes::toAdapterOrderStatus(const std::string& status, const std::string& rejectReason,
                                             const std::string& lastAction)
{
    if (status == "FEX" && rejectReason == "2131 Residual special limit order rejected")
        return OrderStatus::PartTradedCanceled;
    if (status == "PEX" && lastAction == "Cancel") return OrderStatus::PartTradedCanceled;
    if (status == "CAN" && lastAction == "Unsolicited cancel for original order") return OrderStatus::NA;
    if (status == "NEW" || status == "PRO") return OrderStatus::Submitting;
    if (status == "WA") return OrderStatus::WaitingForApproval;
    if (status == "Q") return OrderStatus::NoTradeQueueing;
    if (status == "REJ") return OrderStatus::Error;
    if (status == "PEX") return OrderStatus::PartTradedQueueing;
    if (status == "FEX") return OrderStatus::AllTraded;
    if (status == "CAN") return OrderStatus::Canceled;
    QV_LOG_ERROR(kLog, "--Vozud--unknown order_status:[%s]", status.c_str());
    return OrderStatus::NA;
}

Exchange VozudCodes::toAdapterExchange(const std::string& code)
{
    if (code == "HKEX") return Exchange::HKEX;
    if (code == "SZA") return Exchange::SZSE;
    if (code == "SHA") return Exchange::SSE;
    if (code == "US") return Exchange::NASDAQ;
    QV_LOG_ERROR(kLog, "--Vozud--exchange_code[%s] error", code.c_str());
    return Exchange::NA;
}

OrderType VozudCodes::toAdapterOrderType(const std::string& code)
{
    OrderType t = OrderType::NA;
    if (!readerOrderType(code, t)) return OrderType::NA;
    return t;
}

Currency VozudCodes::toAdapterCurrency(const std::string& code)
{
    if (code == "CNY") return Currency::CNY;
    if (code == "HKD") return Currency::HKD;
    if (code == "USD") return Currency::USD;
    QV_LOG_ERROR(kLog, "--Vozud--ccy[%s] is not a currency the adapter knows", code.c_str());
    return Currency::NA;
}

Direction VozudCodes::toAdapterDir(const std::string& flag)
{
    if (flag == "B") return Direction::Buy;
    if (flag == "S") return Direction::Sell;
    QV_LOG_ERROR(kLog, "--Vozud--bs_flag[%s] error", flag.c_str());
    return Direction::NA;
}

int VozudCodes::toAdapterTime(const std::string& text)
{
    if (text.size() < 19) {
        QV_LOG_ERROR(kLog, "this time format error,please check,%s", text.c_str());
        return -1;
    }
    return digits(text, 11, 2) * 10000 + digits(text, 14, 2) * 100 + digits(text, 17, 2);
}

int VozudCodes::toAdapterDate(const std::string& text)
{
    if (text.size() < 19) {
        QV_LOG_ERROR(kLog, "this time format error,please check,%s", text.c_str());
        return -1;
    }
    return digits(text, 0, 4) * 10000 + digits(text, 5, 2) * 100 + digits(text, 8, 2);
}

int VozudCodes::toExchange(const char* code)
{
    if (!code) return 0;
    if (!std::strcmp(code, "HKEX")) return 7;
    if (!std::strcmp(code, "SHA")) return 5;
    if (!std::strcmp(code, "SZA")) return 6;
    if (!std::strcmp(code, "US")) return 9;
    return 0;
}

bool VozudCodes::readerExchange(const std::string& code, int& exchange)
{
    if (code == "HKEX") exchange = 7;
    else if (code == "SZA") exchange = 6;
    else if (code == "SHA") exchange = 5;
    else if (code == "US") exchange = 9;
    else {
        QV_LOG_ERROR(kLog, "--Vozud--exchange_code[%s] error", code.c_str());
        return false;
    }
    return true;
}

bool VozudCodes::readerOrderType(const std::string& code, OrderType& type)
{
    if (code == "M") type = OrderType::Market;
    else if (code == "L") type = OrderType::Limit;
    else if (code == "A") type = OrderType::MarketAuction;
    else if (code == "I") type = OrderType::LimitAuction;
    else if (code == "E") type = OrderType::LimitEnhanced;
    else if (code == "S") type = OrderType::LimitSpecial;
    else {
        QV_LOG_ERROR(kLog, "--Vozud--order_type[%s] error", code.c_str());
        return false;
    }
    return true;
}

bool VozudCodes::readerDirection(const std::string& flag, Direction& direction)
{
    if (flag == "B") direction = Direction::Buy;
    else if (flag == "S") direction = Direction::Sell;
    else return false;
    return true;
}

OrderStatus VozudCodes::readerOrderStatus(const std::string& status, const std::string& lastAction)
{
    const bool cancelling = lastAction == "Cancel";
    if (status == "NEW" || status == "PRO") return cancelling ? OrderStatus::PendingCancel : OrderStatus::Submitting;
    if (status == "Q") return cancelling ? OrderStatus::PendingCancel : OrderStatus::NoTradeQueueing;
    if (status == "WA") return cancelling ? OrderStatus::PendingCancel : OrderStatus::WaitingForApproval;
    if (status == "PEX") return OrderStatus::PartTradedQueueing;
    if (status == "FEX") return OrderStatus::AllTraded;
    if (status == "CAN") return OrderStatus::Canceled;
    if (status == "REJ") return OrderStatus::Error;
    QV_LOG_ERROR(kLog, "received unexpect OrderStatus %s", status.c_str());
    return OrderStatus::NA;
}

Currency VozudCodes::readerCurrency(const std::string& code)
{
    if (code == "CNY" || code == "RMB") return Currency::CNY;
    if (code == "HKD") return Currency::HKD;
    if (code == "USD") return Currency::USD;
    if (code == "EUR") return Currency::EUR;
    if (code == "JPY") return Currency::JPY;
    if (code == "CAD") return Currency::CAD;
    if (code == "SGD") return Currency::SGD;
    return Currency::NA;
}

CondType VozudCodes::toCondType(const char* code)
{
    if (!code) return CondType::NA;
    const char* blank = std::strchr(code, ' ');
    const std::string c = blank ? std::string(code, blank) : std::string(code);
    if (c == "UT") return CondType::UpTrigger;
    if (c == "DT") return CondType::DownTrigger;
    if (c == "SL") return CondType::StopLimit;
    if (c == "OCO") return CondType::OCO;
    if (c == "OCLS" || c == "TCLS") return CondType::TCLS;
    if (c == "TIME") return CondType::Time;
    if (c == "HOLD") return CondType::Hold;
    return CondType::NA;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
