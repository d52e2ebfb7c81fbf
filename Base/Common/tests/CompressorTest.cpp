#include <QV/Base/Common/Compressor.h>

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using QV::Base::Common::COMPRESS_TYPE;
using QV::Base::Common::Compressor;

namespace {

using Bytes = std::vector<unsigned char>;

constexpr COMPRESS_TYPE kAllMethods[] = {
    QV::Base::Common::COMPRESS_NONE,    QV::Base::Common::COMPRESS_ZLIB_STREAM, QV::Base::Common::COMPRESS_LZMA,
    QV::Base::Common::COMPRESS_LZO,     QV::Base::Common::COMPRESS_QUICKLZ,     QV::Base::Common::COMPRESS_ZLIB,
    QV::Base::Common::COMPRESS_ZLIB_ALT};

Bytes textBytes(std::size_t n)
{
    static const char* words[] = {"order ", "price ", "market ", "data ", "the ", "quick ", "fill ", "cancel "};
    Bytes out;
    std::uint32_t x = 7;
    while (out.size() < n) {
        x = x * 1664525u + 1013904223u;
        const char* w = words[(x >> 24) & 7];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    out.resize(n);
    return out;
}

Bytes randomBytes(std::size_t n, std::uint32_t x)
{
    Bytes out(n);
    for (auto& c : out) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<unsigned char>(x >> 24);
    }
    return out;
}

// Compresses with the network layer's reserve and returns the block.
Bytes pack(Compressor& c, COMPRESS_TYPE type, const Bytes& in)
{
    Bytes out(in.size() + Compressor::kCompressReserve, 0xAB);
    const int n = c.compress(type, in.data(), static_cast<int>(in.size()), out.data());
    EXPECT_GT(n, 0) << "method " << type;
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

TEST(Compressor, EveryMethodRoundTripsThroughBothDecompressForms)
{
    Compressor c;
    for (const Bytes& in : {textBytes(1000), randomBytes(3000, 5), textBytes(70000), Bytes(1, 'x')}) {
        for (COMPRESS_TYPE type : kAllMethods) {
            const Bytes block = pack(c, type, in);
            std::vector<unsigned char> out;
            ASSERT_EQ(c.decompress(type, block.data(), static_cast<int>(block.size()), out),
                      static_cast<int>(in.size()))
                << "method " << type << " size " << in.size();
            EXPECT_TRUE(out == in) << "method " << type;

            Bytes raw(in.size());
            ASSERT_EQ(c.decompress(type, block.data(), static_cast<int>(block.size()), raw.data()),
                      static_cast<int>(in.size()));
            EXPECT_TRUE(raw == in) << "method " << type;
        }
    }
}

TEST(Compressor, BlockLayouts)
{
    Compressor c;
    const Bytes in = textBytes(1000);

    const Bytes one = pack(c, QV::Base::Common::COMPRESS_ZLIB_STREAM, in);
    const Bytes five = pack(c, QV::Base::Common::COMPRESS_ZLIB, in);
    const Bytes six = pack(c, QV::Base::Common::COMPRESS_ZLIB_ALT, in);
    ASSERT_GE(five.size(), 5u);
    EXPECT_EQ(Bytes(five.begin(), five.begin() + 5), (Bytes{0xE8, 0x03, 0x00, 0x00, 0x78}));
    EXPECT_EQ(one, five); // long-lived stream and one-shot give the same bytes
    EXPECT_EQ(six, five);
    EXPECT_EQ(pack(c, QV::Base::Common::COMPRESS_ZLIB_STREAM, in), one); // the stream was reset

    const Bytes lzma = pack(c, QV::Base::Common::COMPRESS_LZMA, in);
    EXPECT_EQ(Bytes(lzma.begin(), lzma.begin() + 9), (Bytes{0xE8, 0x03, 0x00, 0x00, 0x5D, 0x00, 0x00, 0x00, 0x01}));

    const Bytes plain = pack(c, QV::Base::Common::COMPRESS_NONE, in);
    EXPECT_EQ(plain, in);

    // QuickLZ: length field, then a block with the long header (source of 216 bytes or more).
    const Bytes qlz = pack(c, QV::Base::Common::COMPRESS_QUICKLZ, in);
    EXPECT_EQ(Bytes(qlz.begin(), qlz.begin() + 4), (Bytes{0xE8, 0x03, 0x00, 0x00}));
    EXPECT_EQ(qlz[4], 0x47);

    Bytes empty;
    Bytes out(16, 0xAB);
    EXPECT_EQ(c.compress(QV::Base::Common::COMPRESS_QUICKLZ, empty.data(), 0, out.data()), 4);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{0, 0, 0, 0}));
    std::vector<unsigned char> back(3, 1);
    EXPECT_EQ(c.decompress(QV::Base::Common::COMPRESS_QUICKLZ, out.data(), 4, back), 0);
    EXPECT_TRUE(back.empty());
}

