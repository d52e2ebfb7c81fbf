// Compress and decompress throughput of every method on the two shapes the network carries:
// 64 KiB of fixed-size binary market-data records and 1 MiB of text. Bytes/s count the
// uncompressed side; the counter "ratio" is block size / source size.
#include <QV/Base/Common/Compressor.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using QV::Base::Common::COMPRESS_TYPE;
using QV::Base::Common::Compressor;

namespace {

using Bytes = std::vector<unsigned char>;

struct Lcg {
    std::uint32_t x;
    std::uint32_t next() { return x = 1664525u * x + 1013904223u; }
    std::uint32_t range(std::uint32_t lo, std::uint32_t hi) { return lo + (next() >> 8) % (hi - lo + 1); }
};

template <typename T>
void put(Bytes& out, T v)
{
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// 32-byte little-endian records: sequence, time, instrument, price, quantity, side, flag,
// venue, order id.
Bytes records(std::size_t size)
{
    Lcg r{4};
    Bytes out;
    std::int32_t price[8] = {10000, 2500, 777, 43120, 990, 15000, 3210, 88000};
    std::uint32_t time = 34200000;
    for (std::uint32_t seq = 1; out.size() < size; ++seq) {
        time += r.range(0, 15);
        const std::uint32_t inst = r.range(1001, 1008);
        price[inst - 1001] += static_cast<std::int32_t>(r.range(0, 4)) - 2;
        put<std::uint32_t>(out, seq);
        put<std::uint32_t>(out, time);
        put<std::uint32_t>(out, inst);
        put<std::int32_t>(out, price[inst - 1001]);
        put<std::uint32_t>(out, 100 * r.range(1, 10));
        put<std::uint8_t>(out, static_cast<std::uint8_t>(r.range(0, 1)));
        put<std::uint8_t>(out, r.range(0, 15) == 0 ? 1 : 0);
        put<std::uint16_t>(out, 7);
        put<std::uint64_t>(out, 0x0000123400000000ull + 3ull * seq);
    }
    out.resize(size);
    return out;
}

Bytes text(std::size_t size)
{
    static const char* words[] = {"the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with",
                                  "be", "by", "on", "not", "he", "this", "are", "or", "his", "from", "at", "which",
                                  "but", "have", "an", "had", "they", "you", "were", "their", "one", "all", "we",
                                  "can", "her", "has", "there", "been", "if", "more", "when", "will", "would",
                                  "who", "so", "no", "market", "price", "order", "data", "trade", "quote", "bid",
                                  "ask", "volume", "index", "stock", "fund", "bond", "rate", "cash", "account"};
    Lcg r{2};
    std::string s;
    while (s.size() < size) {
        const std::uint32_t n = r.range(5, 14);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::string w = words[r.range(0, 63)];
            if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
            s += w;
            if (i + 1 < n) s += r.range(0, 7) == 0 ? ", " : " ";
        }
        s += r.range(0, 3) == 0 ? ".\n" : ". ";
    }
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

const Bytes& input(int shape)
{
    static const Bytes rec = records(64 * 1024);
    static const Bytes txt = text(1024 * 1024);
    return shape == 0 ? rec : txt;
}

void BM_Compress(benchmark::State& state)
{
    const auto type = static_cast<COMPRESS_TYPE>(state.range(0));
    const Bytes& in = input(static_cast<int>(state.range(1)));
    Compressor c;
    Bytes out(in.size() + Compressor::kCompressReserve);
    int n = 0;
    for (auto _ : state) {
        n = c.compress(type, in.data(), static_cast<int>(in.size()), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    if (n <= 0) state.SkipWithError("compress failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(in.size());
}

void BM_Decompress(benchmark::State& state)
{
    const auto type = static_cast<COMPRESS_TYPE>(state.range(0));
    const Bytes& in = input(static_cast<int>(state.range(1)));
    Compressor c;
    Bytes block(in.size() + Compressor::kCompressReserve);
    const int n = c.compress(type, in.data(), static_cast<int>(in.size()), block.data());
    if (n <= 0) {
        state.SkipWithError("compress failed");
        return;
    }
    Bytes out(in.size());
    int m = 0;
    for (auto _ : state) {
        m = c.decompress(type, block.data(), n, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    if (m != static_cast<int>(in.size()) || out != in) state.SkipWithError("round trip failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

// Arguments: method, shape (0 = 64 KiB records, 1 = 1 MiB text).
void methods(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"method", "text"});
    for (int shape = 0; shape < 2; ++shape) {
        for (int type = 0; type <= 6; ++type) b->Args({type, shape});
    }
}

} // namespace

BENCHMARK(BM_Compress)->Apply(methods);
BENCHMARK(BM_Decompress)->Apply(methods);
