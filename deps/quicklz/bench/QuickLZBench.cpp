// QuickLZ level-1 throughput over distinct 64 KiB blocks, as the transport carries them:
// fixed-size 48-byte market-data records, English-like text, random bytes, and the framed
// transport bench's payload (digits and a few signs with runs of nine). Each
// iteration takes the next of kBlocks different blocks, so the branch predictor cannot
// learn one block. Bytes/s count the uncompressed side.
//
// Baselines built here run in the same program: memcpy of the same blocks, zlib level 1 and
// LZO1X-1. After the table the summary gives every codec as a multiple of memcpy, and
// QuickLZ against the baselines and against the goal on records (the reference library
// measured about 590 MB/s compression and 500 MB/s decompression on this machine class;
// the goal is 1.1x that). With --benchmark_repetitions the medians are used.
#include <quicklz/QuickLZ.h>

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kBlocks = 16;
const char* const kKinds[] = {"records48", "text", "random", "quotes"};
constexpr int kKindCount = 4;

// Reference library on distinct 64 KiB blocks of 48-byte records, MB/s (this machine class).
constexpr double kReferenceCompressMBs = 590;
constexpr double kReferenceDecompressMBs = 500;
constexpr double kGoal = 1.1;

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

// 48-byte little-endian records: sequence, time, instrument, last price, quantity, side,
// flag, venue, order id, best bid and ask with their sizes.
Bytes records(std::size_t size)
{
    Lcg r{4};
    Bytes out;
    std::int32_t price[8] = {10000, 2500, 777, 43120, 990, 15000, 3210, 88000};
    std::uint32_t time = 34200000;
    for (std::uint32_t seq = 1; out.size() < size; ++seq) {
        time += r.range(0, 15);
        const std::uint32_t inst = r.range(1001, 1008);
        std::int32_t& p = price[inst - 1001];
        p += static_cast<std::int32_t>(r.range(0, 4)) - 2;
        put<std::uint32_t>(out, seq);
        put<std::uint32_t>(out, time);
        put<std::uint32_t>(out, inst);
        put<std::int32_t>(out, p);
        put<std::uint32_t>(out, 100 * r.range(1, 10));
        put<std::uint8_t>(out, static_cast<std::uint8_t>(r.range(0, 1)));
        put<std::uint8_t>(out, r.range(0, 15) == 0 ? 1 : 0);
        put<std::uint16_t>(out, 7);
        put<std::uint64_t>(out, 0x0000123400000000ull + 3ull * seq);
        put<std::int32_t>(out, p - static_cast<std::int32_t>(r.range(0, 2)));
        put<std::int32_t>(out, p + static_cast<std::int32_t>(r.range(1, 3)));
        put<std::uint32_t>(out, 100 * r.range(1, 50));
        put<std::uint32_t>(out, 100 * r.range(1, 50));
    }
    out.resize(size);
    return out;
}

// Sentences of market words with numbers among them, the shape of logs and text quotes.
Bytes text(std::size_t size)
{
    static const char* const words[] = {
        "the",    "of",     "and",   "to",     "in",     "is",    "for",    "with",  "on",    "at",     "by",
        "from",   "order",  "price", "market", "trade",  "quote", "bid",    "ask",   "volume", "index", "stock",
        "fund",   "bond",   "rate",  "cash",   "account", "filled", "cancelled", "limit", "session", "open",
        "close",  "high",   "low",   "buy",    "sell",   "shares", "venue",  "broker", "client", "report",
        "status", "rejected", "accepted", "pending", "amount", "balance", "margin", "position", "symbol",
        "exchange", "settlement", "interest", "yield", "future", "option", "strike", "expiry", "spread",
        "tick", "lot", "day", "net"};
    Lcg r{2};
    std::string s;
    char number[16];
    while (s.size() < size) {
        const std::uint32_t n = r.range(5, 14);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (r.range(0, 9) == 0) {
                std::snprintf(number, sizeof number, "%u.%02u", r.range(1, 9999), r.range(0, 99));
                s += number;
            } else {
                std::string w = words[r.range(0, std::size(words) - 1)];
                if (i == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
                s += w;
            }
            if (i + 1 < n) s += r.range(0, 7) == 0 ? ", " : " ";
        }
        s += r.range(0, 3) == 0 ? ".\n" : ". ";
    }
    s.resize(size);
    return Bytes(s.begin(), s.end());
}

Bytes randomBytes(std::size_t size)
{
    Lcg r{17};
    Bytes out(size);
    for (auto& c : out) c = static_cast<unsigned char>(r.next() >> 24);
    return out;
}

