#include <quicklz/QuickLZ.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::string& name)
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct States {
    std::unique_ptr<quicklz::CompressState> c = std::make_unique<quicklz::CompressState>();
    std::unique_ptr<quicklz::DecompressState> d = std::make_unique<quicklz::DecompressState>();
};

Bytes compress(const Bytes& in, quicklz::CompressState& st)
{
    Bytes out(quicklz::compressBound(in.size()), 0xCC);
    const std::size_t n = quicklz::compress(in.data(), in.size(), out.data(), out.size(), st);
    out.resize(n);
    return out;
}

std::uint32_t lcg(std::uint32_t& x)
{
    x = 1664525u * x + 1013904223u;
    return x;
}

Bytes randomBytes(std::size_t n, std::uint32_t seed)
{
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(lcg(seed) >> 24);
    return b;
}

// Blocks made by the reference library: ours must match them byte for byte both ways.
class ReferenceBlocks : public ::testing::TestWithParam<const char*> {};

TEST_P(ReferenceBlocks, CompressesToTheReferenceBlockAndBack)
{
    const std::string name = GetParam();
    const Bytes plain = readFile(name + ".bin");
    const Bytes block = readFile(name + ".qlz");
    States st;

    // The state is used twice on purpose: nothing may carry over between calls.
    for (int round = 0; round < 2; ++round) {
        const Bytes made = compress(plain, *st.c);
        ASSERT_EQ(made.size(), block.size()) << name;
        EXPECT_TRUE(made == block) << name << ": first difference at "
                                   << (std::mismatch(made.begin(), made.end(), block.begin()).first - made.begin());
    }
    if (block.empty()) return;

    quicklz::BlockHeader h;
    ASSERT_TRUE(quicklz::readHeader(block.data(), block.size(), h));
    EXPECT_EQ(h.blockLength, block.size());
    EXPECT_EQ(h.decompressedLength, plain.size());

    Bytes out(plain.size());
    ASSERT_EQ(quicklz::decompress(block.data(), block.size(), out.data(), out.size(), *st.d),
              static_cast<std::ptrdiff_t>(plain.size()));
    EXPECT_TRUE(out == plain) << name;
}

INSTANTIATE_TEST_SUITE_P(QuickLZ, ReferenceBlocks,
                         ::testing::Values("p01_empty", "p02_one_byte", "p03_nine_bytes", "p04_text_215",
                                           "p05_text_216", "p06_text_1000", "p07_random_4096",
                                           "p08_records32_65536", "p09_mixed_300000",
                                           "p10_repeat_1048576", "p11_random_200"));

TEST(QuickLZ, RoundTripsEdgeShapes)
{
    States st;
    std::vector<Bytes> inputs;
    for (std::size_t n : {1u, 4u, 5u, 10u, 11u, 12u, 30u, 215u, 216u, 5000u}) {
        inputs.push_back(Bytes(n, 'z'));              // one long run
        inputs.push_back(randomBytes(n, static_cast<std::uint32_t>(n)));
        Bytes pattern(n);
        for (std::size_t i = 0; i < n; ++i) pattern[i] = static_cast<std::uint8_t>("abcab"[i % 5]);
        inputs.push_back(pattern);
    }
    // Runs of a short pattern, each period from 1 to 9 (copied from a few bytes back), ending
    // at the end of the output or before other data.
    for (std::size_t period = 1; period <= 9; ++period) {
        for (std::size_t n : {17u, 40u, 300u, 1000u}) {
            Bytes run(n);
            for (std::size_t i = 0; i < n; ++i) run[i] = static_cast<std::uint8_t>('a' + (i % period) * 3);
            inputs.push_back(run);
            Bytes framed = randomBytes(20, static_cast<std::uint32_t>(period));
            framed.insert(framed.end(), run.begin(), run.end());
            const Bytes tail = randomBytes(13, 5);
            framed.insert(framed.end(), tail.begin(), tail.end());
            inputs.push_back(framed);
        }
    }
    // Random and compressible halves: the stored-block decision is taken mid-way.
    Bytes mixed = randomBytes(40000, 9);
    std::fill(mixed.begin() + 20000, mixed.end(), 0);
    inputs.push_back(mixed);

    for (const Bytes& in : inputs) {
        const Bytes block = compress(in, *st.c);
        ASSERT_FALSE(block.empty());
        ASSERT_LE(block.size(), quicklz::compressBound(in.size()));
        Bytes out(in.size());
        ASSERT_EQ(quicklz::decompress(block.data(), block.size(), out.data(), out.size(), *st.d),
                  static_cast<std::ptrdiff_t>(in.size()))
            << "size " << in.size();
        EXPECT_TRUE(out == in) << "size " << in.size();
    }
}

