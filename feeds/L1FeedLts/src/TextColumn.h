#pragma once

// Numbers in the fixed-width text columns of the exchange files: leading blanks skipped,
// read up to the first character that cannot continue the number or the column's end, 0
// when nothing is readable. Nothing past the column is read.

#include <cstdint>
#include <limits>

namespace QV {
namespace Feeds {
namespace L1 {
namespace column {

// 10^-k as the digit loop has always made it, by dividing 1 by ten k times: taken from a
// table, the values are the same to the bit without a division per digit.
struct FractionScales {
    static constexpr int kCount = 24;
    double value[kCount];
    FractionScales()
    {
        double scale = 1;
        for (double& v : value) v = scale /= 10;
    }
};

inline const FractionScales& fractionScales()
{
    static const FractionScales scales;
    return scales;
}

inline double decimal(const char* p, int width)
{
    const char* end = p + width;
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    double whole = 0;
    double fraction = 0;
    bool point = false;
    for (; p < end; ++p) {
        const char c = *p;
        if (c == '.') {
            point = true;
            ++p;
            break;
        }
        if (c < '0' || c > '9') break;
        whole = whole * 10 + (c - '0');
    }
    if (point) {
        const FractionScales& scales = fractionScales();
        double scale = 1;
        for (int k = 0; p < end; ++p, ++k) {
            const char c = *p;
            if (c < '0' || c > '9') break;
            scale = k < FractionScales::kCount ? scales.value[k] : scale / 10;
            fraction += (c - '0') * scale;
        }
    }
    const double v = whole + fraction;
    return negative ? -v : v;
}

// Saturates at the 64-bit range instead of wrapping.
inline std::int64_t whole(const char* p, int width)
{
    const char* end = p + width;
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t v = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v > limit) v = limit;
    }
    const auto s = static_cast<std::int64_t>(v);
    return negative ? -s : s;
}

} // namespace column
} // namespace L1
} // namespace Feeds
} // namespace QV
