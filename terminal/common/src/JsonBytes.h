#pragma once

#include <cstdint>
#include <cstring>

// The first `length` bytes at p (at most 8) as one zero-filled little-endian word, read
// with fixed-size loads inside the run (a memcpy of variable length is a library call).
inline std::uint64_t jsonLoadPrefix(const char* p, std::uint32_t length)
{
    if (length >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    if (length >= 4) {
        std::uint32_t lo;
        std::uint32_t hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + length - 4, 4);
        return lo | (std::uint64_t(hi) << ((length - 4) * 8));
    }
    if (length == 0)
        return 0;
    const auto byte = [p](std::uint32_t i) { return std::uint64_t(static_cast<unsigned char>(p[i])) << (i * 8); };
    return byte(0) | byte(length / 2) | byte(length - 1);
}

// Equality of short byte runs (keys, list values) in a word or two, without a call.
inline bool jsonSameBytes(const char* a, const char* b, std::uint32_t length)
{
    if (length <= 8)
        return jsonLoadPrefix(a, length) == jsonLoadPrefix(b, length);
    if (length <= 16)
        return jsonLoadPrefix(a, 8) == jsonLoadPrefix(b, 8)
            && jsonLoadPrefix(a + length - 8, 8) == jsonLoadPrefix(b + length - 8, 8);
    if (length <= 32) // codes and keys of up to 32 bytes: overlapping words
        return jsonLoadPrefix(a, 8) == jsonLoadPrefix(b, 8) && jsonLoadPrefix(a + 8, 8) == jsonLoadPrefix(b + 8, 8)
            && jsonLoadPrefix(a + length - 16, 8) == jsonLoadPrefix(b + length - 16, 8)
            && jsonLoadPrefix(a + length - 8, 8) == jsonLoadPrefix(b + length - 8, 8);
    return std::memcmp(a, b, length) == 0;
}