// As the transport bench's payload: a small alphabet, a quarter of the bytes starting a run of nine.
Bytes quotes(std::size_t size)
{
    Bytes out(size);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<unsigned char>("0123456789.,;ABCD"[(x >> 16) % 17]);
        if ((x >> 8) % 4 == 0 && i + 8 < size) {
            for (int k = 0; k < 8; ++k) out[i + 1 + k] = out[i];
            i += 8;
        }
    }
    return out;
}

// kBlocks consecutive blocks of one long stream of the kind: alike in shape, distinct in content.
const std::vector<Bytes>& blocks(std::int64_t kind)
{
    static std::vector<Bytes> made[kKindCount];
    std::vector<Bytes>& b = made[kind];
    if (b.empty()) {
        const std::size_t total = kBlockSize * kBlocks;
        const Bytes s = kind == 0   ? records(total)
                        : kind == 1 ? text(total)
                        : kind == 2 ? randomBytes(total)
                                    : quotes(total);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            b.emplace_back(s.begin() + static_cast<std::ptrdiff_t>(i * kBlockSize),
                           s.begin() + static_cast<std::ptrdiff_t>((i + 1) * kBlockSize));
        }
    }
    return b;
}

// The source blocks and, for the decompression runs, the blocks a codec made of them.
struct Packed {
    std::vector<Bytes> block;
    std::size_t packedBytes = 0;
};

template <typename Compress>
Packed pack(const std::vector<Bytes>& src, std::size_t bound, Compress compress)
{
    Packed p;
    for (const Bytes& in : src) {
        Bytes out(bound);
        out.resize(compress(in, out));
        p.packedBytes += out.size();
        p.block.push_back(std::move(out));
    }
    return p;
}

void finish(benchmark::State& state, std::int64_t kind, double packedBytes, bool ok)
{
    if (!ok) state.SkipWithError("codec failed or round trip differs");
    state.SetLabel(kKinds[kind]);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlockSize));
    if (packedBytes > 0) state.counters["ratio"] = packedBytes / double(kBlockSize * kBlocks);
}

// The blocks the loop decoded (a short first run does not reach them all) equal their source.
bool sameAsSource(const std::vector<Bytes>& out, const std::vector<Bytes>& src, benchmark::IterationCount n)
{
    for (std::size_t i = 0; i < kBlocks && benchmark::IterationCount(i) < n; ++i) {
        if (out[i] != src[i]) return false;
    }
    return true;
}

std::size_t qlzCompress(const Bytes& in, Bytes& out, quicklz::CompressState& st)
{
    return quicklz::compress(in.data(), in.size(), out.data(), out.size(), st);
}

void BM_QuickLZCompress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    auto st = std::make_unique<quicklz::CompressState>();
    Bytes out(quicklz::compressBound(kBlockSize));
    std::size_t i = 0, bytes = 0;
    bool ok = true;
    for (auto _ : state) {
        const std::size_t n = qlzCompress(src[i], out, *st);
        ok &= n != 0;
        bytes += n;
        benchmark::DoNotOptimize(out.data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), 0, ok);
    state.counters["ratio"] = double(bytes) / double(state.iterations() * kBlockSize);
}

void BM_QuickLZDecompress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    auto cst = std::make_unique<quicklz::CompressState>();
    const Packed p = pack(src, quicklz::compressBound(kBlockSize),
                          [&](const Bytes& in, Bytes& out) { return qlzCompress(in, out, *cst); });
    auto st = std::make_unique<quicklz::DecompressState>();
    std::vector<Bytes> out(kBlocks, Bytes(kBlockSize));
    std::size_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        const Bytes& b = p.block[i];
        ok &= quicklz::decompress(b.data(), b.size(), out[i].data(), kBlockSize, *st) ==
              static_cast<std::ptrdiff_t>(kBlockSize);
        benchmark::DoNotOptimize(out[i].data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), double(p.packedBytes), ok && sameAsSource(out, src, state.iterations()));
}

void BM_Memcpy(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    Bytes out(kBlockSize);
    std::size_t i = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), src[i].data(), kBlockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), 0, true);
}

std::size_t zlibCompress(const Bytes& in, Bytes& out)
{
    uLongf n = out.size();
    return compress2(out.data(), &n, in.data(), in.size(), 1) == Z_OK ? n : 0;
}

void BM_Zlib1Compress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    Bytes out(compressBound(kBlockSize));
    std::size_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        ok &= zlibCompress(src[i], out) != 0;
        benchmark::DoNotOptimize(out.data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), 0, ok);
}

void BM_Zlib1Decompress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    const Packed p = pack(src, compressBound(kBlockSize), zlibCompress);
    std::vector<Bytes> out(kBlocks, Bytes(kBlockSize));
    std::size_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        uLongf n = kBlockSize;
        ok &= uncompress(out[i].data(), &n, p.block[i].data(), p.block[i].size()) == Z_OK && n == kBlockSize;
        benchmark::DoNotOptimize(out[i].data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), double(p.packedBytes), ok && sameAsSource(out, src, state.iterations()));
}

