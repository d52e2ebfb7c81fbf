#pragma once

#include <QV/Base/Common/Export.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Compression method of a package body; the network layer carries the number in three
// bits of the package flags, so any value 0..7 may arrive (7 and others are rejected).
// Every method but COMPRESS_NONE lays its block out as a little-endian 32-bit source
// length followed by the method's data.
enum COMPRESS_TYPE : std::int32_t {
    COMPRESS_NONE = 0,            // plain copy, no length field
    COMPRESS_ZLIB_STREAM = 1,     // zlib stream through the long-lived deflate/inflate streams
    COMPRESS_LZMA = 2,            // 5 property bytes (5D 00 00 00 01), raw LZMA1 without end marker
    COMPRESS_LZO = 3,             // LZO1X-1
    COMPRESS_QUICKLZ = 4,         // one QuickLZ 1.5 level-1 block
    COMPRESS_ZLIB = 5,            // zlib one-shot
    COMPRESS_ZLIB_ALT = 6,        // same method and layout as COMPRESS_ZLIB
};

// Turns a buffer into one self-contained compressed block and back.
//
// Threads: one compression and one decompression may run at the same time on one object
// (their states are separate), but not two of either kind.
//
// Failures return -1; nothing throws and nothing is logged. Decompression never writes
// beyond its destination: the capacity is the stored source length (or the explicit
// capacity). A stored length is believed only as far as the block's bytes can produce it
// (plausibleLength): below 0, above kMaxSourceLength, beyond the method's largest expansion
// or at odds with the method's own header, the block is rejected before anything is sized
// or allocated. Work areas are built on first use of each method.
class QV_COMMON_API Compressor {
public:
    // Largest source a block may carry; larger stored lengths are treated as damage.
    static constexpr int kMaxSourceLength = 64 * 1024 * 1024;
    // What every network sender reserves beyond the source length; the four-argument
    // compress never writes more than srcLen + kCompressReserve bytes.
    static constexpr int kCompressReserve = 1000;

    Compressor();
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Compresses srcLen bytes into dst, which holds at least srcLen + kCompressReserve
    // bytes. Returns the bytes written, or -1 (unknown method, srcLen out of range,
    // method failure or a block that would not fit).
    int compress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst);
    // As above with an explicit destination capacity. QuickLZ needs room for its worst case
    // (maxCompressedLength) even when the block would turn out smaller.
    int compress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst, int dstCapacity);

    // Decompresses a block into dst, which holds at least the block's stored source length
    // (for COMPRESS_NONE: srcLen bytes). Returns the bytes produced, or -1.
    int decompress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst);
    // As above with an explicit destination capacity.
    int decompress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst, int dstCapacity);
    // Sizes dst to the stored source length (COMPRESS_NONE: srcLen) and decompresses into
    // it. dst keeps that size whatever the result; its content is not to be used on -1. A
    // vector is zero-filled when it grows: callers on a hot path use a buffer of their own.
    int decompress(COMPRESS_TYPE type, const void* src, int srcLen, std::vector<unsigned char>& dst);

    // Destination size that compress needs for srcLen bytes with the given method in the
    // worst case (-1 for an unknown method or a length out of range).
    static int maxCompressedLength(COMPRESS_TYPE type, int srcLen);
    // The stored source length of a block of methods 1..6, or -1 when the block is shorter
    // than its length field or the length is below 0 or above kMaxSourceLength.
    static int storedLength(const void* src, int srcLen);
    // The stored source length of a block of methods 1..6 when the block can produce that
    // much: no more than the method's largest expansion of the bytes present, and for zlib
    // and QuickLZ a header of their own that agrees. -1 otherwise.
    static int plausibleLength(COMPRESS_TYPE type, const void* src, int srcLen);

private:
    struct Packer;
    struct Unpacker;
    std::unique_ptr<Packer> m_packer;
    std::unique_ptr<Unpacker> m_unpacker;
};

} // namespace Common
} // namespace Base
} // namespace QV