// One state serves a connection's blocks of every size in any order: each block must come
// out as a state never used would make it (small blocks put their table entries back
// instead of clearing the whole table).
TEST(QuickLZ, AStateUsedBeforeMakesTheSameBlocksAsANewOne)
{
    auto shared = std::make_unique<quicklz::CompressState>();
    Bytes records(64 * 1024);
    for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<std::uint8_t>((i % 48) * 7 + i / 4800);
    Bytes text(3000);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>("bid ask 00700 350.2 "[i % 18 + (i / 97) % 3]);
    const auto slice = [](const Bytes& b, std::size_t from, std::size_t n) {
        return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(from + n));
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    // Compressible blocks with distinct bytes at their first or last positions, each followed
    // by one that holds those bytes further on, where a slot the first left behind would be
    // found before the second block fills it itself.
    const Bytes distinct = randomBytes(400, 21);
    const Bytes headDistinct = join({distinct, Bytes(635, 0)});     // last start 1024
    const Bytes tailDistinct = join({Bytes(635, 0), distinct});     // last start 1024
    const Bytes tailDistinctLong = join({Bytes(640, 0), distinct}); // last start 1029
    const std::vector<Bytes> sequence = {
        headDistinct, join({Bytes{'w', 'x', 'y', 'z'}, slice(headDistinct, 1, 1034)}),
        tailDistinct, join({Bytes{'x', 'y', 'z'}, slice(tailDistinct, 600, 435), Bytes(600, 0)}),
        tailDistinctLong, join({Bytes{'x', 'y', 'z'}, slice(tailDistinctLong, 600, 440), Bytes(600, 0)}),
        slice(text, 0, 700), records, slice(text, 5, 700), slice(text, 11, 300),
        randomBytes(500, 3),             // stored: given up past the middle
        slice(text, 0, 11), Bytes(5, 'x'), slice(text, 40, 1035), slice(text, 41, 1036),
        slice(text, 3, 2000), slice(records, 100, 900), slice(text, 0, 700), records, slice(records, 48, 1035),
    };
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        auto fresh = std::make_unique<quicklz::CompressState>();
        EXPECT_EQ(compress(sequence[k], *shared), compress(sequence[k], *fresh)) << "block " << k;
    }

    // Small blocks take the base past 40000; a large block then holds distinct bytes from
    // there, and a small one after it holds them again: the large block's entries must not
    // pass for the small one's own.
    auto again = std::make_unique<quicklz::CompressState>();
    std::vector<Bytes> second(10, slice(records, 0, 4000));
    Bytes large(64 * 1024, 0);
    std::copy(distinct.begin(), distinct.end(), large.begin() + 40001);
    second.push_back(large);
    second.push_back(join({Bytes{'x', 'y', 'z'}, distinct, Bytes(300, 0)}));
    for (std::size_t k = 0; k < second.size(); ++k) {
        auto fresh = std::make_unique<quicklz::CompressState>();
        EXPECT_EQ(compress(second[k], *again), compress(second[k], *fresh)) << "second sequence, block " << k;
    }
}

