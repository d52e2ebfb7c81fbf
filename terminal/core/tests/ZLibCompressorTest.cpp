#include <SarvikCore/ZLibCompressor.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct Freed {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, Freed>;

int decompressRaw(std::string in, std::string& out)
{
    unsigned char* raw = reinterpret_cast<unsigned char*>(&out); // must be overwritten with null first
    long length = -7;
    const int rc = ZLibCompressor::DecompressBuf(reinterpret_cast<unsigned char*>(in.data()), &raw,
                                                 static_cast<long>(in.size()), &length);
    Buffer owned(raw);
    if (rc == 0) out.assign(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(length));
    return rc;
}

std::string zlibOf(const std::string& text)
{
    std::string in = text;
    std::string out;
    EXPECT_EQ(ZLibCompressor::CompressBuf(in, out), 0);
    return out;
}

std::string allBytes()
{
    std::string s;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

} // namespace

TEST(ZLibCompressorTest, RoundTripsEveryKindOfInput)
{
    const std::string cases[] = {
        "",
        "{\"a\":1}",
        allBytes(),
        std::string(1 << 20, 'x'), // ratio far above 8:1: many growing passes
        std::string("\0\xff\0\xff", 4),
    };
    for (const std::string& text : cases) {
        std::string compressed = zlibOf(text);
        EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78u) << "zlib header";
        std::string back = "old";
        ASSERT_EQ(ZLibCompressor::DecompressBuf(compressed, back), 0) << text.size();
        EXPECT_EQ(back, text);
    }
}

TEST(ZLibCompressorTest, EmptyInputCompressesToTheEightByteStream)
{
    unsigned char* out = nullptr;
    long length = 0;
    ASSERT_EQ(ZLibCompressor::CompressBuf(nullptr, &out, 0, &length), 0);
    Buffer owned(out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(length, 8);

    std::string back = "old";
    EXPECT_EQ(decompressRaw(std::string(reinterpret_cast<char*>(out), 8), back), 0);
    EXPECT_EQ(back, "");
}

TEST(ZLibCompressorTest, InflatedSizeOnAnExactMultipleOfTheChunkStillSucceeds)
{
    // Find zero-filled input whose size is exactly k * 8 * (compressed size).
    for (std::size_t n = 9; n < 200; ++n) {
        for (std::size_t k = 1; k < 64; ++k) {
            const std::string text(8 * n * k, '\0');
            const std::string compressed = zlibOf(text);
            if (compressed.size() != n) continue;
            std::string back;
            ASSERT_EQ(decompressRaw(compressed, back), 0);
            EXPECT_EQ(back.size(), text.size());
            return;
        }
    }
    FAIL() << "no input of that shape found";
}

TEST(ZLibCompressorTest, RejectsForeignCutAndEmptyInput)
{
    const std::string good = zlibOf(std::string(5000, 'j') + "tail");

    // gzip wrapper of the same deflate data
    std::string gzip;
    {
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
        std::string in = "hello";
        gzip.resize(128);
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = reinterpret_cast<Bytef*>(gzip.data());
        zs.avail_out = static_cast<uInt>(gzip.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        gzip.resize(zs.total_out);
        deflateEnd(&zs);
    }
    std::string badCheck = good;
    badCheck.back() = static_cast<char>(badCheck.back() ^ 1);
    // A stream that asks for a preset dictionary.
    std::string withDictionary;
    {
        z_stream zs{};
        ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
        const char dict[] = "dictionary";
        deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dict), sizeof dict - 1);
        std::string in = "dictionary words";
        withDictionary.resize(128);
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(in.size());
        zs.next_out = reinterpret_cast<Bytef*>(withDictionary.data());
        zs.avail_out = static_cast<uInt>(withDictionary.size());
        ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
        withDictionary.resize(zs.total_out);
        deflateEnd(&zs);
    }

    const struct {
        const char* name;
        std::string input;
        int expected;
    } cases[] = {
        {"gzip", gzip, Z_DATA_ERROR},
        {"html page", "<html><body>404</body></html>", Z_DATA_ERROR},
        {"bad check value", badCheck, Z_DATA_ERROR},
        {"preset dictionary", withDictionary, Z_DATA_ERROR},
        {"cut in half", good.substr(0, good.size() / 2), Z_BUF_ERROR},
        {"header only", good.substr(0, 2), Z_BUF_ERROR},
        {"empty", "", Z_MEM_ERROR},
    };
    for (const auto& c : cases) {
        std::string out = "kept";
        EXPECT_EQ(ZLibCompressor::DecompressBuf(const_cast<std::string&>(c.input), out), c.expected) << c.name;
        EXPECT_EQ(out, "kept") << c.name;
    }

    unsigned char* raw = reinterpret_cast<unsigned char*>(&raw);
    long length = 0;
    EXPECT_EQ(ZLibCompressor::DecompressBuf(nullptr, &raw, 0, &length), Z_MEM_ERROR);
    EXPECT_EQ(raw, nullptr);
}

TEST(ZLibCompressorTest, InflatingStopsAtTheCap)
{
    // One byte beyond the cap, deflated as runs from a small buffer: cheap to build even under sanitizers.
    std::string bomb;
    {
        const std::string block(1 << 20, 'a');
        z_stream zs{};
        ASSERT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
        unsigned char out[1 << 16];
        long long left = ZLibCompressor::kMaxInflatedBytes + 1;
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (zs.avail_in == 0 && left > 0) {
                const long long n = left < static_cast<long long>(block.size()) ? left : block.size();
                zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
                zs.avail_in = static_cast<uInt>(n);
                left -= n;
            }
            zs.next_out = out;
            zs.avail_out = sizeof out;
            rc = deflate(&zs, left > 0 || zs.avail_in > 0 ? Z_NO_FLUSH : Z_FINISH);
            ASSERT_GE(rc, 0);
            bomb.append(reinterpret_cast<const char*>(out), sizeof out - zs.avail_out);
        }
        deflateEnd(&zs);
    }
    unsigned char* raw = nullptr;
    long length = 0;
    EXPECT_EQ(ZLibCompressor::DecompressBuf(reinterpret_cast<unsigned char*>(bomb.data()), &raw,
                                            static_cast<long>(bomb.size()), &length),
              Z_MEM_ERROR);
    EXPECT_EQ(raw, nullptr);
}
