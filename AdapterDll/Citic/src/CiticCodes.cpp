#include "CiticCodes.h"

#include <QV/Base/Common/LogMacros.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

OrderStatus toOrderStatus(char c)
{
    switch (c) {
    case '2':
    case '3':
        return OrderStatus::NoTradeQueueing;
    case '4':
    case '7':
        return OrderStatus::PartTradedQueueing;
    case '5':
        return OrderStatus::PartTradedCanceled;
    case '6':
    case '9':
        return OrderStatus::Canceled;
    case '8':
        return OrderStatus::AllTraded;
    default:
        return OrderStatus::NA;
    }
}

Direction toDirection(const std::string& prop, char bs, const std::string& code)
{
    if (prop == "0") return bs == '1' ? Direction::Buy : bs == '2' ? Direction::Sell : Direction::NA;
    if (prop == "N") {
        const bool etf = code.compare(0, 4, "1599") == 0 || code.compare(0, 2, "51") == 0;
        if (bs == '1') return etf ? Direction::ETFPur : Direction::ETFRed;
        if (bs == '2') return etf ? Direction::ETFRed : Direction::ETFPur;
        return Direction::NA;
    }
    if (prop == "R3") return Direction::RepayStock;
    return Direction::NA;
}

Exchange toExchange(const std::string& t)
{
    if (t.empty()) return Exchange::NA;
    return t[0] == '1' ? Exchange::SSE : t[0] == '2' ? Exchange::SZSE : Exchange::NA;
}

const char* toExchangeType(Exchange e)
{
    return e == Exchange::SSE ? "1" : e == Exchange::SZSE ? "2" : nullptr;
}

long long leadingInteger(const std::string& text)
{
    const double v = leadingDecimal(text);
    if (!(v > -9.2e18 && v < 9.2e18)) return 0;
    return static_cast<long long>(v); // toward zero
}

double leadingDecimal(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(s, &end);
    if (end == s || !std::isfinite(v)) return 0;
    return v;
}

int clampInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

bool ValueSource::has(const char* key) const { return !text(key).empty(); }
long long ValueSource::integer(const char* key) const { return leadingInteger(text(key)); }
int ValueSource::int32(const char* key) const { return clampInt(integer(key)); }
double ValueSource::decimal(const char* key) const { return leadingDecimal(text(key)); }
char ValueSource::first(const char* key) const
{
    const std::string t = text(key);
    return t.empty() ? '\0' : t[0];
}

std::string HelperValues::text(const char* key) const
{
    char value[CITICS_HLP_VALUE_BUFFER];
    value[0] = '\0';
    if (CITICs_HsHlp_GetValue(m_handle, key, value, m_msg) != 0) return std::string();
    value[sizeof value - 1] = '\0';
    return value;
}

bool HelperValues::present(const char* key) const
{
    char value[CITICS_HLP_VALUE_BUFFER];
    value[0] = '\0';
    return CITICs_HsHlp_GetValue(m_handle, key, value, m_msg) == 0;
}

std::string msgBody(HSHLPHANDLE handle, LPMSG_CTRL msg, int curRow, int rowCount, int colCount)
{
    std::string body = " {'rowNum':" + std::to_string(rowCount) + " ,'curRow':" + std::to_string(curRow);
    for (int i = 0; i < colCount; ++i) {
        char name[CITICS_HLP_NAME_BUFFER];
        char value[CITICS_HLP_VALUE_BUFFER];
        name[0] = value[0] = '\0';
        CITICs_HsHlp_GetColName(handle, i, name, msg);
        CITICs_HsHlp_GetValueByIndex(handle, i, value, msg);
        name[sizeof name - 1] = value[sizeof value - 1] = '\0';
        std::string v = value;
        if (std::strcmp(name, "error_info") == 0)
            for (char& c : v)
                if (c == '\r' || c == '\n') c = ' ';
        if (std::strcmp(name, "user_token") == 0 || std::strstr(name, "password")) v.clear();
        body += ",'";
        body += name;
        body += "':'";
        body += v;
        body += "'";
    }
    body += "}";
    return body;
}

void showMsg(LPMSG_CTRL msg, HSHLPHANDLE handle, int curRow, int rowCount, int colCount)
{
    if (msg) {
        QV_LOG_INFO("Trades.Citics.msgTitle", "flag:%d|funcID:%d|issiue:%d|reqNo:%d", msg->nFlags, msg->nFuncID,
                    msg->nIssueType, msg->nReqNo);
        if (msg->nErrorNo != 0) {
            char info[sizeof msg->szErrorInfo + 1];
            std::memcpy(info, msg->szErrorInfo, sizeof msg->szErrorInfo);
            info[sizeof msg->szErrorInfo] = '\0';
            QV_LOG_INFO("Trades.Citics.msgError", "|errorNo:%d|errorInfo:%s", msg->nErrorNo, info);
        }
    }
    if (::QV::Base::Common::Log::isInfoEnabled("Trades.Citics.msgBody"))
        QV_LOG_INFO("Trades.Citics.msgBody", "%s", msgBody(handle, msg, curRow, rowCount, colCount).c_str());
}

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