constexpr std::size_t kLzoBound = kBlockSize + kBlockSize / 16 + 64 + 3;

std::size_t lzoCompress(const Bytes& in, Bytes& out)
{
    static std::unique_ptr<unsigned char[]> work(new unsigned char[LZO1X_1_MEM_COMPRESS]);
    lzo_uint n = out.size();
    return lzo1x_1_compress(in.data(), in.size(), out.data(), &n, work.get()) == LZO_E_OK ? n : 0;
}

void BM_Lzo1xCompress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    Bytes out(kLzoBound);
    std::size_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        ok &= lzoCompress(src[i], out) != 0;
        benchmark::DoNotOptimize(out.data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), 0, ok);
}

void BM_Lzo1xDecompress(benchmark::State& state)
{
    const auto& src = blocks(state.range(0));
    const Packed p = pack(src, kLzoBound, lzoCompress);
    std::vector<Bytes> out(kBlocks, Bytes(kBlockSize));
    std::size_t i = 0;
    bool ok = true;
    for (auto _ : state) {
        lzo_uint n = kBlockSize;
        ok &= lzo1x_decompress_safe(p.block[i].data(), p.block[i].size(), out[i].data(), &n, nullptr) ==
                  LZO_E_OK &&
              n == kBlockSize;
        benchmark::DoNotOptimize(out[i].data());
        if (++i == kBlocks) i = 0;
    }
    finish(state, state.range(0), double(p.packedBytes), ok && sameAsSource(out, src, state.iterations()));
}

// Keeps each run's throughput (the median's with repetitions) and prints the comparisons.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.str();
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            if (!median && medians.count(name)) continue;
            if (median) medians.insert(name);
            const auto bytes = r.counters.find("bytes_per_second");
            if (bytes != r.counters.end()) mbs[name] = bytes->second.value / 1e6;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nMB/s over %zu distinct %zu KiB blocks; xmemcpy = codec / memcpy of the same blocks\n",
                    kBlocks, kBlockSize / 1024);
        std::printf("%-10s %-8s %10s %10s %9s %9s %9s\n", "kind", "codec", "compress", "decomp", "c xmemcpy",
                    "d xmemcpy", "d/c");
        for (int kind = 0; kind < kKindCount; ++kind) {
            const std::string k = "/" + std::to_string(kind);
            const double copy = get("BM_Memcpy" + k);
            for (const char* codec : {"QuickLZ", "Zlib1", "Lzo1x"}) {
                const double c = get(std::string("BM_") + codec + "Compress" + k);
                const double d = get(std::string("BM_") + codec + "Decompress" + k);
                std::printf("%-10s %-8s %10.0f %10.0f %9.3f %9.3f %9.2f\n", kKinds[kind], codec, c, d,
                            div(c, copy), div(d, copy), div(d, c));
            }
            const double qc = get("BM_QuickLZCompress" + k), qd = get("BM_QuickLZDecompress" + k);
            std::printf("%-10s QuickLZ x Zlib1 %.2f / %.2f, x Lzo1x %.2f / %.2f (compress / decompress); memcpy "
                        "%.0f MB/s\n",
                        kKinds[kind], div(qc, get("BM_Zlib1Compress" + k)), div(qd, get("BM_Zlib1Decompress" + k)),
                        div(qc, get("BM_Lzo1xCompress" + k)), div(qd, get("BM_Lzo1xDecompress" + k)), copy);
        }
        const double qc = get("BM_QuickLZCompress/0"), qd = get("BM_QuickLZDecompress/0");
        std::printf("records48 QuickLZ x reference (%.0f / %.0f MB/s on this machine class): %.2f / %.2f, "
                    "goal %.1f (%.0f / %.0f MB/s)\n",
                    kReferenceCompressMBs, kReferenceDecompressMBs, div(qc, kReferenceCompressMBs),
                    div(qd, kReferenceDecompressMBs), kGoal, kGoal * kReferenceCompressMBs,
                    kGoal * kReferenceDecompressMBs);
    }

private:
    double get(const std::string& name) const
    {
        const auto it = mbs.find(name);
        return it == mbs.end() ? 0 : it->second;
    }
    static double div(double a, double b) { return b > 0 ? a / b : 0; }

    std::map<std::string, double> mbs;
    std::set<std::string> medians;
};

} // namespace

BENCHMARK(BM_Memcpy)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_QuickLZCompress)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_QuickLZDecompress)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_Zlib1Compress)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_Zlib1Decompress)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_Lzo1xCompress)->DenseRange(0, kKindCount - 1);
BENCHMARK(BM_Lzo1xDecompress)->DenseRange(0, kKindCount - 1);

int main(int argc, char** argv)
{
    if (lzo_init() != LZO_E_OK) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
