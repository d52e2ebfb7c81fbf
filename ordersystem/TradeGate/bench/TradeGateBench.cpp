// Package codec throughput with QuickLZ and pipelined order round trips against the loopback
// order-management server.
//
// Baseline of the round trip in the same run: a plain blocking ping-pong over loopback TCP
// (the caller writes an order's compressed package and blocks until a thread of the peer,
// blocked in its read, answers with an order report's; no framework, no decoding). The round
// trip is taken twice: with the benchmark's thread waiting for each report, and with the next
// order sent from the report's callback. Each reports its median and 90th percentile trip
// beside the mean.
#include "TradeGateImpl.h"

#include <omsserver/OmsServer.h>
#include <ordersystem/Comm/Protocol.h>

#include <QV/Base/Common/Compressor.h>

#include <benchmark/benchmark.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <log4cxx/logger.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include <semaphore.h>

namespace {

using QV::Base::Common::COMPRESS_QUICKLZ;
using QV::Base::Common::Compressor;

QV::OrderInsertField sampleInsert()
{
    QV::OrderInsertField o;
    std::memset(&o, 0, sizeof o);
    std::strcpy(o.Acct, "8801234567");
    std::strcpy(o.Code, "00700");
    o.Exch = QV::EXCHANGE_HKEX;
    o.Side = QV::DIRECTION_BUY;
    o.Volume = 300;
    o.Price = 350.2;
    o.OrdType = QV::ORDER_TYPE_LIMIT;
    o.TIF = QV::TIF_DAY;
    std::strcpy(o.TerminalInfo, "PC;IIP=127.0.0.1;IPORT=50000;LIP=192.168.1.20;MAC=0A1B2C3D4E5F;HD=WD-1234;PI=C^NTFS^99G");
    return o;
}

QV::OrderField sampleReport()
{
    QV::OrderField o;
    std::memset(&o, 0, sizeof o);
    std::strcpy(o.Acct, "8801234567");
    std::strcpy(o.Code, "00700");
    std::strcpy(o.User, "alice");
    std::strcpy(o.OrdID, "O1234567");
    std::strcpy(o.UserClOrdID, "C-20240101-000001");
    std::strcpy(o.OrdStatusInfo, "partially filled");
    o.Exch = QV::EXCHANGE_HKEX;
    o.Status = QV::ORDER_STATUS_PARTIALLY_FILLED;
    o.ExecType = QV::EXEC_TRADE;
    o.Volume = 300;
    o.Vol = 300;
    o.TradeVolume = 100;
    o.TrdVol = 100;
    o.Price = 350.2;
    return o;
}

// One package per iteration: build, compress (QuickLZ), decompress, decode, take the record,
// with the encoder and the decoded package kept as the sender and the dispatcher keep them.
template <class R>
void encodeDecode(benchmark::State& state, int32_t msgId, const R& record)
{
    Compressor compressor;
    std::vector<unsigned char> wire(sizeof(R) + 64 + Compressor::kCompressReserve);
    std::vector<unsigned char> plain;
    QV::Encoder enc(0, 0);
    proto::Package pkg;
    int32_t requestId = 0;
    for (auto _ : state) {
        enc.restart(msgId, ++requestId);
        enc.add(record);
        const int n = compressor.compress(COMPRESS_QUICKLZ, enc.data(), static_cast<int>(enc.size()), wire.data());
        const int m = compressor.decompress(COMPRESS_QUICKLZ, wire.data(), n, plain);
        proto::decodePackage(plain.data(), static_cast<uint32_t>(m), pkg);
        proto::RawRecords holder;
        const R* back = proto::findRawStructData<R>(pkg.items, R::StructId, holder);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EncodeDecodeOrderInsert(benchmark::State& state)
{
    encodeDecode(state, QV::MSG_REQ_ORDER_INSERT, sampleInsert());
}
BENCHMARK(BM_EncodeDecodeOrderInsert);

void BM_EncodeDecodeOrderReport(benchmark::State& state)
{
    encodeDecode(state, QV::MSG_RTN_ORDER, sampleReport());
}
BENCHMARK(BM_EncodeDecodeOrderReport);

// Bytes of one package of the record as it travels: 10-byte frame and QuickLZ body.
template <class R>
std::size_t wireSize(int32_t msgId, const R& record)
{
    Compressor compressor;
    auto enc = QV::Encoder::create(msgId, 1);
    enc->add(record);
    std::vector<unsigned char> wire(enc->size() + Compressor::kCompressReserve);
    return 10 + static_cast<std::size_t>(
                    compressor.compress(COMPRESS_QUICKLZ, enc->data(), static_cast<int>(enc->size()), wire.data()));
}

// Round-trip times of one run, for the median and the tail beside the mean: on a shared machine
// a few scheduling delays of milliseconds move the mean far more than the typical trip.
class Latencies {
public:
    using Clock = std::chrono::steady_clock;

    Latencies() { m_ns.reserve(1 << 20); }
    void add(Clock::duration d)
    {
        if (m_ns.size() < m_ns.capacity()) m_ns.push_back(std::chrono::duration<double, std::nano>(d).count());
    }
    void report(benchmark::State& state)
    {
        if (m_ns.empty()) return;
        state.counters["p50_us"] = at(0.5) / 1000.0;
        state.counters["p90_us"] = at(0.9) / 1000.0;
    }

private:
    double at(double q)
    {
        auto nth = m_ns.begin() + static_cast<std::ptrdiff_t>(q * double(m_ns.size() - 1));
        std::nth_element(m_ns.begin(), nth, m_ns.end());
        return *nth;
    }
    std::vector<double> m_ns;
};

void BM_PlainBlockingPingPong(benchmark::State& state)
{
    using tcp = boost::asio::ip::tcp;
    const std::size_t orderBytes = wireSize(QV::MSG_REQ_ORDER_INSERT, sampleInsert());
    const std::size_t reportBytes = wireSize(QV::MSG_RTN_ORDER, sampleReport());
    boost::asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    tcp::socket client(io), peer(io);
    client.connect(acceptor.local_endpoint());
    acceptor.accept(peer);
    client.set_option(tcp::no_delay(true));
    peer.set_option(tcp::no_delay(true));
    std::thread answering([&] {
        std::vector<unsigned char> in(orderBytes), out(reportBytes, 'r');
        boost::system::error_code ec;
        for (;;) {
            boost::asio::read(peer, boost::asio::buffer(in), ec);
            if (ec) return;
            boost::asio::write(peer, boost::asio::buffer(out), ec);
            if (ec) return;
        }
    });
    std::vector<unsigned char> order(orderBytes, 'o'), report(reportBytes);
    Latencies latencies;
    for (auto _ : state) {
        const auto t0 = Latencies::Clock::now();
        boost::asio::write(client, boost::asio::buffer(order));
        boost::asio::read(client, boost::asio::buffer(report));
        latencies.add(Latencies::Clock::now() - t0);
    }
    state.SetItemsProcessed(state.iterations());
    latencies.report(state);
    boost::system::error_code ec;
    client.shutdown(tcp::socket::shutdown_both, ec);
    client.close(ec);
    answering.join();
}
BENCHMARK(BM_PlainBlockingPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond);

class CountingSpi : public QV::TradeSpi {
public:
    std::atomic<int64_t> accepted{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> loggedIn{false};
    // When set, called on the dispatch thread with each accepted report's count.
    std::function<void(int64_t)> onAccepted;

    void onConnected() override { connected = true; }
    void onRspUserLogin(int, bool, QV::RspUserLoginField*, QV::RspInfoField* s) override
    {
        loggedIn = !s || s->ErrorID == 0;
    }
    void onRtnOrder(QV::OrderField* o) override
    {
        if (!o || o->Status != QV::ORDER_STATUS_NEW) return;
        const int64_t n = accepted.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (onAccepted) onAccepted(n);
        // Only the report the waiter waits for wakes it.
        if (n >= wakeAt.load(std::memory_order_seq_cst)) sem_post(&wake);
    }
    // Blocks (without spinning, which would steal a core from the client's threads) until
    // fewer than `limit` orders are outstanding. A semaphore, not a condition variable: the
    // waiter takes one system call to sleep and the dispatch thread one to wake it, as a
    // blocking read would, without a mutex that both take.
    void waitBelow(int64_t sent, int64_t limit)
    {
        wakeAt.store(sent - limit + 1, std::memory_order_seq_cst);
        while (sent - accepted.load(std::memory_order_seq_cst) >= limit) sem_wait(&wake);
        wakeAt.store(std::numeric_limits<int64_t>::max(), std::memory_order_seq_cst);
    }

    CountingSpi() { sem_init(&wake, 0, 0); }
    ~CountingSpi() override { sem_destroy(&wake); }

    std::atomic<int64_t> wakeAt{std::numeric_limits<int64_t>::max()};
    sem_t wake;
};

bool waitFor(const std::atomic<bool>& flag)
{
    for (int i = 0; i < 5000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

// A client logged in to the loopback server, INFO lines off; `spin`: how long the network and
// dispatch threads watch for more work before they sleep (microseconds; 100 is the default).
class BenchSession {
public:
    explicit BenchSession(int64_t spin)
    {
        // The hosting process decides about logging; a production set-up keeps INFO lines off
        // the hot path, so the figure is taken without them.
        log4cxx::Logger::getRootLogger()->setLevel(log4cxx::Level::getWarn());
        server.setRecording(false);
        server.addUser("bench", "bench-pw");
        api = static_cast<QV::TradeGateImpl*>(QV::TradeGate::createApi());
        QV::TradeGateTimings timings;
        timings.dispatchSpin = std::chrono::microseconds(spin);
        timings.networkSpin = std::chrono::microseconds(spin);
        api->setTimings(timings);
        QV::TradeGateParam param;
        param.spi = &spi;
        api->init(param);
        api->initAddress("127.0.0.1", server.port());
        api->start();
        QV::ReqUserLoginField login{};
        std::strcpy(login.User, "bench");
        std::strcpy(login.Password, "bench-pw");
        ready = waitFor(spi.connected) && api->reqUserLogin(1, &login) == 0 && waitFor(spi.loggedIn);
    }
    ~BenchSession() { api->stop(); }

    QV::Testing::OmsServer server;
    CountingSpi spi;
    QV::TradeGateImpl* api = nullptr;
    bool ready = false;
};

// Orders sent back to back with at most `window` outstanding; one round trip is an order
// sent and its accepted order report received (onRtnOrder called), which the benchmark's
// thread learns from the dispatch thread.
void BM_OrderRoundTrip(benchmark::State& state)
{
    const int64_t window = state.range(0);
    BenchSession session(state.range(1));
    if (!session.ready) {
        state.SkipWithError("no connection to the loopback server");
        return;
    }
    CountingSpi& spi = session.spi;
    QV::OrderInsertField order = sampleInsert();
    int64_t sent = 0;
    int requestId = 10;
    Latencies latencies; // one order in flight only
    Latencies::Clock::time_point t0;
    for (auto _ : state) {
        spi.waitBelow(sent, window);
        if (window == 1 && sent) latencies.add(Latencies::Clock::now() - t0);
        t0 = Latencies::Clock::now();
        if (session.api->reqOrderInsert(++requestId, &order) != 0) {
            state.SkipWithError("send refused");
            break;
        }
        ++sent;
    }
    spi.waitBelow(sent, 1);
    state.SetItemsProcessed(sent);
    latencies.report(state);
}
BENCHMARK(BM_OrderRoundTrip)
    ->ArgNames({"window", "spin_us"})
    ->Args({1, 100})
    ->Args({1, 0})
    ->Args({256, 100})
    ->Args({4096, 100})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One order in flight, the next sent from onRtnOrder of the last one's accepted report, the way
// a client that reacts to its reports keeps an order going: the round trip without the wake-up
// of the benchmark's thread, which only starts a chain of orders and waits for its end.
void BM_OrderRoundTripFromCallback(benchmark::State& state)
{
    constexpr int64_t kChain = 1000;
    BenchSession session(state.range(0));
    if (!session.ready) {
        state.SkipWithError("no connection to the loopback server");
        return;
    }
    CountingSpi& spi = session.spi;
    QV::TradeGateImpl* const api = session.api;
    QV::OrderInsertField order = sampleInsert();
    std::atomic<int64_t> chainEnd{0};
    std::atomic<bool> refused{false};
    // The dispatch thread's once the chain runs.
    int requestId = 10;
    Latencies latencies;
    Latencies::Clock::time_point t0;
    spi.onAccepted = [&](int64_t n) {
        const auto now = Latencies::Clock::now();
        latencies.add(now - t0);
        if (n >= chainEnd.load(std::memory_order_acquire)) return;
        t0 = now;
        if (api->reqOrderInsert(++requestId, &order) != 0) refused = true;
    };
    int64_t sent = 0;
    while (state.KeepRunningBatch(kChain)) {
        const int first = ++requestId;
        t0 = Latencies::Clock::now();
        chainEnd.store(sent + kChain, std::memory_order_release);
        if (api->reqOrderInsert(first, &order) != 0) {
            state.SkipWithError("send refused");
            break;
        }
        sent += kChain;
        spi.waitBelow(sent, 1);
        if (refused) {
            state.SkipWithError("send refused");
            break;
        }
    }
    state.SetItemsProcessed(sent);
    latencies.report(state);
}
BENCHMARK(BM_OrderRoundTripFromCallback)
    ->ArgName("spin_us")
    ->Arg(100)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
