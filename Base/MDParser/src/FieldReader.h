#pragma once

// Readers of exchange fields: fixed-width decimal text columns and big-endian binary
// integers. Every reader stays inside the bytes it is given.

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Common/UTC.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>

namespace QV {
namespace Base {
namespace MDParser {
namespace field {

// Skips the blanks that right-aligned columns start with, eight at a time where it can.
inline const char* skipBlanks(const char* p, const char* end)
{
    static const std::uint64_t kBlanks = 0x2020202020202020ULL;
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w != kBlanks) break;
        p += 8;
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

// A decimal number in a text column: leading blanks skipped, read up to the first
// character that cannot continue it or the column's end.
inline double fraction(const char* p, int width)
{
    const char* end = p + width;
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, scale = 0;
    bool point = false;
    double big = 0; // beyond 18 digits the value is kept as a double
    for (; p < end; ++p) {
        char c = *p;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        if (digits < 18) {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            if (point) ++scale;
        } else if (!point) {
            big = (big == 0 ? static_cast<double>(mantissa) : big) * 10 + (c - '0');
        }
        ++digits;
    }
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    double v = big != 0 ? big : static_cast<double>(mantissa) / kPow10[scale];
    return negative ? -v : v;
}

// A whole number; saturates at the 64-bit range rather than wrapping.
inline std::int64_t whole64(const char* p, int width)
{
    const char* end = p + width;
    p = skipBlanks(p, end);
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    std::uint64_t v = 0;
    const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v > limit) v = limit; // (at most 19 digits fit a column; larger ones saturate)
    }
    std::int64_t s = static_cast<std::int64_t>(v);
    return negative ? -s : s;
}

// A whole number read as a 32-bit value: out-of-range numbers saturate.
inline std::int32_t whole32(const char* p, int width)
{
    std::int64_t v = whole64(p, width);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A fraction truncated toward zero, saturating.
inline std::int64_t fractionToWhole(const char* p, int width);

inline std::uint16_t be16(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>((u[0] << 8) | u[1]);
}

inline std::uint32_t be32(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | u[3];
}

inline std::int64_t be64(const char* p)
{
    return static_cast<std::int64_t>((std::uint64_t(be32(p)) << 32) | be32(p + 4));
}

// The feed's rule for trade messages and index entries: a negative value reads as 0.
inline std::int64_t ntoh_int64(const char* p)
{
    std::int64_t v = be64(p);
    return v < 0 ? 0 : v;
}

template <typename T>
inline T le(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A double into an integer field: out-of-range values saturate, NaN reads as 0.
template <typename Int>
inline Int saturate(double v)
{
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
    if (v <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
    return static_cast<Int>(v);
}

inline std::int64_t fractionToWhole(const char* p, int width)
{
    return saturate<std::int64_t>(fraction(p, width));
}

// A record as every producer starts it: all zero but its type and length.
template <typename Record>
inline void blank(Record& r, QV::Base::Adapter::MsgType type, int length = static_cast<int>(sizeof(Record)))
{
    std::memset(static_cast<void*>(&r), 0, sizeof(Record));
    r.m_type = type;
    r.m_length = length;
}

// Beijing date and time of now, read once per record.
struct BeijingNow {
    std::int32_t date;      // yyyymmdd
    std::int32_t hhmmssmmm;
    std::int32_t hhmmss() const { return hhmmssmmm / 1000; }
};

// Beijing yyyymmddhhmmssmmm of a count of microseconds since 1970. The calendar part is
// worked out once a second: records come many to the second. Each kind of time (the clock,
// an exchange's send time) keeps a cache of its own, so the two do not evict each other.
struct SecondCache {
    std::int64_t second = -1;
    std::int64_t stamp = 0;
};

inline std::int64_t beijingStamp(std::int64_t microseconds, SecondCache& cache)
{
    const std::int64_t second = microseconds >= 0 ? microseconds / 1000000 : (microseconds - 999999) / 1000000;
    if (second != cache.second) {
        cache.stamp = QV::Base::Common::UTC(second * 1000000).toBeiJing2();
        cache.second = second;
    }
    return cache.stamp + (microseconds - second * 1000000) / 1000;
}

inline BeijingNow beijingNow()
{
    thread_local SecondCache cache;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::int64_t stamp = beijingStamp(static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000, cache);
    return {static_cast<std::int32_t>(stamp / 1000000000LL), static_cast<std::int32_t>(stamp % 1000000000LL)};
}

// Copies at most `width` bytes of code into a NUL-terminated 32-byte instrument code.
inline void copyCode(char (&target)[32], const char* code, std::size_t width)
{
    std::size_t n = 0;
    while (n < width && n < 31 && code[n] != '\0') ++n;
    std::memcpy(target, code, n);
    target[n] = '\0';
}

} // namespace field
} // namespace MDParser
} // namespace Base
} // namespace QV
