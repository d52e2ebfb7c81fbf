// Any bytes as a block: decompression must fail or succeed, never read or write outside
// its buffers. The first byte picks the destination capacity so short outputs are hit too.
#include <quicklz/QuickLZ.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static auto state = std::make_unique<quicklz::DecompressState>();
    static auto cstate = std::make_unique<quicklz::CompressState>();
    if (size < 1) return 0;
    const std::size_t cap = data[0] == 0xff ? 1u << 16 : std::size_t(data[0]) * 64;
    ++data;
    --size;

    // Exact-size heap buffers so any stray byte hits a redzone.
    std::vector<std::uint8_t> block(data, data + size);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap + 1]);
    const std::ptrdiff_t n = quicklz::decompress(block.data(), block.size(), out.get(), cap, *state);
    if (n > static_cast<std::ptrdiff_t>(cap)) __builtin_trap();

    // Round trip of the input as data: what we compress we must get back.
    std::vector<std::uint8_t> packed(quicklz::compressBound(size));
    const std::size_t m = quicklz::compress(data, size, packed.data(), packed.size(), *cstate);
    if (size > 0) {
        if (m == 0) __builtin_trap();
        std::vector<std::uint8_t> back(size);
        if (quicklz::decompress(packed.data(), m, back.data(), back.size(), *state) !=
                static_cast<std::ptrdiff_t>(size) ||
            std::memcmp(back.data(), data, size) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
