// End to end on one loopback connection, raw blocks (no decoding): a plain socket writer
// sends level-2 packets in type-2001 blocks (two categories, each numbered from 1, bodies
// of 64 distinct byte strings) as framework packages prepared before the clock starts; the
// receiver only counts, checking that each category's numbers arrive complete and in order.
//   BM_PlainReader       a plain C++ socket reader that cuts the packages itself (baseline)
//   BM_VdeClientRaw      the VDE client: block and packet checks, sequence count, sigRawMD
// Every iteration sends 400,000 blocks.
#include <QV/feeds/VdeClient/VdeClient.h>

#include <QV/Testing/RawStream.h>
#include <QV/Testing/VdeFeedServer.h>

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using QV::Feeds::VdeClient;
using QV::Testing::RawStreamServer;
using QV::Testing::VdeFeedServer;

namespace {

constexpr std::uint64_t kPerIteration = 400000;
constexpr std::int32_t kCategories[2] = {6, 7};

class Stream {
public:
    Stream()
    {
        for (int i = 0; i < 64; ++i) {
            std::string body(40 + i, '\0');
            for (std::size_t k = 0; k < body.size(); ++k) body[k] = static_cast<char>(i * 31 + k * 7);
            m_bodies.push_back(body);
        }
    }
    const std::string& next(std::uint64_t count)
    {
        m_bytes.clear();
        for (std::uint64_t k = 0; k < count; ++k, ++m_index) {
            const std::int32_t category = kCategories[m_index % 2];
            const std::string block = VdeFeedServer::rawBlock(
                VdeFeedServer::kRawVdeSh,
                VdeFeedServer::packet(category, ++m_seq[m_index % 2], m_bodies[m_index % m_bodies.size()]));
            QV::Testing::appendPackage(m_bytes, block.data(), block.size());
        }
        return m_bytes;
    }

private:
    std::vector<std::string> m_bodies;
    std::array<std::int32_t, 2> m_seq{};
    std::uint64_t m_index = 0;
    std::string m_bytes;
};

// Blocks of one connection come in order on one thread at a time.
struct Receiver {
    std::atomic<std::uint64_t> received{0};
    std::uint64_t outOfOrder = 0;
    std::array<std::int32_t, 8> last{};

    void block(const char* data, std::size_t length)
    {
        std::int32_t seq = 0;
        std::int32_t category = 0;
        if (length >= 16 + 20) {
            std::memcpy(&seq, data + 16 + 8, 4);
            std::memcpy(&category, data + 16 + 12, 4);
        }
        if (category < 0 || category >= 8 || seq != last[category] + 1) {
            ++outOfOrder;
        } else {
            last[category] = seq;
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
    state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    state.counters["lost"] = static_cast<double>(sent - received.load());
}

void BM_PlainReader(benchmark::State& state)
{
    RawStreamServer server;
    Receiver rx;
    QV::Testing::PlainPackageReader reader(server.port(), [&](const char* body, std::size_t length) {
        std::int32_t type = 0;
        if (length >= 4) std::memcpy(&type, body, 4);
        if (type == VdeFeedServer::kRawVdeSh) rx.block(body, length);
    });
    if (!server.accept()) {
        state.SkipWithError("no connection");
        return;
    }
    streamIterations(state, server, rx.received);
    state.counters["out_of_order"] = static_cast<double>(rx.outOfOrder);
    server.closeClient();
}

void BM_VdeClientRaw(benchmark::State& state)
{
    RawStreamServer server;
    Receiver rx;
    {
        VdeClient client;
        client.sigRawMD.connect([&](QV::Base::Adapter::RawMD* block) {
            rx.block(reinterpret_cast<const char*>(block), static_cast<std::size_t>(block->m_length));
        });
        client.init(server.address(), false, "600000");
        if (client.start() != 0 || !server.accept()) {
            state.SkipWithError("no connection");
        } else {
            streamIterations(state, server, rx.received);
            state.counters["out_of_order"] = static_cast<double>(rx.outOfOrder);
        }
        client.stop();
    }
    server.closeClient();
}

} // namespace

BENCHMARK(BM_PlainReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_VdeClientRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
