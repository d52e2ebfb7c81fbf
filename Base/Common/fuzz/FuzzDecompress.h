#pragma once

// Shared body of the per-method decompression fuzzers: the input is a block as it would
// arrive in a package body. Both decompress forms must fail or succeed without touching
// memory outside their buffers, and what the method compresses must come back unchanged.
#include <QV/Base/Common/Compressor.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qvfuzz {

inline int decompressOne(QV::Base::Common::COMPRESS_TYPE type, const std::uint8_t* data, std::size_t size)
{
    using QV::Base::Common::Compressor;
    static Compressor compressor;
    if (size > (1u << 20)) return 0;
    const int len = static_cast<int>(size);
    // An exact copy, so any read past the block hits the sanitizer's redzone.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size ? size : 1]);
    if (size) std::memcpy(block.get(), data, size);

    // Vector form, sized to the stored length; lengths beyond 1 MiB (up to the 64 MiB cap)
    // only cost time here, the buffer form below covers them.
    const int stored = Compressor::storedLength(block.get(), len);
    if (stored <= (1 << 20)) {
        std::vector<unsigned char> out;
        const int n = compressor.decompress(type, block.get(), len, out);
        if (n > static_cast<int>(out.size())) __builtin_trap();
    }

    // Buffer form with a destination of exactly the stored length (or a small one). The
    // libraries are not instrumented, so a canary behind the capacity catches their overruns.
    if (stored >= 0) {
        constexpr int kCanary = 64;
        const int cap = stored < 4096 ? stored : 4096;
        std::unique_ptr<unsigned char[]> dst(new unsigned char[cap + kCanary]);
        std::memset(dst.get() + cap, 0xA5, kCanary);
        const int m = compressor.decompress(type, block.get(), len, dst.get(), cap);
        if (m > cap) __builtin_trap();
        for (int i = 0; i < kCanary; ++i) {
            if (dst[cap + i] != 0xA5) __builtin_trap();
        }
    }

    // The input as data: compress, then decompress to the same bytes.
    std::vector<unsigned char> packed(size + Compressor::kCompressReserve + 64, 0xA5);
    const int p = compressor.compress(type, data, len, packed.data());
    if (p > static_cast<int>(size) + Compressor::kCompressReserve) __builtin_trap();
    for (std::size_t i = size + Compressor::kCompressReserve; i < packed.size(); ++i) {
        if (packed[i] != 0xA5) __builtin_trap();
    }
    if (p > 0) {
        std::vector<unsigned char> back;
        if (compressor.decompress(type, packed.data(), p, back) != len) __builtin_trap();
        if (size && std::memcmp(back.data(), data, size) != 0) __builtin_trap();
    }
    return 0;
}

} // namespace qvfuzz