// Every size up to a few control words, so that the data ends at each position within a
// control word (31 literals ending exactly at the end once failed to round-trip).
TEST(QuickLZ, RoundTripsEverySmallSize)
{
    States st;
    const Bytes noise = randomBytes(700, 77);
    Bytes text(700);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>("order price data "[i % 17]);
    for (const Bytes* source : std::initializer_list<const Bytes*>{&noise, &text}) {
        for (std::size_t n = 1; n <= source->size(); ++n) {
            const Bytes in(source->begin(), source->begin() + static_cast<std::ptrdiff_t>(n));
            const Bytes block = compress(in, *st.c);
            Bytes out(n);
            ASSERT_EQ(quicklz::decompress(block.data(), block.size(), out.data(), out.size(), *st.d),
                      static_cast<std::ptrdiff_t>(n))
                << "size " << n;
            ASSERT_TRUE(out == in) << "size " << n;
        }
    }
}

TEST(QuickLZ, ShortBlockPaddingIsZero)
{
    States st;
    const Bytes in = {'A', 'B'};
    Bytes out(quicklz::compressBound(in.size()), 0xEE);
    ASSERT_EQ(quicklz::compress(in.data(), in.size(), out.data(), out.size(), *st.c), 12u);
    EXPECT_EQ(out[9], 0);
    EXPECT_EQ(out[10], 0);
    EXPECT_EQ(out[11], 0);
}

TEST(QuickLZ, CompressRefusesSmallDestinationAndEmptyInput)
{
    States st;
    const Bytes in(100, 'q');
    Bytes out(quicklz::compressBound(in.size()) - 1);
    EXPECT_EQ(quicklz::compress(in.data(), in.size(), out.data(), out.size(), *st.c), 0u);
    EXPECT_EQ(quicklz::compress(in.data(), 0, out.data(), out.size(), *st.c), 0u);
}

// Every way a block can lie: each must give -1 without touching memory outside the buffers
// (the sanitizer build checks the latter).
TEST(QuickLZ, RejectsDamagedBlocks)
{
    States st;
    const Bytes text = readFile("p06_text_1000.bin");
    const Bytes block = readFile("p06_text_1000.qlz");
    const Bytes stored = readFile("p11_random_200.qlz");
    Bytes out(text.size());
    auto decode = [&](const Bytes& b, std::size_t cap) {
        auto dst = std::make_unique<std::uint8_t[]>(cap + 1);
        return quicklz::decompress(b.data(), b.size(), dst.get(), cap, *st.d);
    };

    // Cut anywhere: header, control words, items.
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        Bytes part(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(decode(part, text.size()), -1) << "cut at " << cut;
    }
    for (std::size_t cut = 0; cut < stored.size(); ++cut) {
        Bytes part(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(decode(part, 200), -1) << "cut at " << cut;
    }

    // Stated size above the capacity.
    EXPECT_EQ(decode(block, text.size() - 1), -1);

    // Stored block claiming more data than it carries.
    Bytes lying = stored;
    lying[2] = 201;
    EXPECT_EQ(decode(lying, 255), -1);

    // Block length field beyond what is given, and below the header.
    lying = block;
    lying[1] = static_cast<std::uint8_t>(block.size() + 1);
    EXPECT_EQ(decode(lying, text.size()), -1);
    lying[1] = 2;
    lying[2] = lying[3] = lying[4] = 0;
    EXPECT_EQ(decode(lying, text.size()), -1);

    // Another compression level.
    lying = block;
    lying[0] = static_cast<std::uint8_t>((lying[0] & ~0x0c) | (3 << 2));
    EXPECT_EQ(decode(lying, text.size()), -1);

    // A reference as the very first item has nothing to refer to.
    const Bytes firstRef = {0x45, 12, 20, 0x01, 0, 0, 0x80, 0x35, 0x00, 0, 0, 0};
    EXPECT_EQ(decode(firstRef, 20), -1);

    // A reference running past the stated size.
    const Bytes longRef = {0x45, 13, 20, 0x02, 0, 0, 0x80, 'a', 0x00, 0x00, 200, 0, 0};
    EXPECT_EQ(decode(longRef, 300), -1);

    // Every single flipped byte decodes or fails, never strays.
    for (std::size_t i = 0; i < block.size(); ++i) {
        Bytes flipped = block;
        flipped[i] ^= 0x5a;
        decode(flipped, text.size());
    }
}

// A state is not cleared between blocks: a reference to a slot that only an earlier block
// filled is damage, whatever that block left there.
TEST(QuickLZ, ReferenceToAnEarlierBlocksSlotIsRejected)
{
    // Four literals, a reference of three bytes to the slot of "abc", thirteen literals.
    auto block = [](const char* first4) {
        const std::uint32_t abc = 'a' | 'b' << 8 | 'c' << 16;
        const std::uint32_t slot = ((abc >> 12) ^ abc) & 0xfff;
        const std::uint32_t code = slot << 4 | 1;
        Bytes b = {0x45, 26, 20, 0x10, 0, 0, 0x80};
        b.insert(b.end(), first4, first4 + 4);
        b.push_back(static_cast<std::uint8_t>(code));
        b.push_back(static_cast<std::uint8_t>(code >> 8));
        b.insert(b.end(), 13, 'q');
        return b;
    };
    States st;
    Bytes out(20);
    const Bytes own = block("abcz");
    ASSERT_EQ(quicklz::decompress(own.data(), own.size(), out.data(), out.size(), *st.d), 20);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 8), "abczabcq");

    const Bytes foreign = block("wxyz");
    EXPECT_EQ(quicklz::decompress(foreign.data(), foreign.size(), out.data(), out.size(), *st.d), -1);
    States fresh;
    EXPECT_EQ(quicklz::decompress(foreign.data(), foreign.size(), out.data(), out.size(), *fresh.d), -1);
}