// The encoder's window is sized to the source, but the block announces 16 MiB: a plain
// LZMA decoder taking the property bytes as they stand must read it.
TEST(Compressor, LzmaBlockDecodesWithItsAnnouncedProperties)
{
    Compressor c;
    const Bytes in = textBytes(70000);
    const Bytes block = pack(c, QV::Base::Common::COMPRESS_LZMA, in);
    ASSERT_GT(block.size(), 9u);

    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    ASSERT_EQ(lzma_properties_decode(&filter, nullptr, block.data() + 4, 5), LZMA_OK);
    auto* opt = static_cast<lzma_options_lzma*>(filter.options);
    EXPECT_EQ(opt->dict_size, 1u << 24);
    EXPECT_EQ(opt->lc, 3u);
    EXPECT_EQ(opt->lp, 0u);
    EXPECT_EQ(opt->pb, 2u);
    opt->ext_flags = 0; // no end marker allowed
    lzma_set_ext_size(*opt, in.size());
    filter.id = LZMA_FILTER_LZMA1EXT;
    lzma_filter chain[2] = {filter, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes out(in.size());
    std::size_t inPos = 0;
    std::size_t outPos = 0;
    EXPECT_EQ(lzma_raw_buffer_decode(chain, nullptr, block.data() + 9, &inPos, block.size() - 9, out.data(), &outPos,
                                     out.size()),
              LZMA_OK);
    EXPECT_EQ(inPos, block.size() - 9);
    EXPECT_TRUE(out == in);
    free(filter.options);
}

TEST(Compressor, EmptySourceRoundTripsForEveryMethod)
{
    Compressor c;
    for (COMPRESS_TYPE type : kAllMethods) {
        Bytes out(Compressor::kCompressReserve);
        const int n = c.compress(type, nullptr, 0, out.data());
        ASSERT_GE(n, 0) << "method " << type;
        std::vector<unsigned char> back(5, 1);
        EXPECT_EQ(c.decompress(type, out.data(), n, back), 0) << "method " << type;
        EXPECT_TRUE(back.empty());
    }
}

TEST(Compressor, UnknownMethodsFail)
{
    Compressor c;
    const Bytes in = textBytes(100);
    Bytes out(2000);
    std::vector<unsigned char> vec;
    for (int t : {7, -1, 8, 100}) {
        const auto type = static_cast<COMPRESS_TYPE>(t);
        EXPECT_EQ(c.compress(type, in.data(), 100, out.data()), -1) << t;
        EXPECT_EQ(c.decompress(type, in.data(), 100, out.data()), -1) << t;
        EXPECT_EQ(c.decompress(type, in.data(), 100, vec), -1) << t;
    }
}

TEST(Compressor, VectorIsSizedToStoredLength)
{
    Compressor c;
    Bytes block = pack(c, QV::Base::Common::COMPRESS_ZLIB, textBytes(1000));
    block[30] ^= 0xFF; // damage after the header: still sized, then fails
    std::vector<unsigned char> out;
    EXPECT_EQ(c.decompress(QV::Base::Common::COMPRESS_ZLIB, block.data(), static_cast<int>(block.size()), out), -1);
    EXPECT_EQ(out.size(), 1000u);
}

// Stored lengths that are negative or beyond the cap are refused before any sizing.
TEST(Compressor, RejectsImplausibleStoredLength)
{
    Compressor c;
    for (COMPRESS_TYPE type : kAllMethods) {
        if (type == QV::Base::Common::COMPRESS_NONE) continue;
        Bytes block = pack(c, type, textBytes(500));
        for (std::uint32_t lie : {0xFFFFFFFFu, 0x80000000u, std::uint32_t(Compressor::kMaxSourceLength) + 1}) {
            Bytes bad = block;
            std::memcpy(bad.data(), &lie, 4);
            std::vector<unsigned char> out(7, 1);
            EXPECT_EQ(c.decompress(type, bad.data(), static_cast<int>(bad.size()), out), -1) << type;
            EXPECT_EQ(out.size(), 7u) << "vector left alone, method " << type;
        }
    }
    std::vector<unsigned char> out;
    const unsigned char tiny[3] = {1, 0, 0};
    EXPECT_EQ(c.decompress(QV::Base::Common::COMPRESS_ZLIB, tiny, 3, out), -1);
}

// A block that holds more than its length field says must not overrun a destination sized
// by that field; cut-off and damaged blocks fail (method 1 used to report partial output).
TEST(Compressor, DamagedBlocksFailWithoutOverrun)
{
    Compressor c;
    const Bytes in = textBytes(20000);
    for (COMPRESS_TYPE type : kAllMethods) {
        if (type == QV::Base::Common::COMPRESS_NONE) continue;
        const Bytes block = pack(c, type, in);

        // Length field understated: the data does not fit what it declares.
        Bytes small = block;
        const std::uint32_t lie = 100;
        std::memcpy(small.data(), &lie, 4);
        auto dst = std::make_unique<unsigned char[]>(100);
        EXPECT_EQ(c.decompress(type, small.data(), static_cast<int>(small.size()), dst.get()), -1) << type;

        // Cut off at a few places.
        for (std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(4), std::size_t(9), block.size() / 2,
                                block.size() - 1}) {
            std::vector<unsigned char> out;
            EXPECT_EQ(c.decompress(type, block.data(), static_cast<int>(cut), out), -1)
                << "method " << type << " cut " << cut;
        }

        // Damaged body.
        Bytes bad = block;
        for (std::size_t i = 12; i < bad.size(); i += 7) bad[i] ^= 0x55;
        std::vector<unsigned char> out;
        const int r = c.decompress(type, bad.data(), static_cast<int>(bad.size()), out);
        if (type != QV::Base::Common::COMPRESS_QUICKLZ && type != QV::Base::Common::COMPRESS_LZO) {
            EXPECT_EQ(r, -1) << "method " << type; // checksummed or range-coded streams notice
        }
        EXPECT_LE(r, static_cast<int>(in.size()));
    }
}

