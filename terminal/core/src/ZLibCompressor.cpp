#include <SarvikCore/ZLibCompressor.h>

#include <zlib.h>

#include <climits>
#include <cstdlib>

ZLibCompressor::ZLibCompressor() = default;
ZLibCompressor::~ZLibCompressor() = default;

ZLibCompressor& ZLibCompressor::operator=(const ZLibCompressor&)
{
    return *this;
}

int ZLibCompressor::CompressBuf(unsigned char* in, unsigned char** out, long inLength, long* outLength)
{
    if (!out) return Z_STREAM_ERROR;
    *out = nullptr;
    if (inLength < 0 || (inLength > 0 && !in) || !outLength) return Z_STREAM_ERROR;
    // One deflate call: input and output must both fit zlib's 32-bit counters.
    const unsigned long long bound =
        static_cast<unsigned long long>(inLength) + static_cast<unsigned long long>(inLength) / 16 + 512;
    if (bound > UINT_MAX) return Z_BUF_ERROR;

    z_stream zs{};
    int rc = deflateInit(&zs, Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) return rc;
    *out = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(bound)));
    if (!*out) {
        deflateEnd(&zs);
        return Z_MEM_ERROR;
    }
    zs.next_in = in;
    zs.avail_in = static_cast<uInt>(inLength);
    zs.next_out = *out;
    zs.avail_out = static_cast<uInt>(bound);
    rc = deflate(&zs, Z_FINISH);
    *outLength = static_cast<long>(zs.total_out);
    deflateEnd(&zs);
    return rc < 0 ? rc : Z_OK;
}

int ZLibCompressor::DecompressBuf(unsigned char* in, unsigned char** out, long inLength, long* outLength)
{
    if (!out) return Z_STREAM_ERROR;
    *out = nullptr;
    if (inLength < 0 || (inLength > 0 && !in) || !outLength) return Z_STREAM_ERROR;
    if (static_cast<unsigned long long>(inLength) > UINT_MAX) return Z_BUF_ERROR;
    // A chunk of nothing can never make progress.
    if (inLength == 0) return Z_MEM_ERROR;

    // The first pass takes eight times the input (enough for ratios under 8:1), never beyond the cap.
    const unsigned long long wanted = static_cast<unsigned long long>(inLength) * 8;
    const std::size_t cap = static_cast<std::size_t>(kMaxInflatedBytes);
    const std::size_t chunk = wanted > cap ? cap : static_cast<std::size_t>(wanted);

    z_stream zs{};
    int rc = inflateInit(&zs);
    if (rc != Z_OK) return rc;
    zs.next_in = in;
    zs.avail_in = static_cast<uInt>(inLength);

    unsigned char* buffer = nullptr;
    std::size_t size = 0;
    for (;;) {
        // Later passes double the buffer: a highly compressed answer costs a handful of
        // reallocations rather than one per chunk.
        std::size_t pass = size > chunk ? size : chunk;
        if (pass > cap - size) pass = cap - size;
        if (pass == 0) {
            // The stream wants more than the cap allows.
            std::free(buffer);
            *out = nullptr;
            inflateEnd(&zs);
            return Z_MEM_ERROR;
        }
        auto* grown = static_cast<unsigned char*>(buffer ? std::realloc(buffer, size + pass) : std::malloc(pass));
        if (!grown) {
            std::free(buffer);
            *out = nullptr;
            inflateEnd(&zs);
            return Z_MEM_ERROR;
        }
        buffer = grown;
        *out = buffer;
        zs.next_out = buffer + size;
        zs.avail_out = static_cast<uInt>(pass);
        rc = inflate(&zs, Z_FULL_FLUSH);
        if (rc == Z_MEM_ERROR || rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
            inflateEnd(&zs);
            return rc == Z_NEED_DICT ? Z_DATA_ERROR : rc;
        }
        size += pass;
        if (zs.avail_out == 0) {
            if (rc == Z_STREAM_END && size == cap) break;
            continue;
        }
        break;
    }
    *outLength = static_cast<long>(zs.total_out);
    inflateEnd(&zs);
    if (rc < 0) return rc;
    // Input used up before the end of the stream: the answer was cut off.
    return rc == Z_STREAM_END ? Z_OK : Z_BUF_ERROR;
}

int ZLibCompressor::CompressBuf(std::string& in, std::string& out)
{
    unsigned char* buffer = nullptr;
    long length = 0;
    const int rc = CompressBuf(reinterpret_cast<unsigned char*>(in.data()), &buffer, static_cast<long>(in.size()),
                               &length);
    if (rc == Z_OK) out.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    std::free(buffer);
    return rc;
}

int ZLibCompressor::DecompressBuf(std::string& in, std::string& out)
{
    unsigned char* buffer = nullptr;
    long length = 0;
    const int rc = DecompressBuf(reinterpret_cast<unsigned char*>(in.data()), &buffer, static_cast<long>(in.size()),
                                 &length);
    if (rc == Z_OK) out.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    std::free(buffer);
    return rc;
}
