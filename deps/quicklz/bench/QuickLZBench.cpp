// Raw QuickLZ level-1 throughput on the reference blocks: 64 KiB of 32-byte market-data
// records (the wire's usual package) and mixed and text inputs. Bytes/s count the
// uncompressed side.
#include <quicklz/QuickLZ.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

const char* const kInputs[] = {"p08_records32_65536", "p09_mixed_300000", "p06_text_1000", "p10_repeat_1048576"};

Bytes readFile(const std::string& name)
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name + ".bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_QuickLZCompress(benchmark::State& state)
{
    const Bytes in = readFile(kInputs[state.range(0)]);
    state.SetLabel(kInputs[state.range(0)]);
    auto st = std::make_unique<quicklz::CompressState>();
    Bytes out(quicklz::compressBound(in.size()));
    std::size_t n = 0;
    for (auto _ : state) {
        n = quicklz::compress(in.data(), in.size(), out.data(), out.size(), *st);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(in.size());
}

void BM_QuickLZDecompress(benchmark::State& state)
{
    const Bytes in = readFile(kInputs[state.range(0)]);
    state.SetLabel(kInputs[state.range(0)]);
    auto cst = std::make_unique<quicklz::CompressState>();
    auto st = std::make_unique<quicklz::DecompressState>();
    Bytes block(quicklz::compressBound(in.size()));
    block.resize(quicklz::compress(in.data(), in.size(), block.data(), block.size(), *cst));
    Bytes out(in.size());
    std::ptrdiff_t n = 0;
    for (auto _ : state) {
        n = quicklz::decompress(block.data(), block.size(), out.data(), out.size(), *st);
        benchmark::DoNotOptimize(out.data());
    }
    if (n != static_cast<std::ptrdiff_t>(in.size()) || out != in) state.SkipWithError("round trip failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}

} // namespace

BENCHMARK(BM_QuickLZCompress)->DenseRange(0, 3);
BENCHMARK(BM_QuickLZDecompress)->DenseRange(0, 3);