TEST(Compressor, IncompressibleDataNeverExceedsTheReserve)
{
    Compressor c;
    const Bytes in = randomBytes(200000, 3);
    for (COMPRESS_TYPE type : kAllMethods) {
        // Exact-size heap buffer: anything past the reserve would hit the sanitizer.
        auto out = std::make_unique<unsigned char[]>(in.size() + Compressor::kCompressReserve);
        const int n = c.compress(type, in.data(), static_cast<int>(in.size()), out.get());
        EXPECT_LE(n, static_cast<int>(in.size()) + Compressor::kCompressReserve) << type;
        if (n > 0) {
            std::vector<unsigned char> back;
            EXPECT_EQ(c.decompress(type, out.get(), n, back), static_cast<int>(in.size())) << type;
            EXPECT_TRUE(back == in) << type;
        }
    }
    // Method 1's stream gets s + 100 bytes; stored deflate blocks of this much random data
    // need more, and a cut-off stream is reported rather than sent.
    const Bytes big = randomBytes(600000, 4);
    auto out = std::make_unique<unsigned char[]>(big.size() + Compressor::kCompressReserve);
    EXPECT_EQ(c.compress(QV::Base::Common::COMPRESS_ZLIB_STREAM, big.data(), static_cast<int>(big.size()), out.get()),
              -1);
    // The stream is usable afterwards.
    const Bytes text = textBytes(5000);
    const Bytes block = pack(c, QV::Base::Common::COMPRESS_ZLIB_STREAM, text);
    std::vector<unsigned char> back;
    EXPECT_EQ(c.decompress(QV::Base::Common::COMPRESS_ZLIB_STREAM, block.data(), static_cast<int>(block.size()), back),
              5000);
}

