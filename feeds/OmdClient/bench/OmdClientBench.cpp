// End to end on one loopback connection: the OMD feed server streams Trade Ticker blocks
// round-robin over four channels, the client checks their sequence, routes them to the
// channels' strands and raises a copy of each on sigRawMD, where the receiver checks that
// every channel's numbers arrive complete and in order. The baseline is the framework's own
// client receiving the same stream and only counting the packages (the transport's ceiling).
// Every iteration streams 200,000 distinct blocks (64 messages, each with its own ticker id).
#include <QV/feeds/OmdClient/OmdClient.h>

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/OmdFeedServer.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <array>
#include <atomic>
#include <cstring>
#include <thread>

using QV::Feeds::OmdClient;
using QV::Testing::OmdFeedServer;

namespace {

constexpr int kChannels = 4;
constexpr std::uint64_t kPerIteration = 200000;

bool waitCount(const std::atomic<std::uint64_t>& count, std::uint64_t target)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count.load(std::memory_order_acquire) < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Streams kPerIteration blocks per iteration and waits until `received` has them all.
void streamIterations(benchmark::State& state, OmdFeedServer& server, const std::atomic<std::uint64_t>& received)
{
    std::uint64_t sent = 0;
    for (auto _ : state) {
        server.stream(kChannels, kPerIteration);
        sent += kPerIteration;
        if (!server.waitStream() || !waitCount(received, sent)) {
            state.SkipWithError("stream did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    state.counters["lost"] = static_cast<double>(sent - received.load());
}

void BM_OmdClientEndToEnd(benchmark::State& state)
{
    OmdFeedServer server;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 2);
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> outOfOrder{0};
    // Each channel is handled on its own strand only, so its slot needs no lock.
    std::array<std::uint32_t, kChannels + 1> last{};
    {
        OmdClient client(engine, server.address(), "tcp://127.0.0.1:1", "1;2;3;4");
        client.sigRawMD.connect([&](QV::Base::Adapter::RawMD* block) {
            std::uint16_t channel = 0;
            std::uint32_t seq = 0;
            std::uint8_t line = 0;
            OmdFeedServer::readBlock(block, static_cast<std::size_t>(block->m_length), channel, seq, line);
            if (channel > kChannels || seq != last[channel] + 1) outOfOrder.fetch_add(1, std::memory_order_relaxed);
            if (channel <= kChannels) last[channel] = seq;
            received.fetch_add(1, std::memory_order_release);
        });
        client.start();
        if (!server.waitFor([&] { return !server.subscriptions().empty(); })) {
            state.SkipWithError("no connection");
        } else {
            streamIterations(state, server, received);
            state.counters["out_of_order"] = static_cast<double>(outOfOrder.load());
        }
        client.stop();
    }
    engine->uninit();
}

class CountingClient : public QV::Base::Rpc::TcpClient {
public:
    using TcpClient::TcpClient;
    std::atomic<std::uint64_t> packages{0};

protected:
    void onPackage(const void*, unsigned int, boost::shared_ptr<QV::Base::Rpc::NetConnection>) override
    {
        packages.fetch_add(1, std::memory_order_release);
    }
};

void BM_BaselineFrameworkClient(benchmark::State& state)
{
    OmdFeedServer server;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 2);
    {
        auto client = boost::make_shared<CountingClient>(engine->netIO(), "127.0.0.1", server.port());
        client->start();
        if (!server.waitFor([&] { return server.acceptedConnections() > 0; })) {
            state.SkipWithError("no connection");
        } else {
            streamIterations(state, server, client->packages);
        }
        client->stop();
    }
    engine->uninit();
}

} // namespace

BENCHMARK(BM_BaselineFrameworkClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OmdClientEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
