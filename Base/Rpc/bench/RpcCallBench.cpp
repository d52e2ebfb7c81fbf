// RPC calls on one loopback connection to our own server: pipelined (many posts in flight)
// and sequential (one call at a time), with p50 and p99 round-trip latency.
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcServer.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace QV::Base::Rpc;
using Clock = std::chrono::steady_clock;

namespace {
const QV::Base::Common::COMPRESS_TYPE kNone = static_cast<QV::Base::Common::COMPRESS_TYPE>(0);

struct Loopback {
    boost::shared_ptr<RpcEngine> engine;
    boost::shared_ptr<RpcServer> server;
    boost::shared_ptr<RpcClient> client;

    // appStrands: commands run on per-connection application strands, as a server with an
    // engine set runs them; without, on the network thread that read them.
    explicit Loopback(bool appStrands = true)
    {
        engine = boost::make_shared<RpcEngine>();
        engine->init(1, 1);
        CmdTable table;
        table["echo"] = [](const BSONObj& p, std::int64_t, const boost::shared_ptr<NetConnection>&) { return p; };
        server = boost::make_shared<RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
        if (appStrands) server->setEngine(engine);
        server->start();
        client = boost::make_shared<RpcClient>(engine, "127.0.0.1", static_cast<unsigned>(server->listenPort(0)));
        client->start();
        auto end = Clock::now() + std::chrono::seconds(5);
        while (!client->isConnected() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Loopback()
    {
        client->stop();
        server->stop();
        engine->uninit();
    }
};

void percentiles(benchmark::State& state, std::vector<double>& us)
{
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_RpcSequentialCall(benchmark::State& state)
{
    Loopback lb(state.range(0) != 0);
    BSONObj params = BSON("i" << 1 << "s" << "order");
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        auto t0 = Clock::now();
        BSONObj r = lb.client->call("echo", params, kNone);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    percentiles(state, us);
}
BENCHMARK(BM_RpcSequentialCall)->ArgName("appStrands")->Arg(1)->Arg(0)->UseRealTime()->MinTime(2.0);

// Posts `window` requests per iteration back to back, then waits for all their callbacks.
void BM_RpcPipelinedPost(benchmark::State& state)
{
    Loopback lb(state.range(1) != 0);
    const int window = static_cast<int>(state.range(0));
    BSONObj params = BSON("i" << 1 << "s" << "order");
    std::vector<Clock::time_point> sent(static_cast<std::size_t>(window));
    std::vector<double> us;
    us.reserve(1 << 22);
    std::mutex m;
    std::condition_variable cv;
    int done = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(m);
            done = 0;
        }
        for (int i = 0; i < window; ++i) {
            sent[static_cast<std::size_t>(i)] = Clock::now();
            lb.client->post("echo", params,
                            [&, i](const BSONObj&, const BSONObj&, const bool&) {
                                double d = std::chrono::duration<double, std::micro>(
                                               Clock::now() - sent[static_cast<std::size_t>(i)])
                                               .count();
                                std::lock_guard<std::mutex> lock(m);
                                us.push_back(d);
                                if (++done == window) cv.notify_one();
                            },
                            kNone);
        }
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return done == window; });
    }
    state.SetItemsProcessed(state.iterations() * window);
    state.counters["calls_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * window), benchmark::Counter::kIsRate);
    percentiles(state, us);
}
BENCHMARK(BM_RpcPipelinedPost)->ArgNames({"window", "appStrands"})->Args({1000, 1})->Args({1000, 0})->UseRealTime()->MinTime(2.0);
} // namespace
