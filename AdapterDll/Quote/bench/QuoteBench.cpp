// Records per second from the loopback hub through the adapter to a host slot, with and
// without CSV recording, against the same hub to a bare framework client.
#include "AdapterMD_Quote.h"

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/QuoteHub.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace QV::Base::Adapter;

namespace {
constexpr int kRecords = 100000;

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

void run(benchmark::State& state, bool record)
{
    QV::Testing::QuoteHub hub;
    char pattern[] = "/tmp/qv_quotebench_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    AdapterParams p;
    p.m_name = "bench";
    p.m_quoteAddrs = hub.address();
    if (record) p.m_recordFile = folder;
    AdapterMD_Quote adapter(p);
    std::atomic<int64_t> count{0};
    adapter.sigL1Tick.connect([&](const L1Tick*) { ++count; });
    adapter.start();
    hub.waitFor([&] { return hub.subscriptions().size() >= 1; });
    int64_t target = 0;
    for (auto _ : state) {
        target += kRecords;
        hub.push(1001, kRecords);
        if (!waitCount(count, target)) state.SkipWithError("records lost");
    }
    adapter.stop();
    state.SetItemsProcessed(target);
    std::system(("rm -rf " + folder).c_str());
}
} // namespace

static void HubToAdapter(benchmark::State& state) { run(state, false); }
static void HubToAdapterRecording(benchmark::State& state) { run(state, true); }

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
        target += kRecords;
        hub.push(1001, kRecords);
        if (!waitCount(client->count, target)) state.SkipWithError("records lost");
    }
    client->stop();
    engine->uninit();
    state.SetItemsProcessed(target);
}

BENCHMARK(HubToBareClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(HubToAdapter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(HubToAdapterRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_MAIN();
