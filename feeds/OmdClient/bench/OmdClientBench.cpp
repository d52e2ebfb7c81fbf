// End to end on one loopback connection: a plain socket writer sends raw OMD blocks (Trade
// Tickers round-robin over four channels, each channel numbered from 1) as framework
// packages prepared before the clock starts; the receiver only counts, checking that every
// channel's numbers arrive complete and in order. Three readers of the same stream:
//   BM_PlainReader           a plain C++ socket reader that cuts the packages itself (baseline)
//   BM_FrameworkClient       the framework's client, counting packages (the transport's share)
//   BM_OmdClientEndToEnd     the OMD client: sequence check, per-channel strands, sigRawMD
// Every iteration sends 400,000 distinct blocks (64 messages, each with its own ticker id).
#include <QV/feeds/OmdClient/OmdClient.h>

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/OmdFeedServer.h>
#include <QV/Testing/RawStream.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using QV::Feeds::OmdClient;
using QV::Testing::OmdFeedServer;
using QV::Testing::RawStreamServer;

namespace {

constexpr int kChannels = 4;
constexpr std::uint64_t kPerIteration = 400000;

// The stream of one run, continued iteration after iteration.
class Stream {
public:
    Stream()
    {
        for (std::uint32_t i = 0; i < 64; ++i) m_messages.push_back(OmdFeedServer::tradeTicker(700 + i, 0, 100000 + 7 * i, 100 * (i + 1), 4));
    }
    // The next `count` blocks as framework packages.
    const std::string& next(std::uint64_t count)
    {
        m_bytes.clear();
        std::string block;
        for (std::uint64_t k = 0; k < count; ++k, ++m_index) {
            std::string& m = m_messages[m_index % m_messages.size()];
            const auto id = static_cast<std::uint32_t>(m_index);
            std::memcpy(&m[8], &id, 4);
            const auto channel = static_cast<std::uint16_t>(1 + m_index % kChannels);
            block = OmdFeedServer::block(channel, ++m_seq[channel], 1, m);
            QV::Testing::appendPackage(m_bytes, block.data(), block.size());
        }
        return m_bytes;
    }

private:
    std::vector<std::string> m_messages;
    std::array<std::uint32_t, kChannels + 1> m_seq{};
    std::uint64_t m_index = 0;
    std::string m_bytes;
};

// Counts blocks and checks each channel's order; one channel is only ever counted by one
// thread at a time (its strand), so the last numbers need no lock.
struct Receiver {
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> outOfOrder{0};
    std::array<std::uint32_t, kChannels + 1> last{};

    void block(const void* data, std::size_t length)
    {
        std::uint16_t channel = 0;
        std::uint32_t seq = 0;
        std::uint8_t line = 0;
        OmdFeedServer::readBlock(data, length, channel, seq, line);
        if (channel < 1 || channel > kChannels || seq != last[channel] + 1) {
            outOfOrder.fetch_add(1, std::memory_order_relaxed);
        } else {
            last[channel] = seq;
        }
        received.fetch_add(1, std::memory_order_release);
    }
};

bool waitCount(const std::atomic<std::uint64_t>& count, std::uint64_t target)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count.load(std::memory_order_acquire) < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Sends kPerIteration blocks per iteration (prepared with the clock paused) and waits until
// `received` has them all.
void streamIterations(benchmark::State& state, RawStreamServer& server, const std::atomic<std::uint64_t>& received)
{
    Stream stream;
    std::uint64_t sent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string& bytes = stream.next(kPerIteration);
        state.ResumeTiming();
        sent += kPerIteration;
        if (!server.send(bytes) || !waitCount(received, sent)) {
            state.SkipWithError("stream did not arrive");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(sent));
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    state.counters["lost"] = static_cast<double>(sent - received.load());
}

void BM_PlainReader(benchmark::State& state)
{
    RawStreamServer server;
    Receiver rx;
    QV::Testing::PlainPackageReader reader(server.port(), [&](const char* body, std::size_t length) {
        std::int32_t kind = 0;
        if (length >= 4) std::memcpy(&kind, body, 4);
        if (kind == 2008) rx.block(body, length);
    });
    if (!server.accept()) {
        state.SkipWithError("no connection");
        return;
    }
    streamIterations(state, server, rx.received);
    state.counters["out_of_order"] = static_cast<double>(rx.outOfOrder.load());
    server.closeClient();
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

void BM_FrameworkClient(benchmark::State& state)
{
    RawStreamServer server;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 2);
    {
        auto client = boost::make_shared<CountingClient>(engine->netIO(), "127.0.0.1", server.port());
        client->start();
        if (!server.accept()) {
            state.SkipWithError("no connection");
        } else {
            streamIterations(state, server, client->packages);
        }
        client->stop();
    }
    server.closeClient();
    engine->uninit();
}

void BM_OmdClientEndToEnd(benchmark::State& state)
{
    RawStreamServer server;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 2);
    Receiver rx;
    {
        OmdClient client(engine, server.address(), "tcp://127.0.0.1:1", "1;2;3;4");
        client.sigRawMD.connect(
            [&](QV::Base::Adapter::RawMD* block) { rx.block(block, static_cast<std::size_t>(block->m_length)); });
        client.start();
        if (!server.accept()) {
            state.SkipWithError("no connection");
        } else {
            streamIterations(state, server, rx.received);
            state.counters["out_of_order"] = static_cast<double>(rx.outOfOrder.load());
        }
        client.stop();
    }
    server.closeClient();
    engine->uninit();
}

} // namespace

BENCHMARK(BM_PlainReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FrameworkClient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OmdClientEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
