// Full updates (every subscribed field) decoded into the tick, over distinct values; the
// baseline walks the same fields without applying them.
#include "PhillipFields.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

struct Field {
    std::string id, value;
};

std::vector<std::vector<Field>> updates(int n)
{
    static const int ids[] = {1,   2,   3,   5,   6,   400, 410, 7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,
                              18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  54,  55,  56,  57,
                              58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
                              76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,
                              94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                              112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
                              130, 131, 132, 133, 150, 151, 152, 153, 154, 160, 161, 162, 163, 164, 170, 171, 172, 173,
                              174, 180, 181, 182, 183, 184};
    std::vector<std::vector<Field>> out(n);
    for (int u = 0; u < n; ++u)
        for (int id : ids)
            out[u].push_back({"P" + std::to_string(id), std::to_string(100 + (u * 7 + id) % 900) + "." + std::to_string(u % 100)});
    return out;
}

void run(benchmark::State& state, bool apply)
{
    const auto data = updates(1000);
    L2Tick tick;
    std::memset(static_cast<void*>(&tick), 0, sizeof tick);
    PhillipFields::TradeScratch trade;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& update : data) {
            trade.seen = false;
            for (const auto& f : update) {
                if (apply)
                    PhillipFields::applyField(f.id.data(), f.id.size(), f.value.data(), f.value.size(), tick, trade);
                else
                    bytes += f.id.size() + f.value.size();
            }
            benchmark::DoNotOptimize(tick);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void BM_BaselineWalkOnly(benchmark::State& state)
{
    run(state, false);
}

void BM_FullUpdatesDecoded(benchmark::State& state)
{
    run(state, true);
}

} // namespace

BENCHMARK(BM_BaselineWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullUpdatesDecoded)->Unit(benchmark::kMillisecond);
