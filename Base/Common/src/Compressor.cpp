#include <QV/Base/Common/Compressor.h>

#include <quicklz/QuickLZ.h>

#include <lzma.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstring>
#include <new>

namespace QV {
namespace Base {
namespace Common {

namespace {

constexpr int kLengthField = 4;
constexpr int kLzmaProps = 5;
constexpr int kLzmaHeader = kLengthField + kLzmaProps;
constexpr unsigned char kLzmaPropBytes[kLzmaProps] = {0x5D, 0x00, 0x00, 0x00, 0x01};
constexpr std::uint32_t kLzmaDictSize = 1u << 24;
// Stream output space of method 1 and of the one-shot methods beyond the source length.
constexpr int kZlibStreamSlack = 100;
constexpr int kOneShotSlack = 1000;
constexpr int kZlibLevel = 6;
constexpr int kZlibWindowBits = 15;
constexpr int kZlibMemLevel = 8;
// LZMA coders are kept between blocks (setting one up costs far more than a small block);
// one that grew beyond this for a large block is freed again.
constexpr std::uint64_t kLzmaKeepLimit = 8u << 20;

// Runs a freshly initialised raw coder over the whole input in one go.
lzma_ret runLzma(lzma_stream& s, const unsigned char* in, std::size_t inLen, unsigned char* out,
                 std::size_t outCap, std::size_t& produced)
{
    s.next_in = in;
    s.avail_in = inLen;
    s.next_out = out;
    s.avail_out = outCap;
    const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
    produced = outCap - s.avail_out;
    if (lzma_memusage(&s) > kLzmaKeepLimit) {
        lzma_end(&s);
        s = LZMA_STREAM_INIT;
    }
    return rc;
}

void writeLength(unsigned char* p, int n)
{
    const auto v = static_cast<std::uint32_t>(n);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The most output one input byte can stand for: deflate's longest match (258 bytes) in two
// one-bit codes; LZO1X's long-match counters (255 per zero byte); QuickLZ level 1's longest
// reference (255 bytes in 3, plus its share of a control word); LZMA's longest repeated match
// (273 bytes) at the range coder's cheapest probabilities, well under a twentieth of a byte.
constexpr std::int64_t kZlibMaxRatio = 1032;
constexpr std::int64_t kLzoMaxRatio = 256;
constexpr std::int64_t kQuickLzMaxRatio = 86;
constexpr std::int64_t kLzmaMaxRatio = 16384;

int lzoWorstCase(int n) { return n + n / 16 + 64 + 3; }

int minInt(int a, int b) { return a < b ? a : b; }

// Deflates the whole input with the kept stream (level 6, window 15, memory level 8,
// default strategy: the settings of zlib's one-shot compress too). Returns the stream
// length, or -1 when it did not finish within cap.
int deflateAll(z_stream& z, const unsigned char* in, int inLen, unsigned char* out, int cap)
{
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(inLen);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(cap);
    const int rc = deflate(&z, Z_FINISH);
    const int produced = static_cast<int>(z.total_out);
    deflateReset(&z);
    return rc == Z_STREAM_END ? produced : -1;
}

// Inflates one complete stream into at most cap bytes; cut-off or damaged streams and
// output beyond cap give -1.
int inflateAll(z_stream& z, const unsigned char* in, int inLen, unsigned char* out, int cap)
{
    unsigned char none = 0;
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = static_cast<uInt>(inLen);
    z.next_out = cap > 0 ? out : &none;
    z.avail_out = static_cast<uInt>(cap);
    const int rc = inflate(&z, Z_FINISH);
    const int produced = static_cast<int>(z.total_out);
    inflateReset(&z);
    return rc == Z_STREAM_END ? produced : -1;
}

} // namespace

// Each kind builds its state on first use, and each method's part only when that method
// is used: an idle connection's compressor costs nothing, and one that only sees QuickLZ
// never sets up zlib's 256 KiB deflate state.
struct Compressor::Packer {
    std::unique_ptr<quicklz::CompressState> qlz;
    std::unique_ptr<unsigned char[]> lzoWork;
    // LZO output for sources whose worst case exceeds the caller's destination.
    std::vector<unsigned char> lzoSpill;
    z_stream deflater{};
    lzma_stream lzmaEncoder = LZMA_STREAM_INIT;
    bool deflaterTried = false;
    bool deflaterReady = false;

