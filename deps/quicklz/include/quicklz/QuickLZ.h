#pragma once

// QuickLZ 1.5 block codec, compression level 1, no streaming buffer.
//
// A block is a flags byte, then the block length and the data length (one byte each for
// data under 216 bytes, else four bytes little-endian each), then either the data stored
// as is or 32-bit control words each followed by up to 31 items (literal byte, or a
// 2- or 3-byte reference into a 4096-slot table of earlier positions that the
// compressor and decompressor build alike). Blocks are byte-identical to those of the
// reference library built for 64-bit targets.

#include <cstddef>
#include <cstdint>

namespace quicklz {

constexpr std::size_t kHashSlots = 4096;
// Extra bytes beyond the input that a block may need in the worst case.
constexpr std::size_t kMaxOverhead = 400;
// Largest input a block can describe.
constexpr std::size_t kMaxInput = 0xffffffffu - kMaxOverhead;

// Work tables; their content does not carry from one block to the next (the compressor's is
// cleared before a large block and its entries are tagged by block in small ones, as the
// decompressor's always are), so one state may serve any sequence of blocks, one thread at a
// time. Keep them off small stacks (32 and 16 KiB).
struct alignas(64) CompressState {
    // First four bytes at a position and the position (in small blocks, plus the block's
    // base, so that entries of earlier blocks lie below it).
    std::uint32_t slot[kHashSlots][2];
    std::uint32_t nextBase = 0; // 0: the table is to be cleared before a small block
};

struct alignas(64) DecompressState {
    std::uint32_t offset[kHashSlots];
    std::uint32_t nextBase = 0; // 0: the table is to be cleared before use
};

struct BlockHeader {
    bool compressed = false;
    int level = 0;
    std::size_t headerLength = 0;       // 3 or 9
    std::size_t blockLength = 0;        // whole block, header included
    std::size_t decompressedLength = 0;
};

inline constexpr std::size_t compressBound(std::size_t n) { return n + kMaxOverhead; }

// Compresses n bytes into dst. Returns the block length; 0 when n is 0 (no block is
// made), n exceeds kMaxInput or dstCapacity is below compressBound(n).
std::size_t compress(const void* src, std::size_t n, void* dst, std::size_t dstCapacity,
                     CompressState& state);

// Reads the header at the front of avail bytes; false when they do not hold one whole.
bool readHeader(const void* block, std::size_t avail, BlockHeader& header);

// Decompresses the block at the front of blockLen bytes into dst. Returns the data
// length, or -1 when the block is cut off, damaged, not level 1, or its data would exceed
// dstCapacity. Reads only within blockLen and writes only within dstCapacity.
std::ptrdiff_t decompress(const void* block, std::size_t blockLen, void* dst,
                          std::size_t dstCapacity, DecompressState& state);

} // namespace quicklz
