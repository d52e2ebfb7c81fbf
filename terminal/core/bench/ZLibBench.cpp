#include <SarvikCore/ZLibCompressor.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// About 1 MiB of answer-like JSON: a list of quote rows.
std::string jsonMiB()
{
    std::string s = "{\"response_code\":0,\"data\":[";
    for (int i = 0; s.size() < (1u << 20); ++i) {
        if (i) s += ',';
        s += "{\"code\":\"" + std::to_string(600000 + i % 5000) + "\",\"name\":\"stock" + std::to_string(i % 977) +
             "\",\"price\":" + std::to_string(10.0 + (i * 37 % 1000) / 100.0) +
             ",\"volume\":" + std::to_string(i * 7919 % 1000000) + ",\"state\":" + std::to_string(i % 4) + "}";
    }
    s += "]}";
    return s;
}

void BM_ZLibDeflate1MiBJson(benchmark::State& state)
{
    std::string json = jsonMiB();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        long length = 0;
        benchmark::DoNotOptimize(ZLibCompressor::CompressBuf(reinterpret_cast<unsigned char*>(json.data()), &out,
                                                             static_cast<long>(json.size()), &length));
        std::free(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
}
BENCHMARK(BM_ZLibDeflate1MiBJson)->Unit(benchmark::kMillisecond);

void BM_ZLibInflate1MiBJson(benchmark::State& state)
{
    std::string json = jsonMiB();
    std::string compressed;
    ZLibCompressor::CompressBuf(json, compressed);
    for (auto _ : state) {
        unsigned char* out = nullptr;
        long length = 0;
        benchmark::DoNotOptimize(ZLibCompressor::DecompressBuf(reinterpret_cast<unsigned char*>(compressed.data()),
                                                               &out, static_cast<long>(compressed.size()), &length));
        std::free(out);
    }
    // Counted in inflated bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
    state.counters["ratio"] = static_cast<double>(json.size()) / static_cast<double>(compressed.size());
}
BENCHMARK(BM_ZLibInflate1MiBJson)->Unit(benchmark::kMillisecond);

} // namespace
