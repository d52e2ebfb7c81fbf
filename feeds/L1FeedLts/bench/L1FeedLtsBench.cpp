// End to end from the loopback hub through one hub connection to the receiver: level-1
// ticks per second, checked for loss and order (every tick carries its sequence number as
// its traded volume). The baseline is the same packages through a bare framework client
// that only counts records, so the figure shows what the conversion and callbacks cost on
// top of the transport.
#include "CSecurityFtdcMdApi_Imp.h"
#include "HubProtocol.h"

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/L1Hub.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using QV::Testing::L1Hub;

namespace {

constexpr int kTicksPerRound = 20000;
constexpr int kPerPackage = 100;
constexpr int kRounds = 5;

struct CountingReceiver : CSecurityFtdcMdSpi {
    std::atomic<std::int64_t> received{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> broken{false};
    double expected = 1;
    void OnFrontConnected() override { connected = true; }
    void OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* d) override
    {
        if (d->Volume != expected) broken = true;
        expected = d->Volume + 1;
        received.fetch_add(1, std::memory_order_release);
    }
};

// Counts the records of each package and nothing more.
class BareClient : public QV::Base::Rpc::TcpClient {
public:
    using TcpClient::TcpClient;
    std::atomic<std::int64_t> records{0};
    std::atomic<bool> connected{false};
    std::size_t recordSize = 265;

protected:
    void onConnected(boost::shared_ptr<QV::Base::Rpc::NetConnection>) override { connected = true; }
    void onPackage(const void*, unsigned int len, boost::shared_ptr<QV::Base::Rpc::NetConnection>) override
    {
        if (len > 24 + recordSize) records.fetch_add(static_cast<std::int64_t>((len - 24) / recordSize) - 1);
    }
};

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Short naps leave the cores to the hub and the client on a busy machine.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// Every package of the run, numbered in order, built before the clock starts.
std::vector<std::string> prepare(L1Hub& hub, int kind)
{
    std::vector<std::string> packages;
    // One round more than is timed: the first warms the caches and the connection.
    for (int i = 0; i < (kRounds + 1) * kTicksPerRound / kPerPackage; ++i)
        packages.push_back(hub.ticksPackage(kind, kPerPackage));
    return packages;
}

void BM_HubToReceiver(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    L1Hub hub;
    CountingReceiver rx;
    auto* api = static_cast<CSecurityFtdcMdApi_Imp*>(CSecurityFtdcMdApi::CreateFtdcMdApi(""));
    std::string front = hub.address();
    api->RegisterFront(&front[0]);
    api->RegisterSpi(&rx);
    api->Init();
    if (!waitFor([&] { return rx.connected.load(); })) state.SkipWithError("no connection");
    const auto packages = prepare(hub, kind);
    std::size_t next = 0;
    std::int64_t target = kTicksPerRound;
    for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) hub.sendPackage(packages[next++]);
    if (!waitFor([&] { return rx.received.load(std::memory_order_acquire) >= target; })) state.SkipWithError("warm-up lost");
    const std::int64_t warm = target;
    for (auto _ : state) {
        for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) hub.sendPackage(packages[next++]);
        target += kTicksPerRound;
        if (!waitFor([&] { return rx.received.load(std::memory_order_acquire) >= target; })) {
            state.SkipWithError("ticks lost");
            break;
        }
    }
    if (rx.broken) state.SkipWithError("ticks out of order");
    const double timed = static_cast<double>(rx.received.load() - warm);
    state.SetItemsProcessed(static_cast<std::int64_t>(timed));
    state.counters["ticks/s"] = benchmark::Counter(timed, benchmark::Counter::kIsRate);
    api->Release();
}

void BM_BareTransportBaseline(benchmark::State& state)
{
    L1Hub hub;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 0);
    auto client = boost::make_shared<BareClient>(engine->netIO(), "127.0.0.1", hub.port());
    client->start();
    if (!waitFor([&] { return client->connected.load(); })) state.SkipWithError("no connection");
    const auto packages = prepare(hub, L1Hub::Show2003);
    std::size_t next = 0;
    std::int64_t target = kTicksPerRound;
    for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) hub.sendPackage(packages[next++]);
    if (!waitFor([&] { return client->records.load() >= target; })) state.SkipWithError("warm-up lost");
    const std::int64_t warm = target;
    for (auto _ : state) {
        for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) hub.sendPackage(packages[next++]);
        target += kTicksPerRound;
        if (!waitFor([&] { return client->records.load() >= target; })) {
            state.SkipWithError("records lost");
            break;
        }
    }
    const double timed = static_cast<double>(client->records.load() - warm);
    state.SetItemsProcessed(static_cast<std::int64_t>(timed));
    state.counters["ticks/s"] = benchmark::Counter(timed, benchmark::Counter::kIsRate);
    client->stop();
    engine->uninit();
}

} // namespace

BENCHMARK(BM_HubToReceiver)->Arg(L1Hub::Show2003)->Arg(L1Hub::Sjshq)->Arg(L1Hub::Mktdt00)->Arg(L1Hub::SzBinary)
    ->Iterations(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransportBaseline)->Iterations(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);
