#pragma once

// Numbers in the fixed-width text columns of the exchange files: leading blanks skipped,
// read up to the first character that cannot continue the number or the column's end, 0
// when nothing is readable. Nothing past the column is read.
//
// These run for every column of every tick, so the common shapes take short paths: blanks
// are skipped eight at a time, and leading digits are gathered in an integer while the
// integer is exact as a double. The values are the digit loop's own, to the bit.

#include <cstdint>
#include <cstring>
#include <limits>

namespace QV {
namespace Feeds {
namespace L1 {
namespace column {

// 10^-k as the digit loop has always made it, by dividing 1 by ten k times: taken from a
// table, the values are the same to the bit without a division per digit.
struct FractionScales {
    static constexpr int kCount = 24;
    double value[kCount] = {};
    constexpr FractionScales()
    {
        double scale = 1;
        for (double& v : value) v = scale /= 10;
    }
};

inline constexpr FractionScales kFractionScales{};

inline unsigned digitOf(char c)
{
    // Anything but '0'..'9' (including bytes above 0x7f) lands at 10 or above.
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

inline const char* skipBlanks(const char* p, const char* end)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t other = w ^ 0x2020202020202020ull;
        if (other) return p + (__builtin_ctzll(other) >> 3);
        p += 8;
    }
#endif
    while (p < end && *p == ' ') ++p;
    return p;
}

inline double decimal(const char* p, int width)
{
    const char* end = p + width;
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Up to 15 digits the running value stays below 2^53, where the double loop is exact:
    // the integer gives the same value.
    std::uint64_t exact = 0;
    const char* exactEnd = end - p > 15 ? p + 15 : end;
    for (; p < exactEnd; ++p) {
        const unsigned d = digitOf(*p);
        if (d > 9) break;
        exact = exact * 10 + d;
    }
    double whole = static_cast<double>(exact);
    for (; p < end; ++p) {
        const unsigned d = digitOf(*p);
        if (d > 9) break;
        whole = whole * 10 + d;
    }
    double fraction = 0;
    if (p < end && *p == '.') {
        ++p;
        const double* scale = kFractionScales.value;
        const char* tableEnd = end - p > FractionScales::kCount ? p + FractionScales::kCount : end;
        for (; p < tableEnd; ++p, ++scale) {
            const unsigned d = digitOf(*p);
            if (d > 9) break;
            fraction += d * *scale;
        }
        if (p == tableEnd && p < end) {
            double s = kFractionScales.value[FractionScales::kCount - 1];
            for (; p < end; ++p) {
                const unsigned d = digitOf(*p);
                if (d > 9) break;
                s /= 10;
                fraction += d * s;
            }
        }
    }
    const double v = whole + fraction;
    return negative ? -v : v;
}

// Saturates at the 64-bit range instead of wrapping.
inline std::int64_t whole(const char* p, int width)
{
    const char* end = p + width;
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t v = 0;
    // 18 digits cannot reach the limit.
    const char* uncheckedEnd = end - p > 18 ? p + 18 : end;
    for (; p < uncheckedEnd; ++p) {
        const unsigned d = digitOf(*p);
        if (d > 9) break;
        v = v * 10 + d;
    }
    for (; p < end; ++p) {
        const unsigned d = digitOf(*p);
        if (d > 9) break;
        v = v > (limit - d) / 10 ? limit : v * 10 + d;
    }
    const auto s = static_cast<std::int64_t>(v);
    return negative ? -s : s;
}

} // namespace column
} // namespace L1
} // namespace Feeds
} // namespace QV
