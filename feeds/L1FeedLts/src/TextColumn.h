#pragma once

// Numbers in the fixed-width text columns of the exchange files: leading blanks skipped,
// read up to the first character that cannot continue the number or the column's end, 0
// when nothing is readable. Nothing past the column is read.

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

// The sums the digit loop makes of the first three fraction digits, for every three digits
// (fewer digits read as if followed by zeros, which add exactly nothing): one lookup in
// place of a chain of dependent additions, the same to the bit.
struct FractionHeads {
    static constexpr int kDigits = 3;
    double value[1000];
    FractionHeads()
    {
        const FractionScales& scales = fractionScales();
        for (int i = 0; i < 1000; ++i) {
            const int digit[kDigits] = {i / 100, i / 10 % 10, i % 10};
            double fraction = 0;
            for (int k = 0; k < kDigits; ++k) fraction += digit[k] * scales.value[k];
            value[i] = fraction;
        }
    }
};

inline const FractionHeads& fractionHeads()
{
    static const FractionHeads heads;
    return heads;
}

// The first character at or after p that is not a blank, or end. Columns are right-aligned,
// mostly blanks: eight at a time, then one by one.
inline const char* skipBlanks(const char* p, const char* end)
{
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        const std::uint64_t other = v ^ 0x2020202020202020ull;
        if (other) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return p + (__builtin_ctzll(other) >> 3);  // the lowest byte comes first
#else
            break;
#endif
        }
        p += 8;
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

// Reads the digits among the next eight characters at once when eight remain in the column:
// sets `value` to the number they make and `count` to how many there were and moves p past
// them. Fewer than eight characters left: nothing read. Column numbers are short runs.
inline void leadingDigits(const char*& p, const char* end, std::uint64_t& value, int& count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (end - p < 8) return;
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    // A byte is a digit when its high half is 3 and its low half below 10 (no carries
    // between bytes: the halves are separated before the sum).
    const std::uint64_t bad = ((v & (0xF0 * ones)) ^ (0x30 * ones)) | (((v & (0x0F * ones)) + 0x06 * ones) & (0xF0 * ones));
    const int run = bad ? (__builtin_ctzll(bad) >> 3) : 8;
    if (run == 0) return;
    const std::uint64_t keep = run == 8 ? ~std::uint64_t(0) : ((std::uint64_t(1) << (8 * run)) - 1);
    std::uint64_t d = (v & keep & (0x0F * ones)) << (8 * (8 - run));  // the first digit highest, zeros before
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFull;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFull;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFull;
    value = d;
    count = run;
    p += run;
#else
    (void)p;
    (void)end;
    (void)value;
    (void)count;
#endif
}

inline double decimal(const char* p, int width)
{
    const char* end = p + width;
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Up to 15 digits the whole part is exact in an integer and in a double alike, so it is
    // gathered as an integer (no floating-point chain per digit); longer ones go on in double
    // as before.
    std::uint64_t digits = 0;
    int count = 0;
    leadingDigits(p, end, digits, count);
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
        if (count < 15) {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            if (++count == 15) whole = static_cast<double>(digits);
        } else {
            whole = whole * 10 + (c - '0');
        }
    }
    if (count < 15) whole = static_cast<double>(digits);
    if (point) {
        int head = 0;
        int k = 0;
        for (; k < FractionHeads::kDigits && p < end && *p >= '0' && *p <= '9'; ++k, ++p) head = head * 10 + (*p - '0');
        for (int pad = k; pad < FractionHeads::kDigits; ++pad) head *= 10;
        fraction = fractionHeads().value[head];
        if (k == FractionHeads::kDigits) {
            const FractionScales& scales = fractionScales();
            double scale = scales.value[k - 1];
            for (; p < end; ++p, ++k) {
                const char c = *p;
                if (c < '0' || c > '9') break;
                scale = k < FractionScales::kCount ? scales.value[k] : scale / 10;
                fraction += (c - '0') * scale;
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
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t v = 0;
    int count = 0;
    leadingDigits(p, end, v, count);  // at most eight digits: far below the limit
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
