#include <ordersystem/Comm/TradeEnumTexts.h>

#include <cstdio>

namespace QV {
namespace {

struct CodeText {
    int32_t code;
    const char* text;
};

template <size_t N>
const char* lookup(const CodeText (&table)[N], int32_t code)
{
    for (const CodeText& e : table) {
        if (e.code == code) return e.text;
    }
    return nullptr;
}

std::string printf1(const char* fmt, const char* text, int32_t code)
{
    char buf[96];
    std::snprintf(buf, sizeof buf, fmt, text, code);
    return buf;
}

template <size_t N>
std::string withNumber(const CodeText (&table)[N], int32_t code)
{
    const char* t = lookup(table, code);
    return printf1("%s(%d)", t ? t : "UNKNOWN", code);
}

template <size_t N>
std::string aloneNumber(const CodeText (&table)[N], int32_t code)
{
    const char* t = lookup(table, code);
    if (t) return t;
    char buf[32];
    std::snprintf(buf, sizeof buf, "UNKNOWN(%d)", code);
    return buf;
}

template <size_t N>
std::string aloneChar(const CodeText (&table)[N], int32_t code)
{
    const char* t = lookup(table, code);
    if (t) return t;
    // A zero code as a character would end the text before its closing parenthesis.
    std::string text = "UNKNOWN(";
    if (static_cast<char>(code) != '\0') text += static_cast<char>(code);
    return text + ")";
}

// Keyed by enumerator, so a table cannot drift from the numbers the records carry.
const CodeText kExchange[] = {{EXCHANGE_HKEX, "HKEX"}, {EXCHANGE_US, "US"}, {EXCHANGE_SSE, "SSE"},
    {EXCHANGE_SZSE, "SZSE"}, {EXCHANGE_SGX, "SGX"}, {EXCHANGE_USOTC, "USOTC"}};
const CodeText kCurrency[] = {{CURRENCY_CNY, "CNY"}, {CURRENCY_HKD, "HKD"}, {CURRENCY_USD, "USD"}};
const CodeText kDirection[] = {{DIRECTION_BUY, "BUY"}, {DIRECTION_SELL, "SELL"}};
const CodeText kOffsetFlag[] = {{OFFSET_NA, "NA"}, {OFFSET_OPEN, "OPEN"}, {OFFSET_CLOSE, "CLOSE"}};
const CodeText kOrderType[] = {{ORDER_TYPE_MARKET, "MARKET"}, {ORDER_TYPE_LIMIT, "LIMIT"},
    {ORDER_TYPE_E_LIMIT, "E_LIMIT"}, {ORDER_TYPE_ODD_LIMIT, "ODD_LIMIT"}};
const CodeText kTimeInForce[] = {{TIF_DAY, "DAY"}, {TIF_IOC, "IOC"}, {TIF_FOK, "FOK"}, {TIF_AT_CROSSING, "AT_CROSSING"}};
const CodeText kOrderStatus[] = {{ORDER_STATUS_PENDING, "PENDING"}, {ORDER_STATUS_NEW, "NEW"},
    {ORDER_STATUS_PARTIALLY_FILLED, "PARTIALLY_FILLED"}, {ORDER_STATUS_FILLED, "FILLED"},
    {ORDER_STATUS_CANCELED, "CANCELED"}, {ORDER_STATUS_REJECTED, "REJECTED"}, {ORDER_STATUS_EXPIRED, "EXPIRED"},
    {ORDER_STATUS_PENDING_REPLACE, "PENDING-REPLACE"}, {ORDER_STATUS_PENDING_CANCEL, "PENDING-CANCEL"}};
const CodeText kExecType[] = {{EXEC_LOCAL_INSERT_REJECT, "LOCAL_INSERT_REJECT"}, {EXEC_LOCAL_INSERT, "LOCAL_INSERT"},
    {EXEC_INSERT_REJECT, "INSERT_REJECT"}, {EXEC_CANCEL_REJECT, "CANCEL_REJECT"},
    {EXEC_UPDATE_REJECT, "UPDATE_REJECT"}, {EXEC_REJECT, "REJECT"}, {EXEC_NEW, "NEW"}, {EXEC_CANCELED, "CANCELED"},
    {EXEC_EXPIRED, "EXPIRED"}, {EXEC_REPLACED, "REPLACED"}, {EXEC_TRADE, "TRADE"}, {EXEC_QUEUING, "QUEUING"},
    {EXEC_SUBMITTING, "SUBMITTING"}, {EXEC_TRADE_CANCEL, "TRADE_CANCEL"}, {EXEC_TRADE_CORRECT, "TRADE_CORRECT"}};
const CodeText kDestId[] = {{DEST_SMART, "SMART"}, {DEST_NYSE, "NYSE"}};
const CodeText kInputWay[] = {{INPUT_WAY_NA, "NA"}};
const CodeText kCondOrderType[] = {{COND_ORDER_STOP, "STOP"}, {COND_ORDER_STOP_LIMIT, "STOP_LIMIT"},
    {COND_ORDER_TRAILING_STOP_ABS, "TRAILING_STOP_ABS"}, {COND_ORDER_TRAILING_STOP_PCT, "TRAILING_STOP_PCT"},
    {COND_ORDER_PRICE_TRIGGER, "PRICE_TRIGGER"}};
const CodeText kCondOrderStatus[] = {{COND_STATUS_WAITING, "WAITING"}, {COND_STATUS_PENDING, "PENDING"},
    {COND_STATUS_FILLED, "FILLED"}, {COND_STATUS_REJECTED, "REJECTED"}, {COND_STATUS_CANCELED, "CANCELED"},
    {COND_STATUS_EXPIRED, "EXPIRED"}};
const CodeText kCondPrice[] = {{COND_PRICE_LAST, "LAST"}, {COND_PRICE_BUY1, "BUY1"}, {COND_PRICE_SELL1, "SELL1"}};
const CodeText kCompareOperator[] = {{COMPARE_EQ, "=="}, {COMPARE_NE, "!="}, {COMPARE_LT, "<"}, {COMPARE_LE, "<="},
    {COMPARE_GT, ">"}, {COMPARE_GE, ">="}};

} // namespace

std::string exchangeText(int32_t code) { return withNumber(kExchange, code); }
std::string currencyText(int32_t code) { return withNumber(kCurrency, code); }
std::string directionText(int32_t code) { return withNumber(kDirection, code); }
std::string offsetFlagText(int32_t code) { return withNumber(kOffsetFlag, code); }
std::string orderTypeText(int32_t code) { return withNumber(kOrderType, code); }
std::string orderStatusText(int32_t code) { return withNumber(kOrderStatus, code); }
std::string execTypeText(int32_t code) { return withNumber(kExecType, code); }
std::string condOrderTypeText(int32_t code) { return withNumber(kCondOrderType, code); }
std::string condOrderStatusText(int32_t code) { return withNumber(kCondOrderStatus, code); }
std::string condPriceText(int32_t code) { return aloneChar(kCondPrice, code); }
std::string compareOperatorText(int32_t code) { return aloneChar(kCompareOperator, code); }
std::string destIdText(int32_t code) { return aloneNumber(kDestId, code); }
std::string inputWayText(int32_t code) { return aloneNumber(kInputWay, code); }
std::string timeInForceText(int32_t code) { return aloneNumber(kTimeInForce, code); }

} // namespace QV
