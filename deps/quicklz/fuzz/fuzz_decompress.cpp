// Any bytes as a block: decompression must fail or succeed, never read or write outside
// its buffers. The first byte picks the destination capacity so short outputs are hit too.
// The states live on from input to input, as in a connection; whatever earlier blocks left
// in their tables must not change a result, which a new state checks.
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
    static auto fresh = std::make_unique<quicklz::DecompressState>();
    static auto cfresh = std::make_unique<quicklz::CompressState>();
    // A state never used before, whatever its memory held.
    std::memset(fresh.get(), 0xa5, sizeof(*fresh));
    fresh->nextBase = 0;
    std::memset(cfresh.get(), 0xa5, sizeof(*cfresh));
    cfresh->nextBase = 0;
    if (size < 1) return 0;
    const std::size_t cap = data[0] == 0xff ? 1u << 16 : std::size_t(data[0]) * 64;
    ++data;
    --size;

    // Exact-size heap buffers so any stray byte hits a redzone.
    std::vector<std::uint8_t> block(data, data + size);
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[cap + 1]);
    std::unique_ptr<std::uint8_t[]> again(new std::uint8_t[cap + 1]);
    const std::ptrdiff_t n = quicklz::decompress(block.data(), block.size(), out.get(), cap, *state);
    if (n > static_cast<std::ptrdiff_t>(cap)) __builtin_trap();
    const std::ptrdiff_t m = quicklz::decompress(block.data(), block.size(), again.get(), cap, *fresh);
    if (m != n || (n > 0 && std::memcmp(out.get(), again.get(), static_cast<std::size_t>(n)) != 0)) {
        __builtin_trap();
    }

    // Round trip of the input as data: what we compress we must get back, and the block must
    // not depend on what the state compressed before.
    std::vector<std::uint8_t> packed(quicklz::compressBound(size));
    const std::size_t k = quicklz::compress(data, size, packed.data(), packed.size(), *cstate);
    if (size > 0) {
        if (k == 0) __builtin_trap();
        std::vector<std::uint8_t> packedFresh(quicklz::compressBound(size));
        if (quicklz::compress(data, size, packedFresh.data(), packedFresh.size(), *cfresh) != k ||
            std::memcmp(packed.data(), packedFresh.data(), k) != 0) {
            __builtin_trap();
        }
        std::vector<std::uint8_t> back(size);
        if (quicklz::decompress(packed.data(), k, back.data(), back.size(), *state) !=
                static_cast<std::ptrdiff_t>(size) ||
            std::memcmp(back.data(), data, size) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
