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

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The shape volume columns have: blanks, then up to eight digits that end the column (8 to 16
// wide). Its value in `v` and true, or false for any other shape.
inline bool blanksThenDigits(const char* p, int width, std::int64_t& v)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    if (width < 8 || width > 16) return false;
    std::uint64_t w;
    if (width > 8) {
        std::memcpy(&w, p, sizeof w);
        const std::uint64_t head = width >= 16 ? ~0ull : (std::uint64_t(1) << (8 * (width - 8))) - 1;
        if ((w ^ 0x20 * kOnes) & head) return false;
    }
    std::memcpy(&w, p + width - 8, sizeof w);
    // 0x80 in every blank byte (exact: no carry crosses a byte).
    const std::uint64_t x = w ^ 0x20 * kOnes;
    const std::uint64_t blank = ~(((x & 0x7f * kOnes) + 0x7f * kOnes) | x) & 0x80 * kOnes;
    // The leading blanks: the first bytes of the text, and so the low ones of the word.
    const std::uint64_t nonBlank = ~blank & 0x80 * kOnes;
    if (!nonBlank) {
        v = 0;
        return true;
    }
    const int lead = __builtin_ctzll(nonBlank) / 8;
    const std::uint64_t digitBytes = ~0ull << (8 * lead);
    // A digit is 0 to 9 once '0' is taken off: nothing in the high half even after adding 6.
    const std::uint64_t y = w ^ 0x30 * kOnes;
    const std::uint64_t other = (y | ((y & 0x0f * kOnes) + 0x06 * kOnes)) & 0xf0 * kOnes;
    if (other & digitBytes) return false;
    std::uint64_t d = y & digitBytes; // the blanks as leading zeros
    d = (d * 2561) >> 8 & 0x00ff00ff00ff00ffull;
    d = (d * 6553601) >> 16 & 0x0000ffff0000ffffull;
    d = (d * 42949672960001ull) >> 32;
    v = static_cast<std::int64_t>(d);
    return true;
}
#endif

// Saturates at the 64-bit range instead of wrapping.
inline std::int64_t whole(const char* p, int width)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::int64_t quick;
    if (blanksThenDigits(p, width, quick)) return quick;
#endif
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
