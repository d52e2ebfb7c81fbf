// Items through the stand-in's thread, converted and raised on it, to a counting slot; the
// baseline delivers the same messages to an adapter whose markets match nothing.
#include "AdapterTDF_Quote.h"

#include <QV/sdk/tdf/TdfStandIn.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

std::vector<TDF_TRANSACTION> trades(int n)
{
    std::vector<TDF_TRANSACTION> out(n);
    for (int i = 0; i < n; ++i) {
        std::memset(&out[i], 0, sizeof out[i]);
        std::snprintf(out[i].szWindCode, sizeof out[i].szWindCode, "%06d.SZ", i);
        std::snprintf(out[i].szCode, sizeof out[i].szCode, "%06d", i);
        out[i].nIndex = i;
        out[i].nPrice = 100000 + i;
        out[i].nVolume = 100 + i;
        out[i].nBSFlag = 'B';
    }
    return out;
}

void run(benchmark::State& state, const char* markets)
{
    AdapterParams params;
    params.m_source = "TDF";
    params.m_reserved = std::string(markets) + "|1|1";
    AdapterTDF_Quote adapter(params);
    std::atomic<long long> raised{0};
    auto link = adapter.sigL2Trade.connect([&](const L2Trade*) { raised.fetch_add(1, std::memory_order_relaxed); });
    adapter.start();
    while (adapter.markets().empty()) std::this_thread::yield();
    const auto items = trades(1000);
    long long pushed = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            QV::sdk::tdf::standInPush(TDF_MSG_DATA_TRANSACTION, items.data(), static_cast<int>(items.size()),
                                      sizeof(TDF_TRANSACTION));
        QV::sdk::tdf::standInWaitDelivered(600000);
        pushed += 100 * static_cast<long long>(items.size());
    }
    state.SetItemsProcessed(pushed);
    state.counters["raised"] = static_cast<double>(raised.load());
    adapter.stop();
}

void BM_TradesRaised(benchmark::State& state) { run(state, "SZ"); }
void BM_BaselinePushOnly(benchmark::State& state) { run(state, "XX"); }

} // namespace

BENCHMARK(BM_BaselinePushOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TradesRaised)->Unit(benchmark::kMillisecond)->UseRealTime();
