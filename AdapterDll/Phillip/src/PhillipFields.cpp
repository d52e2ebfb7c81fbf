#include "PhillipFields.h"

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {
namespace PhillipFields {
namespace {

constexpr int64_t kDigitLimit = (std::numeric_limits<int64_t>::max() - 9) / 10;

int64_t toInt64(double v)
{
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v); // toward zero
}

int32_t toInt32(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The number of an identifier "P<n>" written without leading zeros (at most four digits);
// -1 for any other identifier, which changes nothing.
int fieldNumber(const char* id, std::size_t length)
{
    if (length < 2 || length > 5 || id[0] != 'P' || id[1] == '0') return -1;
    int n = 0;
    for (std::size_t i = 1; i < length; ++i) {
        const char c = id[i];
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

namespace {

// Exact powers of ten: a fraction keeps at most 19 digits, and 10^k is exact up to 10^22, so
// dividing by the table entry gives the same double as multiplying the divisor digit by digit.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^digits as the digit-by-digit product: the table while it is exact, then on by tens
// (a fraction of leading zeros may count more digits than the table holds).
double divisorFor(int digits)
{
    if (digits < 23) return kPow10[digits];
    double d = kPow10[22];
    for (int k = 22; k < digits; ++k) d *= 10.0;
    return d;
}

inline bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// What a character of a feeder number is, looked up once per character.
enum CharClass : unsigned char { kStray = 0, kPlain = 1, kLead = 2 }; // kLead: '+', '-', '.'

struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses()
    {
        for (int c = '0'; c <= '9'; ++c) of[c] = kPlain;
        of[static_cast<unsigned char>('K')] = kPlain;
        of[static_cast<unsigned char>('M')] = kPlain;
        of[static_cast<unsigned char>('+')] = kLead;
        of[static_cast<unsigned char>('-')] = kLead;
        of[static_cast<unsigned char>('.')] = kLead;
    }
};
constexpr CharClasses kCharClasses;

// One log line per value, however many of its characters are stray: a feed of bad values
// must not flood the log. The value is shown cut and with unprintable bytes masked.
void reportStray(char c, const char* text, std::size_t length)
{
    if (!Common::Log::isWarnEnabled("")) return;
    auto shown = [](char k) { return k >= 0x20 && k < 0x7f ? k : '?'; };
    std::string value;
    for (std::size_t i = 0; i < length && i < 64; ++i) value += shown(text[i]);
    if (length > 64) value += "...";
    QV_LOG_WARN("", "exception:%c,%s", shown(c), value.c_str());
}

// True when parseFeedNumber would report a character of this value: the values of fields we
// do not use are only checked, not converted. Signs and the point are allowed before the
// point only.
bool hasStrayCharacter(const char* text, std::size_t length)
{
    std::size_t i = 0;
    for (; i < length; ++i) {
        const unsigned char k = kCharClasses.of[static_cast<unsigned char>(text[i])];
        if (k == kPlain) continue;
        if (k == kStray) return true;
        if (text[i] == '.') break;
    }
    for (++i; i < length; ++i)
        if (kCharClasses.of[static_cast<unsigned char>(text[i])] != kPlain) return true;
    return false;
}

} // namespace

double parseFeedNumber(const char* text, std::size_t length)
{
    const char* stray = nullptr; // the first character that is no part of a number
    int64_t integer = 0, fraction = 0;
    int fractionDigits = 0;
    double sign = 1.0, multiplier = 1.0;
    std::size_t i = 0;
    // Integer digits, then (after one '.') fraction digits; each loop runs while it sees
    // digits, nearly every character of a feed value.
    for (; i < length; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            if (integer <= kDigitLimit) integer = integer * 10 + (c - '0');
        } else if (c == 'K') {
            multiplier = 1000.0;
        } else if (c == 'M') {
            multiplier = 1000000.0;
        } else if (c == '+') {
        } else if (c == '-') {
            sign = -1.0;
        } else if (c == '.') {
            ++i;
            break;
        } else {
            if (!stray) stray = &text[i];
        }
    }
    for (; i < length; ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            if (fraction <= kDigitLimit) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            }
        } else if (c == 'K') {
            multiplier = 1000.0;
        } else if (c == 'M') {
            multiplier = 1000000.0;
        } else {
            if (!stray) stray = &text[i];
        }
    }
    if (stray) reportStray(*stray, text, length);
    return (static_cast<double>(integer) + static_cast<double>(fraction) / divisorFor(fractionDigits)) * sign * multiplier;
}

double spreadStep(double p, bool upward)
{
    struct Band {
        double low, high, step;
    };
    static const Band bands[] = {{0, 0.25, 0.001},   {0.25, 0.5, 0.005}, {0.5, 10, 0.01},    {10, 20, 0.02},
                                 {20, 100, 0.05},    {100, 200, 0.1},    {200, 500, 0.2},    {500, 1000, 0.5},
                                 {1000, 2000, 1},    {2000, 5000, 2},    {5000, 1e300, 5}};
    if (upward) {
        for (int i = 10; i >= 0; --i)
            if (p >= bands[i].low) return bands[i].step;
        return bands[0].step;
    }
    for (const Band& b : bands)
        if (p <= b.high) return b.step;
    return 5;
}

void fillSpreadLadder(L2Tick& tick, bool bidSide)
{
    PriceLevel* levels = bidSide ? tick.m_bidLevels : tick.m_askLevels;
    double p = levels[0].m_price;
    if (p == 0) {
        for (int i = 0; i < 2; ++i) {
            levels[i].m_price = 0;
            levels[i].m_volume = 0;
            levels[i].m_count = 0;
        }
        return;
    }
    for (int i = 1; i < 5; ++i) {
        p = bidSide ? p - spreadStep(p, false) : p + spreadStep(p, true);
        levels[i].m_price = p;
    }
}

void applyField(const char* id, std::size_t idLength, const char* value, std::size_t valueLength, L2Tick& tick,
                TradeScratch& trade)
{
    // One look at the identifier, then one branch: a full update carries 132 fields.
    const int n = fieldNumber(id, idLength);
    switch (n) {
    case 5: case 6: case 9: case 10: case 11: case 12: case 13: case 14: case 23: case 27: case 400: case 410:
        break;
    default:
        if ((n >= 150 && n <= 154) || (n >= 160 && n <= 164) || (n >= 170 && n <= 174) || (n >= 180 && n <= 184)) break;
        // Not one of ours: its value is still checked, so a malformed one is reported as before.
        if (hasStrayCharacter(value, valueLength)) parseFeedNumber(value, valueLength);
        return;
    }
    const double v = parseFeedNumber(value, valueLength);
    switch (n) {
    case 5:
        tick.m_lastPrice = v;
        tick.m_closePrice = v;
        return;
    case 6: tick.m_preClosePrice = v; return;
    case 9: tick.m_openPrice = v; return;
    case 10: tick.m_highestPrice = v; return;
    case 11: tick.m_lowestPrice = v; return;
    case 12: tick.m_tradeCount = toInt64(v); return;
    case 13: tick.m_tradeVolume = toInt64(v); return;
    case 14: tick.m_tradeMoney = v; return;
    case 23: tick.m_lastPrice = v; return;
    case 27:
        trade.volume = toInt64(v);
        trade.seen = true;
        return;
    case 400:
        tick.m_bidLevels[0].m_price = v;
        fillSpreadLadder(tick, true);
        return;
    case 410:
        tick.m_askLevels[0].m_price = v;
        fillSpreadLadder(tick, false);
        return;
    default:
        break;
    }
    const int level = n % 10;
    switch (n / 10) {
    case 15: tick.m_bidLevels[level].m_count = toInt32(v); break;
    case 16: tick.m_askLevels[level].m_count = toInt32(v); break;
    case 17: tick.m_bidLevels[level].m_volume = toInt64(v); break;
    case 18: tick.m_askLevels[level].m_volume = toInt64(v); break;
    default: break;
    }
}

} // namespace PhillipFields
} // namespace Adapter
} // namespace Base
} // namespace QV
