#include <ordersystem/Comm/TradeEnums.h>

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

const CodeText kExchange[] = {{1, "HKEX"}, {2, "US"}, {3, "SSE"}, {4, "SZSE"}, {5, "SGX"}, {6, "USOTC"}};
const CodeText kCurrency[] = {{1, "CNY"}, {2, "HKD"}, {3, "USD"}};
const CodeText kDirection[] = {{1, "BUY"}, {2, "SELL"}};
const CodeText kOffsetFlag[] = {{0, "NA"}, {1, "OPEN"}, {2, "CLOSE"}};
const CodeText kOrderType[] = {{1, "MARKET"}, {2, "LIMIT"}, {3, "E_LIMIT"}, {4, "ODD_LIMIT"}};
const CodeText kTimeInForce[] = {{1, "DAY"}, {2, "IOC"}, {3, "FOK"}, {4, "AT_CROSSING"}};
const CodeText kOrderStatus[] = {{1, "PENDING"}, {2, "NEW"}, {3, "PARTIALLY_FILLED"}, {4, "FILLED"},
    {5, "CANCELED"}, {6, "REJECTED"}, {7, "EXPIRED"}, {8, "PENDING-REPLACE"}, {9, "PENDING-CANCEL"}};
const CodeText kExecType[] = {{1, "LOCAL_INSERT_REJECT"}, {2, "LOCAL_INSERT"}, {3, "INSERT_REJECT"},
    {4, "CANCEL_REJECT"}, {5, "UPDATE_REJECT"}, {6, "REJECT"}, {7, "NEW"}, {8, "CANCELED"},
    {9, "EXPIRED"}, {10, "REPLACED"}, {11, "TRADE"}, {12, "QUEUING"}, {13, "SUBMITTING"},
    {14, "TRADE_CANCEL"}, {15, "TRADE_CORRECT"}};
const CodeText kDestId[] = {{0, "SMART"}, {1, "NYSE"}};
const CodeText kInputWay[] = {{0, "NA"}};
const CodeText kCondOrderType[] = {{1, "STOP"}, {2, "STOP_LIMIT"}, {3, "TRAILING_STOP_ABS"},
    {4, "TRAILING_STOP_PCT"}, {5, "PRICE_TRIGGER"}};
const CodeText kCondOrderStatus[] = {{'0', "WAITING"}, {'1', "PENDING"}, {'2', "FILLED"},
    {'3', "REJECTED"}, {'4', "CANCELED"}, {'5', "EXPIRED"}};
const CodeText kCondPrice[] = {{'0', "LAST"}, {'1', "BUY1"}, {'2', "SELL1"}};
const CodeText kCompareOperator[] = {{'0', "=="}, {'1', "!="}, {'2', "<"}, {'3', "<="}, {'4', ">"}, {'5', ">="}};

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
