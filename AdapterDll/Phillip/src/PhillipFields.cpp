#include "PhillipFields.h"

#include <cmath>
#include <cstdio>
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

double parseFeedNumber(const char* text, std::size_t length)
{
    int64_t integer = 0, fraction = 0;
    double divisor = 1.0;
    double sign = 1.0, multiplier = 1.0;
    bool inFraction = false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // Digits first: nearly every character of a feed value is one.
        if (static_cast<unsigned char>(c - '0') <= 9) {
            if (!inFraction) {
                if (integer <= kDigitLimit) integer = integer * 10 + (c - '0');
            } else if (fraction <= kDigitLimit) {
                fraction = fraction * 10 + (c - '0');
                divisor *= 10.0;
            }
        } else if (c == 'K') {
            multiplier = 1000.0;
        } else if (c == 'M') {
            multiplier = 1000000.0;
        } else if (!inFraction && c == '+') {
        } else if (!inFraction && c == '-') {
            sign = -1.0;
        } else if (!inFraction && c == '.') {
            inFraction = true;
        } else {
            std::printf(inFraction ? "exception2:%c,%.*s\n" : "exception:%c,%.*s\n", c, static_cast<int>(length), text);
        }
    }
    return (static_cast<double>(integer) + static_cast<double>(fraction) / divisor) * sign * multiplier;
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
        // Not one of ours: its value is still read, so a malformed one is reported as before.
        parseFeedNumber(value, valueLength);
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