    ~Packer()
    {
        if (deflaterReady) deflateEnd(&deflater);
        lzma_end(&lzmaEncoder);
    }
    z_stream* deflate()
    {
        if (!deflaterTried) {
            deflaterTried = true;
            deflaterReady = deflateInit2(&deflater, kZlibLevel, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel,
                                         Z_DEFAULT_STRATEGY) == Z_OK;
        }
        return deflaterReady ? &deflater : nullptr;
    }
};

struct Compressor::Unpacker {
    std::unique_ptr<quicklz::DecompressState> qlz;
    z_stream inflater{};
    lzma_stream lzmaDecoder = LZMA_STREAM_INIT;
    bool inflaterTried = false;
    bool inflaterReady = false;

    ~Unpacker()
    {
        if (inflaterReady) inflateEnd(&inflater);
        lzma_end(&lzmaDecoder);
    }
    z_stream* inflate()
    {
        if (!inflaterTried) {
            inflaterTried = true;
            inflaterReady = inflateInit2(&inflater, kZlibWindowBits) == Z_OK;
        }
        return inflaterReady ? &inflater : nullptr;
    }
};

namespace {
template <typename T>
T* lazy(std::unique_ptr<T>& p)
{
    if (!p) p.reset(new (std::nothrow) T());
    return p.get();
}
} // namespace

Compressor::Compressor() = default;

Compressor::~Compressor() = default;

int Compressor::maxCompressedLength(COMPRESS_TYPE type, int srcLen)
{
    if (srcLen < 0 || srcLen > kMaxSourceLength) return -1;
    switch (type) {
    case COMPRESS_NONE: return srcLen;
    case COMPRESS_ZLIB_STREAM: return srcLen + kLengthField + kZlibStreamSlack;
    case COMPRESS_LZMA: return srcLen + kLzmaHeader + kOneShotSlack;
    case COMPRESS_LZO: return kLengthField + lzoWorstCase(srcLen);
    case COMPRESS_QUICKLZ: return kLengthField + static_cast<int>(quicklz::compressBound(srcLen));
    case COMPRESS_ZLIB:
    case COMPRESS_ZLIB_ALT: return srcLen + kLengthField + kOneShotSlack;
    }
    return -1;
}

int Compressor::storedLength(const void* src, int srcLen)
{
    if (src == nullptr || srcLen < kLengthField) return -1;
    const auto* p = static_cast<const unsigned char*>(src);
    const std::uint32_t v = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                            std::uint32_t(p[3]) << 24;
    if (v > static_cast<std::uint32_t>(kMaxSourceLength)) return -1;
    return static_cast<int>(v);
}

int Compressor::plausibleLength(COMPRESS_TYPE type, const void* src, int srcLen)
{
    const int stored = storedLength(src, srcLen);
    if (stored < 0) return -1;
    const auto* body = static_cast<const unsigned char*>(src) + kLengthField;
    const std::int64_t bodyLen = srcLen - kLengthField;
    std::int64_t most;
    switch (type) {
    case COMPRESS_ZLIB_STREAM:
    case COMPRESS_ZLIB:
    case COMPRESS_ZLIB_ALT:
        if (stored == 0) return 0;
        // The zlib header: method 8, a window of at most 32 KiB, check bits.
        if (bodyLen < 2 || (body[0] & 0x0F) != 8 || (body[0] >> 4) > 7 || ((body[0] << 8) | body[1]) % 31 != 0)
            return -1;
        most = bodyLen * kZlibMaxRatio;
        break;
    case COMPRESS_LZMA:
        most = bodyLen * kLzmaMaxRatio;
        break;
    case COMPRESS_LZO:
        // Every LZO1X stream ends with its end marker, a match of distance 0.
        if (bodyLen < 3 || body[bodyLen - 3] != 0x11 || body[bodyLen - 2] != 0 || body[bodyLen - 1] != 0) return -1;
        most = bodyLen * kLzoMaxRatio;
        break;
    case COMPRESS_QUICKLZ: {
        if (bodyLen == 0) return stored == 0 ? 0 : -1;
        // The block's own header repeats the length and bounds the block.
        quicklz::BlockHeader h;
        if (!quicklz::readHeader(body, static_cast<std::size_t>(bodyLen), h)) return -1;
        if (h.decompressedLength != static_cast<std::size_t>(stored) || h.blockLength < h.headerLength ||
            h.blockLength > static_cast<std::size_t>(bodyLen))
            return -1;
        const auto data = static_cast<std::int64_t>(h.blockLength - h.headerLength);
        most = h.compressed ? data * kQuickLzMaxRatio : data;
        break;
    }
    default:
        return -1;
    }
    return stored <= most ? stored : -1;
}

int Compressor::compress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst)
{
    if (srcLen < 0 || srcLen > kMaxSourceLength) return -1;
    return compress(type, src, srcLen, dst, srcLen + kCompressReserve);
}

int Compressor::compress(COMPRESS_TYPE type, const void* src, int srcLen, void* dstPtr, int dstCapacity)
{
    if (srcLen < 0 || srcLen > kMaxSourceLength || dstCapacity < 0 || dstPtr == nullptr ||
        (src == nullptr && srcLen > 0)) {
        return -1;
    }
    auto* dst = static_cast<unsigned char*>(dstPtr);
    const auto* in = static_cast<const unsigned char*>(src);

    if (type == COMPRESS_NONE) {
        if (srcLen > dstCapacity) return -1;
        if (srcLen > 0) std::memcpy(dst, in, static_cast<std::size_t>(srcLen));
        return srcLen;
    }
    if (type < COMPRESS_ZLIB_STREAM || type > COMPRESS_ZLIB_ALT) return -1;
    Packer* const work = lazy(m_packer);
    if (!work || dstCapacity < kLengthField) return -1;
    const int room = dstCapacity - kLengthField;

    switch (type) {
    case COMPRESS_ZLIB_STREAM: {
        z_stream* const z = work->deflate();
        if (!z) return -1;
        // A stream that did not finish in its space would be cut off: report it.
        const int n = deflateAll(*z, in, srcLen, dst + kLengthField,
                                 minInt(srcLen + kZlibStreamSlack, room));
        if (n < 0) return -1;
        writeLength(dst, srcLen);
        return n + kLengthField;
    }
    case COMPRESS_LZMA: {
        if (room < kLzmaProps) return -1;
        lzma_options_lzma opt;
        if (lzma_lzma_preset(&opt, 2)) return -1;
        // The block announces a 16 MiB dictionary; the encoder's window only needs to cover
        // the source, and a larger one costs an allocation of several times its size per call.
        std::uint32_t window = 4096;
        while (window < static_cast<std::uint32_t>(srcLen) && window < kLzmaDictSize) window <<= 1;
        opt.dict_size = window;
        opt.lc = 3;
        opt.lp = 0;
        opt.pb = 2;
        opt.nice_len = 32;
        opt.ext_flags = 0; // no end marker: the length field says where the data ends
        opt.ext_size_low = 0;
        opt.ext_size_high = 0;
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        const std::size_t outSize =
            static_cast<std::size_t>(minInt(srcLen + kOneShotSlack, room - kLzmaProps));
        // Re-initialising the kept stream starts a new, independent LZMA stream.
        if (lzma_raw_encoder(&work->lzmaEncoder, filters) != LZMA_OK) return -1;
        std::size_t outPos = 0;
        const lzma_ret rc = runLzma(work->lzmaEncoder, in, static_cast<std::size_t>(srcLen),
                                    dst + kLzmaHeader, outSize, outPos);
        if (rc != LZMA_STREAM_END) return -1;
        std::memcpy(dst + kLengthField, kLzmaPropBytes, kLzmaProps);
        writeLength(dst, srcLen);
        return static_cast<int>(outPos) + kLzmaHeader;
    }
    case COMPRESS_LZO: {
        if (!work->lzoWork) {
            static const bool lzoReady = lzo_init() == LZO_E_OK;
            if (!lzoReady) return -1;
            work->lzoWork.reset(new (std::nothrow) unsigned char[LZO1X_1_MEM_COMPRESS]);
            if (!work->lzoWork) return -1;
        }
        lzo_uint outLen = 0;
        int rc;
        if (lzoWorstCase(srcLen) <= room) {
            rc = lzo1x_1_compress(in, static_cast<lzo_uint>(srcLen), dst + kLengthField, &outLen,
                                  work->lzoWork.get());
        } else {
            // LZO takes no output limit: compress aside when the worst case might not fit.
            try {
                work->lzoSpill.resize(static_cast<std::size_t>(lzoWorstCase(srcLen)));
            } catch (...) {
                return -1;
            }
            rc = lzo1x_1_compress(in, static_cast<lzo_uint>(srcLen), work->lzoSpill.data(), &outLen,
                                  work->lzoWork.get());
            if (rc == LZO_E_OK) {
                if (outLen > static_cast<lzo_uint>(room)) return -1;
                std::memcpy(dst + kLengthField, work->lzoSpill.data(), outLen);
            }
        }
        if (rc != LZO_E_OK) return -1;
        writeLength(dst, srcLen);
        return static_cast<int>(outLen) + kLengthField;
    }
    case COMPRESS_QUICKLZ: {
        writeLength(dst, srcLen);
        if (srcLen == 0) return kLengthField;
        quicklz::CompressState* const state = lazy(work->qlz);
        if (!state) return -1;
        const std::size_t n = quicklz::compress(in, static_cast<std::size_t>(srcLen), dst + kLengthField,
                                                static_cast<std::size_t>(room), *state);
        if (n == 0) return -1;
        return static_cast<int>(n) + kLengthField;
    }
    case COMPRESS_ZLIB:
    case COMPRESS_ZLIB_ALT: {
        // Same bytes as zlib's one-shot compress, without setting up a stream per block.
        writeLength(dst, srcLen);
        z_stream* const z = work->deflate();
        if (!z) return -1;
        const int n = deflateAll(*z, in, srcLen, dst + kLengthField,
                                 minInt(srcLen + kOneShotSlack, room));
        return n < 0 ? -1 : n + kLengthField;
    }
    default:
        return -1;
    }
}

int Compressor::decompress(COMPRESS_TYPE type, const void* src, int srcLen, void* dst)
{
    if (type == COMPRESS_NONE) return decompress(type, src, srcLen, dst, srcLen);
    const int stored = plausibleLength(type, src, srcLen);
    if (stored < 0) return -1;
    return decompress(type, src, srcLen, dst, stored);
}

int Compressor::decompress(COMPRESS_TYPE type, const void* srcPtr, int srcLen, void* dstPtr, int dstCapacity)
{
    if (srcLen < 0 || dstCapacity < 0 || (srcPtr == nullptr && srcLen > 0)) return -1;
    const auto* src = static_cast<const unsigned char*>(srcPtr);
    auto* dst = static_cast<unsigned char*>(dstPtr);

    if (type == COMPRESS_NONE) {
        if (srcLen > dstCapacity || (dst == nullptr && srcLen > 0)) return -1;
        if (srcLen > 0) std::memcpy(dst, src, static_cast<std::size_t>(srcLen));
        return srcLen;
    }
    if (type < COMPRESS_ZLIB_STREAM || type > COMPRESS_ZLIB_ALT) return -1;
    const int stored = plausibleLength(type, src, srcLen);
    if (stored < 0) return -1;
    Unpacker* const work = lazy(m_unpacker);
    if (!work) return -1;
    // Output never exceeds what the block says it holds, nor the destination.
    const int limit = minInt(stored, dstCapacity);
    if (dst == nullptr && limit > 0) return -1;
    const unsigned char* body = src + kLengthField;
    const int bodyLen = srcLen - kLengthField;

    switch (type) {
    case COMPRESS_ZLIB_STREAM:
    case COMPRESS_ZLIB:
    case COMPRESS_ZLIB_ALT:
        // One layout for all three; cut-off or damaged streams are failures for each.
        if (z_stream* const z = work->inflate()) return inflateAll(*z, body, bodyLen, dst, limit);
        return -1;
    case COMPRESS_LZMA: {
        if (bodyLen < kLzmaProps) return -1;
        if (stored > dstCapacity) return -1;
        lzma_options_lzma opt;
        std::memset(&opt, 0, sizeof opt);
        unsigned props = body[0];
        if (props >= 9 * 5 * 5) return -1;
        opt.lc = props % 9;
        props /= 9;
        opt.lp = props % 5;
        opt.pb = props / 5;
        std::uint32_t dict = std::uint32_t(body[1]) | std::uint32_t(body[2]) << 8 |
                             std::uint32_t(body[3]) << 16 | std::uint32_t(body[4]) << 24;
        // No reference reaches further back than the data itself, so a dictionary larger than
        // the data is never needed; this keeps a lying header from costing memory.
        const std::uint32_t enough = stored < 4096 ? 4096u : static_cast<std::uint32_t>(stored);
        if (dict > enough) dict = enough;
        if (dict < 4096) dict = 4096;
        opt.dict_size = dict;
        opt.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        lzma_set_ext_size(opt, static_cast<std::uint64_t>(stored));
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_decoder(&work->lzmaDecoder, filters) != LZMA_OK) return -1;
        unsigned char none = 0;
        std::size_t outPos = 0;
        const lzma_ret rc = runLzma(work->lzmaDecoder, body + kLzmaProps,
                                    static_cast<std::size_t>(bodyLen - kLzmaProps), stored > 0 ? dst : &none,
                                    static_cast<std::size_t>(stored), outPos);
        if (rc != LZMA_STREAM_END) return -1;
        return static_cast<int>(outPos);
    }
    case COMPRESS_LZO: {
        unsigned char none = 0;
        lzo_uint outLen = static_cast<lzo_uint>(limit);
        const int rc = lzo1x_decompress_safe(body, static_cast<lzo_uint>(bodyLen), limit > 0 ? dst : &none,
                                             &outLen, nullptr);
        if (rc != LZO_E_OK) return -1;
        return static_cast<int>(outLen);
    }
    case COMPRESS_QUICKLZ: {
        if (bodyLen == 0) return stored == 0 ? 0 : -1; // an empty source gives no block
        quicklz::DecompressState* const state = lazy(work->qlz);
        if (!state) return -1;
        const std::ptrdiff_t n = quicklz::decompress(body, static_cast<std::size_t>(bodyLen), dst,
                                                     static_cast<std::size_t>(limit), *state);
        return n < 0 ? -1 : static_cast<int>(n);
    }
    default:
        return -1;
    }
}

int Compressor::decompress(COMPRESS_TYPE type, const void* src, int srcLen, std::vector<unsigned char>& dst)
{
    if (srcLen < 0 || (src == nullptr && srcLen > 0)) return -1;
    int size;
    if (type == COMPRESS_NONE) {
        size = srcLen;
    } else {
        if (type < COMPRESS_ZLIB_STREAM || type > COMPRESS_ZLIB_ALT) return -1;
        // Sized only by a length the block can really produce.
        size = plausibleLength(type, src, srcLen);
        if (size < 0) return -1;
    }
    try {
        dst.resize(static_cast<std::size_t>(size));
    } catch (...) {
        return -1;
    }
    return decompress(type, src, srcLen, dst.data(), size);
}

} // namespace Common
} // namespace Base
} // namespace QV
