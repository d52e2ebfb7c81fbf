#include "iAsiaCodes.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace iAsiaCodes {

namespace {

InstrumentKey key(int exchange, const std::string& code)
{
    InstrumentKey k;
    std::memset(&k, 0, sizeof k);
    k.m_exchangeID = static_cast<decltype(k.m_exchangeID)>(exchange);
    setText(k.m_instrumentID, code);
    return k;
}

bool allDigits(const std::string& s, std::size_t from, std::size_t count)
{
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}
} // namespace

InstrumentKey toAdapterInstrumentKey(const std::string& text, bool* ok)
{
    std::vector<std::string> parts;
    splitString(text, ";", parts);
    if (ok) *ok = parts.size() >= 3;
    if (parts.size() < 3) {
        QV_LOG_ERROR(kIAsiaLog, "Received a error code like %s", text.c_str());
        return key(0, "");
    }
    const std::string& market = parts[0];
    const std::string& board = parts[1];
    const std::string& code = parts[2];
    if (market == "HK") return key(7, code);
    if (market == "CN") {
        if (board == "MAMK") {
            if (code.size() == 6 && code[0] == '6') return key(5, code);
            return key(6, code.size() < 6 ? std::string(6 - code.size(), '0') + code : code);
        }
        if (board == "SHAN") return key(5, code);
        return key(6, code);
    }
    if (market == "SG") return key(8, code);
    if (market == "US") return key(0, code);
    return key(0, "");
}

std::string instrumentText(const InstrumentKey& k)
{
    const std::string code = textOf(k.m_instrumentID);
    const int exchange = static_cast<int>(k.m_exchangeID);
    switch (exchange) {
    case 5:
        return (!code.empty() && code[0] == '9' ? "CN;SHAN;" : "CN;MAMK;") + code;
    case 6: {
        if (!code.empty() && code[0] == '2') return "CN;SHEN;" + code;
        const std::size_t first = code.find_first_not_of('0');
        return "CN;MAMK;" + (first == std::string::npos ? std::string() : code.substr(first));
    }
    case 8:
        return "SG;SGX;" + code;
    default:
        return "HK;H;" + code;
    }
}

std::string loginErrorText(const std::string& code)
{
    static const struct {
        const char* code;
        const char* text;
    } kCodes[] = {{"S", "Account Suspended"},          {"N", "Invalid Password"},
                  {"F", "Account Not Found"},          {"E", "Error Connecting to Server"},
                  {"I", "Invalid Login Status"},       {"C", "No channel permission"}};
    for (const auto& c : kCodes)
        if (code == c.code) return c.text;
    return std::string();
}

OrderStatus statusFromText(const std::string& t)
{
    if (t == "Waiting" || t == "In Market" || t == "0") return OrderStatus::NoTradeQueueing;
    if (t == "Cancel" || t == "Reject" || t == "Reject New" || t == "Market Close Cancel") return OrderStatus::Canceled;
    if (t == "Partially Filled") return OrderStatus::PartTradedQueueing;
    if (t == "Filled") return OrderStatus::AllTraded;
    return OrderStatus::NA;
}

Currency currencyFromText(const std::string& t)
{
    if (t == "HKD") return Currency::HKD;
    if (t == "CNY") return Currency::CNY;
    if (t == "USD") return Currency::USD;
    return Currency::NA;
}

bool dayAndTime(const std::string& text, int& day, int& time)
{
    day = time = 0;
    if (text.size() < 14 || !allDigits(text, 0, 14)) {
        QV_LOG_ERROR(kIAsiaLog, "receive a error time %s", text.c_str());
        return false;
    }
    day = std::atoi(text.substr(0, 8).c_str());
    time = std::atoi(text.substr(8, 6).c_str());
    return true;
}

double number(const std::string& text)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE || v != v) return 0;
    return v;
}

int integer(const std::string& text)
{
    const double v = number(text);
    // Quantities beyond int's range are not quantities; they read as 0 like any non-number.
    if (v > 2147483647.0 || v < -2147483648.0) return 0;
    return static_cast<int>(v);
}

int clampInt(long long value)
{
    if (value > 2147483647LL) return 2147483647;
    if (value < -2147483647LL - 1) return -2147483647 - 1;
    return static_cast<int>(value);
}

const char* const kBaseAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";
const char* const kDefaultTable = "Qw3Er5Ty7Ui9Op1As2Df4Gh6Jk8Lz0XcVbNmqW-eRtYuIoPaSdFgHjKlZxCvBn_M";

bool validTable(const std::string& table)
{
    if (table.size() != 64) return false;
    bool seen[256] = {};
    for (unsigned char c : table) {
        if (c < 0x21 || c > 0x7e || seen[c]) return false;
        seen[c] = true;
    }
    return true;
}

int passwordKey(const std::string& operWay)
{
    const char* s = operWay.c_str();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(s, &end, 10);
    if (end == s || errno == ERANGE) return 0;
    const long long m = v % 64;
    return static_cast<int>(m < 0 ? m + 64 : m);
}

std::string scramblePassword(const std::string& password, int key, const std::string& table)
{
    std::string out(password.size(), ' ');
    if (table.size() != 64) return out;
    key = ((key % 64) + 64) % 64;
    for (std::size_t n = 0; n < password.size(); ++n) {
        const char* at = password[n] ? std::strchr(kBaseAlphabet, password[n]) : nullptr;
        if (!at) continue;
        const int i = static_cast<int>(at - kBaseAlphabet);
        out[n] = table[static_cast<std::size_t>((i + key) % 64)];
    }
    return out;
}

} // namespace iAsiaCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