// Blocks must stay byte-identical whatever the compressor's inner workings: peers and stored
// data rely on them. Each kind of data is compressed at sizes from 0 to 1 MiB through one
// state (small blocks after large ones and back) and the blocks are digested; the digests
// were taken from a compressor whose blocks matched the reference vectors.
namespace digest {

std::uint64_t fnv(std::uint64_t h, const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

Bytes make(int kind, std::size_t n, std::uint32_t seed)
{
    static const char* const words[] = {"order", "price", "bid",  "ask", "the",   "of",   "market", "trade",
                                        "filled", "0700", "35.20", "and", "quote", "volume", "limit", "open"};
    Bytes b;
    b.reserve(n + 64);
    std::uint32_t x = seed * 2654435761u + static_cast<std::uint32_t>(kind);
    switch (kind) {
    case 0: // random bytes
        while (b.size() < n) b.push_back(static_cast<std::uint8_t>(lcg(x) >> 24));
        break;
    case 1: // words and spaces
        while (b.size() < n) {
            const char* w = words[(lcg(x) >> 8) % 16];
            b.insert(b.end(), w, w + std::strlen(w));
            b.push_back((lcg(x) >> 8) % 9 == 0 ? '\n' : ' ');
        }
        break;
    case 2: // runs of one byte, 1 to 300 long
        while (b.size() < n) {
            // One draw per statement: the order of a call's arguments is the compiler's choice.
            const auto byte = static_cast<std::uint8_t>(lcg(x) >> 24);
            const std::size_t run = 1 + (lcg(x) >> 8) % 300;
            b.insert(b.end(), run, byte);
        }
        break;
    case 3: // all zero
        b.assign(n, 0);
        break;
    case 4: // 48-byte records: counters, a walking price, constant fields
        for (std::uint32_t seq = 0; b.size() < n; ++seq) {
            std::uint8_t r[48] = {};
            const std::uint32_t v[6] = {seq, 34200000 + seq * 7, 1001 + (lcg(x) >> 8) % 8, 10000 + (lcg(x) >> 28),
                                        100 * (1 + (lcg(x) >> 8) % 10), 7};
            std::memcpy(r, v, sizeof v);
            r[30] = static_cast<std::uint8_t>(lcg(x) >> 31);
            b.insert(b.end(), r, r + 48);
        }
        break;
    case 5: // short patterns (period 1 to 9) repeated, between random stretches
        while (b.size() < n) {
            const std::size_t period = 1 + (lcg(x) >> 8) % 9;
            const std::size_t len = 4 + (lcg(x) >> 8) % 600;
            std::uint8_t pat[9];
            for (auto& c : pat) c = static_cast<std::uint8_t>(lcg(x) >> 24);
            for (std::size_t i = 0; i < len; ++i) b.push_back(pat[i % period]);
            for (std::size_t i = (lcg(x) >> 8) % 20; i > 0; --i) b.push_back(static_cast<std::uint8_t>(lcg(x) >> 24));
        }
        break;
    case 6: // a small alphabet with short runs (what streams of quotes look like)
        while (b.size() < n) {
            const std::uint8_t c = static_cast<std::uint8_t>("0123456789.,;ABCD"[(lcg(x) >> 16) % 17]);
            b.insert(b.end(), (lcg(x) >> 8) % 4 == 0 ? 9 : 1, c);
        }
        break;
    default: // stretches of the kinds above
        while (b.size() < n) {
            const std::uint32_t partSeed = lcg(x);
            const std::size_t partSize = 50 + (lcg(x) >> 8) % 5000;
            const Bytes part = make(static_cast<int>((lcg(x) >> 8) % 7), partSize, partSeed);
            b.insert(b.end(), part.begin(), part.end());
        }
        break;
    }
    b.resize(n);
    return b;
}

struct Expected {
    int kind;
    std::uint64_t bytes; // all blocks' lengths summed
    std::uint64_t digest;
};

} // namespace digest

TEST(QuickLZ, BlocksStayByteIdentical)
{
    const std::size_t sizes[] = {0,    1,    2,    3,     4,     5,     9,     10,     11,      12,     13,
                                 16,   31,   32,   33,    100,   215,   216,   1000,   4095,    4096,   4097,
                                 5000, 9999, 65535, 65536, 65537, 300000, 3000, 1048576, 200, 70000};
    const digest::Expected expected[] = {
        {0, 1647635, 0xbc349eccc4ee738cull}, {1, 621603, 0x2b831a35d8cda997ull},
        {2, 73952, 0x159f88da97e497c3ull},   {3, 20773, 0xdf620303cb481718ull},
        {4, 506386, 0x0557dbbd22055b3dull},  {5, 302634, 0xa8386425e176fc98ull},
        {6, 747038, 0xf322dea2ac571af4ull},  {7, 594901, 0xff3cd0aab81df8efull},
    };
    for (const digest::Expected& e : expected) {
        States st;
        std::uint64_t bytes = 0;
        std::uint64_t h = 0xcbf29ce484222325ull;
        std::uint32_t seed = 1;
        for (const std::size_t n : sizes) {
            const Bytes in = digest::make(e.kind, n, seed++);
            const Bytes block = compress(in, *st.c);
            bytes += block.size();
            const std::uint64_t len = block.size();
            h = digest::fnv(h, reinterpret_cast<const std::uint8_t*>(&len), sizeof len);
            h = digest::fnv(h, block.data(), block.size());
            if (n == 0) continue;
            Bytes out(n);
            ASSERT_EQ(quicklz::decompress(block.data(), block.size(), out.data(), out.size(), *st.d),
                      static_cast<std::ptrdiff_t>(n))
                << "kind " << e.kind << ", size " << n;
            ASSERT_TRUE(out == in) << "kind " << e.kind << ", size " << n;
        }
        EXPECT_EQ(bytes, e.bytes) << "kind " << e.kind;
        EXPECT_EQ(h, e.digest) << "kind " << e.kind << std::hex << ": digest 0x" << h;
    }
}

} // namespace
