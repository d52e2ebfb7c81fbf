#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv_sdk_standin {

// Reads the stand-in kits' own wire: 32-bit big-endian numbers and texts preceded by their
// length. Every read checks what is left and fails rather than reading past the end.
struct WireReader {
    const uint8_t* p;
    std::size_t left;

    bool u32(uint32_t& v)
    {
        if (left < 4) return false;
        v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        p += 4;
        left -= 4;
        return true;
    }
    bool text(std::string& t)
    {
        uint32_t n = 0;
        if (!u32(n) || n > left) return false;
        t.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

} // namespace qv_sdk_standin