TEST(Compressor, ExplicitCapacitiesAreHonoured)
{
    Compressor c;
    const Bytes in = textBytes(5000);
    for (COMPRESS_TYPE type : kAllMethods) {
        const Bytes block = pack(c, type, in);
        auto dst = std::make_unique<unsigned char[]>(4999);
        EXPECT_EQ(c.decompress(type, block.data(), static_cast<int>(block.size()), dst.get(), 4999), -1) << type;
        auto tight = std::make_unique<unsigned char[]>(block.size() - 1);
        EXPECT_EQ(c.compress(type, in.data(), static_cast<int>(in.size()), tight.get(),
                             static_cast<int>(block.size()) - 1),
                  -1)
            << type;
    }
}

TEST(Compressor, BlocksDecompressInAnyOrderWithAnyCompressor)
{
    Compressor a;
    Compressor b;
    const Bytes x = textBytes(3000);
    const Bytes y = randomBytes(300, 1);
    for (COMPRESS_TYPE type : kAllMethods) {
        const Bytes bx = pack(a, type, x);
        const Bytes by = pack(a, type, y);
        std::vector<unsigned char> out;
        ASSERT_EQ(b.decompress(type, by.data(), static_cast<int>(by.size()), out), 300);
        EXPECT_TRUE(out == y);
        ASSERT_EQ(a.decompress(type, bx.data(), static_cast<int>(bx.size()), out), 3000);
        EXPECT_TRUE(out == x);
    }
}

} // namespace

// A small block that declares a huge source is refused before anything is sized: each method
// can expand its bytes only so far, and QuickLZ, LZO and zlib carry marks of their own.
TEST(Compressor, DeclaredLengthIsBelievedOnlyAsFarAsTheBlockCanProduce)
{
    Compressor c;
    const Bytes zeros(200000, 0);
    for (COMPRESS_TYPE type : kAllMethods) {
        if (type == QV::Base::Common::COMPRESS_NONE) continue;
        // Real blocks of highly repetitive data still pass, at every size.
        for (std::size_t n : {std::size_t(1), std::size_t(300), zeros.size()}) {
            const Bytes block = pack(c, type, Bytes(zeros.begin(), zeros.begin() + static_cast<long>(n)));
            EXPECT_EQ(Compressor::plausibleLength(type, block.data(), static_cast<int>(block.size())), static_cast<int>(n))
                << "method " << type << " size " << n;
        }
        // An 18-byte body (the start of a real block) that declares 64 MiB.
        Bytes liar = pack(c, type, textBytes(100));
        liar.resize(4 + 18);
        const std::uint32_t huge = Compressor::kMaxSourceLength;
        std::memcpy(liar.data(), &huge, 4);
        EXPECT_EQ(Compressor::plausibleLength(type, liar.data(), static_cast<int>(liar.size())), -1) << type;
        std::vector<unsigned char> out(5, 1);
        EXPECT_EQ(c.decompress(type, liar.data(), static_cast<int>(liar.size()), out), -1) << type;
        EXPECT_EQ(out.size(), 5u) << "not sized by the lie, method " << type;
    }
    // QuickLZ's own header must repeat the length field.
    Bytes q = pack(c, QV::Base::Common::COMPRESS_QUICKLZ, textBytes(100));
    const std::uint32_t other = 99;
    std::memcpy(q.data(), &other, 4);
    EXPECT_EQ(Compressor::plausibleLength(QV::Base::Common::COMPRESS_QUICKLZ, q.data(), static_cast<int>(q.size())), -1);
}
