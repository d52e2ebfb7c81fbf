// Level-1 ticks per second from the loopback hub through the adapter (completed with the
// reference prices) to a host slot, against the same hub to a bare framework client.
#include "AdapterL1_Quote.h"

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/QuoteHub.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <thread>

using namespace QV::Base::Adapter;

namespace {
constexpr int kTicks = 100000;

bool waitCount(const std::atomic<int64_t>& n, int64_t target)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (n.load() < target) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

class BareClient : public QV::Base::Rpc::TcpClient {
public:
    using TcpClient::TcpClient;
    std::atomic<int64_t> count{0};
    void onPackage(const void*, unsigned int, boost::shared_ptr<QV::Base::Rpc::NetConnection>) override { ++count; }
};
} // namespace

static void HubToAdapter(benchmark::State& state)
{
    QV::Testing::QuoteHub hub;
    AdapterParams p;
    p.m_source = "BENCH";
    p.m_quoteAddrs = hub.address();
    AdapterL1_Quote adapter(p);
    std::atomic<int64_t> count{0};
    adapter.sigL1Tick.connect([&](const L1Tick*) { ++count; });
    adapter.start();
    hub.waitFor([&] { return hub.l1Subscriptions().size() >= 1; });
    int64_t target = 0;
    for (auto _ : state) {
        target += kTicks;
        hub.push(1001, kTicks);
        if (!waitCount(count, target)) state.SkipWithError("ticks lost");
    }
    adapter.stop();
    state.SetItemsProcessed(target);
}

static void HubToBareClient(benchmark::State& state)
{
    QV::Testing::QuoteHub hub;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(1, 1);
    auto client = boost::make_shared<BareClient>(engine->netIO(), hub.address());
    client->start();
    hub.waitFor([&] { return hub.acceptedConnections() >= 1; });
    int64_t target = 0;
    for (auto _ : state) {
        target += kTicks;
        hub.push(1001, kTicks);
        if (!waitCount(client->count, target)) state.SkipWithError("ticks lost");
    }
    client->stop();
    engine->uninit();
    state.SetItemsProcessed(target);
}

BENCHMARK(HubToBareClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(HubToAdapter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
