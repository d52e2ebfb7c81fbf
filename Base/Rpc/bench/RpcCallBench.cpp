// RPC calls on one loopback connection to our own server: pipelined (many posts in flight)
// and sequential (one call at a time), with p50 and p99 round-trip latency.
//
// Baseline in the same run: a plain Asio round trip with the same thread arrangement (the
// caller hands a request of the same size to a client I/O thread and waits; a server I/O
// thread reads it and answers with as many bytes; the client I/O thread reads the answer
// and wakes the caller).
//
// Besides the latency, the sequential benchmarks count the process's CPU time and the times
// its threads went to sleep per call: each sleep is a wake-up on the round trip's path.
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcMessage.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Base/Rpc/RpcServer.h>

#include <benchmark/benchmark.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/resource.h>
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

// The whole process's CPU time and voluntary context switches over the timed loop.
class ProcessUsage {
public:
    ProcessUsage() { getrusage(RUSAGE_SELF, &m_start); }
    void report(benchmark::State& state) const
    {
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        const double calls = static_cast<double>(state.iterations());
        if (calls <= 0) return;
        auto us = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
        const double cpu = us(end.ru_utime) - us(m_start.ru_utime) + us(end.ru_stime) - us(m_start.ru_stime);
        state.counters["cpu_us_per_call"] = cpu / calls;
        state.counters["sleeps_per_call"] = static_cast<double>(end.ru_nvcsw - m_start.ru_nvcsw) / calls;
    }

private:
    rusage m_start{};
};

class PlainRoundTrip {
public:
    using tcp = boost::asio::ip::tcp;

    explicit PlainRoundTrip(std::size_t size)
        : m_clientWork(boost::asio::make_work_guard(m_clientIo))
        , m_serverWork(boost::asio::make_work_guard(m_serverIo))
        , m_client(m_clientIo)
        , m_server(m_serverIo)
        , m_request(size, 'q')
        , m_answer(size)
        , m_serverBuf(size)
    {
        tcp::acceptor acceptor(m_serverIo, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
        m_client.connect(acceptor.local_endpoint());
        acceptor.accept(m_server);
        m_client.set_option(tcp::no_delay(true));
        m_server.set_option(tcp::no_delay(true));
        serve();
        m_threads.emplace_back([this] { m_clientIo.run(); });
        m_threads.emplace_back([this] { m_serverIo.run(); });
    }
    ~PlainRoundTrip()
    {
        m_clientWork.reset();
        m_serverWork.reset();
        m_clientIo.stop();
        m_serverIo.stop();
        for (auto& t : m_threads) t.join();
    }

    void call()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done = false;
        boost::asio::post(m_clientIo, [this] {
            boost::asio::async_write(m_client, boost::asio::buffer(m_request), [this](const boost::system::error_code& ec,
                                                                                      std::size_t) {
                if (ec) return;
                boost::asio::async_read(m_client, boost::asio::buffer(m_answer),
                                        [this](const boost::system::error_code&, std::size_t) {
                                            std::lock_guard<std::mutex> lock(m_mutex);
                                            m_done = true;
                                            m_cv.notify_one();
                                        });
            });
        });
        m_cv.wait(lock, [&] { return m_done; });
    }

private:
    void serve()
    {
        boost::asio::async_read(m_server, boost::asio::buffer(m_serverBuf), [this](const boost::system::error_code& ec,
                                                                                   std::size_t) {
            if (ec) return;
            boost::asio::async_write(m_server, boost::asio::buffer(m_serverBuf),
                                     [this](const boost::system::error_code& ec2, std::size_t) {
                                         if (!ec2) serve();
                                     });
        });
    }

    boost::asio::io_context m_clientIo;
    boost::asio::io_context m_serverIo;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_clientWork;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_serverWork;
    tcp::socket m_client;
    tcp::socket m_server;
    std::vector<char> m_request;
    std::vector<char> m_answer;
    std::vector<char> m_serverBuf;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::vector<std::thread> m_threads;
};

// Same bytes each way as an echo call of the RPC benchmark: frame plus request document.
void BM_PlainAsioRoundTrip(benchmark::State& state)
{
    const BSONObj params = BSON("i" << 1 << "s" << "order");
    const std::size_t size = NetPackageHeader::kSize + RpcMessage::encodeRequest("echo", params).objsize();
    PlainRoundTrip plain(size);
    std::vector<double> us;
    us.reserve(1 << 20);
    ProcessUsage usage;
    for (auto _ : state) {
        auto t0 = Clock::now();
        plain.call();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    usage.report(state);
    state.SetItemsProcessed(state.iterations());
    percentiles(state, us);
}
BENCHMARK(BM_PlainAsioRoundTrip)->UseRealTime()->MinTime(2.0);

void BM_RpcSequentialCall(benchmark::State& state)
{
    Loopback lb(state.range(0) != 0);
    BSONObj params = BSON("i" << 1 << "s" << "order");
    std::vector<double> us;
    us.reserve(1 << 20);
    ProcessUsage usage;
    for (auto _ : state) {
        auto t0 = Clock::now();
        BSONObj r = lb.client->call("echo", params, kNone);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(r);
    }
    usage.report(state);
    state.SetItemsProcessed(state.iterations());
    state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    percentiles(state, us);
}
BENCHMARK(BM_RpcSequentialCall)->ArgName("appStrands")->Arg(1)->Arg(0)->UseRealTime()->MinTime(2.0);

// The two round trips above taken in turn within one loop, so both see the same load on a
// shared machine: p50 of each and their ratio.
void BM_RpcCallVersusPlainInTurn(benchmark::State& state)
{
    Loopback lb(state.range(0) != 0);
    const BSONObj params = BSON("i" << 1 << "s" << "order");
    PlainRoundTrip plain(NetPackageHeader::kSize + RpcMessage::encodeRequest("echo", params).objsize());
    std::vector<double> rpcUs;
    std::vector<double> plainUs;
    rpcUs.reserve(1 << 20);
    plainUs.reserve(1 << 20);
    bool plainFirst = true;
    auto timePlain = [&] {
        auto t0 = Clock::now();
        plain.call();
        plainUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    };
    auto timeRpc = [&] {
        auto t0 = Clock::now();
        BSONObj r = lb.client->call("echo", params, kNone);
        rpcUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(r);
    };
    // The order alternates: neither always runs right after the other's threads went idle.
    for (auto _ : state) {
        if (plainFirst) {
            timePlain();
            timeRpc();
        } else {
            timeRpc();
            timePlain();
        }
        plainFirst = !plainFirst;
    }
    if (rpcUs.empty()) return;
    std::sort(rpcUs.begin(), rpcUs.end());
    std::sort(plainUs.begin(), plainUs.end());
    const double rpc50 = rpcUs[rpcUs.size() / 2];
    const double plain50 = plainUs[plainUs.size() / 2];
    state.counters["rpc_p50_us"] = rpc50;
    state.counters["plain_p50_us"] = plain50;
    state.counters["p50_ratio"] = plain50 > 0 ? rpc50 / plain50 : 0.0;
}
BENCHMARK(BM_RpcCallVersusPlainInTurn)->ArgName("appStrands")->Arg(1)->Arg(0)->UseRealTime()->MinTime(2.0);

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
