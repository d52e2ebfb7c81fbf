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

bool is(const char* id, std::size_t length, const char* name)
{
    return std::strlen(name) == length && std::memcmp(id, name, length) == 0;
}

// "P150".."P154" style: the prefix, then one digit 0..4 selecting the level.
int levelOf(const char* id, std::size_t length, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (length != n + 1 || std::memcmp(id, prefix, n) != 0) return -1;
    const char d = id[n];
    return d >= '0' && d <= '4' ? d - '0' : -1;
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
        if (c == 'K') {
            multiplier = 1000.0;
        } else if (c == 'M') {
            multiplier = 1000000.0;
        } else if (c >= '0' && c <= '9') {
            if (!inFraction) {
                if (integer <= kDigitLimit) integer = integer * 10 + (c - '0');
            } else if (fraction <= kDigitLimit) {
                fraction = fraction * 10 + (c - '0');
                divisor *= 10.0;
            }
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
    const double v = parseFeedNumber(value, valueLength);
    int level;
    if (is(id, idLength, "P5")) {
        tick.m_lastPrice = v;
        tick.m_closePrice = v;
    } else if (is(id, idLength, "P6")) {
        tick.m_preClosePrice = v;
    } else if (is(id, idLength, "P9")) {
        tick.m_openPrice = v;
    } else if (is(id, idLength, "P10")) {
        tick.m_highestPrice = v;
    } else if (is(id, idLength, "P11")) {
        tick.m_lowestPrice = v;
    } else if (is(id, idLength, "P12")) {
        tick.m_tradeCount = toInt64(v);
    } else if (is(id, idLength, "P13")) {
        tick.m_tradeVolume = toInt64(v);
    } else if (is(id, idLength, "P14")) {
        tick.m_tradeMoney = v;
    } else if (is(id, idLength, "P23")) {
        tick.m_lastPrice = v;
    } else if (is(id, idLength, "P27")) {
        trade.volume = toInt64(v);
        trade.seen = true;
    } else if ((level = levelOf(id, idLength, "P15")) >= 0) {
        tick.m_bidLevels[level].m_count = toInt32(v);
    } else if ((level = levelOf(id, idLength, "P16")) >= 0) {
        tick.m_askLevels[level].m_count = toInt32(v);
    } else if ((level = levelOf(id, idLength, "P17")) >= 0) {
        tick.m_bidLevels[level].m_volume = toInt64(v);
    } else if ((level = levelOf(id, idLength, "P18")) >= 0) {
        tick.m_askLevels[level].m_volume = toInt64(v);
    } else if (is(id, idLength, "P400")) {
        tick.m_bidLevels[0].m_price = v;
        fillSpreadLadder(tick, true);
    } else if (is(id, idLength, "P410")) {
        tick.m_askLevels[0].m_price = v;
        fillSpreadLadder(tick, false);
    }
}

} // namespace PhillipFields
} // namespace Adapter
} // namespace Base
} // namespace QV
