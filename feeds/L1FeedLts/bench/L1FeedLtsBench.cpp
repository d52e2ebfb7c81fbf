// End to end through one hub connection to the receiver: level-1 ticks per second, checked
// for loss and order (every tick carries its sequence number as its traded volume). A plain
// socket writer sends the hub's packages (the instrument list, then ticks of one kind, 100 to
// a package) prepared before the clock starts, to three readers of the same stream:
//   BM_PlainReader            a plain C++ socket reader that cuts the packages and counts ticks
//   BM_BareTransportBaseline  the framework's client counting records (the transport's share)
//   BM_HubToReceiver/<kind>   the kit API: conversion, depth caches, OnRtnDepthMarketData
// BM_ConvertOnly/<kind> runs the API's own share (conversion, depth caches, callback) on the
// same packages in one thread without a socket: ticks per CPU second of the client itself.
// The kit API's runs take the ticks' moves as their second argument (L1Hub::Moves): 0 every
// price moves and the book's volumes stay, 1 as a live feed moves (volumes and the top of
// the book; the last price every other tick of an instrument), 2 every column on every tick.
// The socket runs also print "cpu ns/tick": the CPU time of every thread but the sending
// one over the timed rounds, per tick (the receiver's cost, steadier than wall time on a
// loaded machine).
#include "CSecurityFtdcMdApi_Imp.h"
#include "HubProtocol.h"

#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/TcpClient.h>
#include <QV/Testing/L1Hub.h>
#include <QV/Testing/RawStream.h>

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <ctime>
#include <vector>

using QV::Testing::L1Hub;
using QV::Testing::RawStreamServer;

namespace {

constexpr int kTicksPerRound = 50000;
constexpr int kPerPackage = 100;
constexpr int kRounds = 5;

struct CountingReceiver : CSecurityFtdcMdSpi {
    std::atomic<std::int64_t> received{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> broken{false};
    double expected = 1;
    // The next tick starts the numbering afresh (the same packages converted again).
    bool restart = false;
    void OnFrontConnected() override { connected = true; }
    void OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* d) override
    {
        if (d->Volume != expected && !restart) broken = true;
        restart = false;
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
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<QV::Base::Rpc::NetConnection>) override
    {
        std::int32_t kind = 0;
        if (len >= 4) std::memcpy(&kind, body, 4);
        if (kind == L1Hub::Show2003 && len > 24 + recordSize)
            records.fetch_add(static_cast<std::int64_t>((len - 24) / recordSize) - 1, std::memory_order_release);
    }
};

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the process less the calling thread's.
double otherThreadsCpu()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Short naps leave the cores to the reader on a busy machine.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

std::string framed(const std::string& package)
{
    std::string out;
    QV::Testing::appendPackage(out, package.data(), package.size());
    return out;
}

std::string instrumentList(const L1Hub& hub)
{
    std::string records;
    for (const auto& ins : hub.instruments()) records += L1Hub::instrumentRecord(ins);
    return framed(L1Hub::package(L1Hub::InstrumentList, records));
}

// Every round of the run, numbered in order, built before the clock starts; the first
// round warms the caches and the connection.
std::vector<std::string> prepare(L1Hub& hub, int kind, L1Hub::Moves moves = L1Hub::Moves::Prices)
{
    hub.setMoves(moves);
    std::vector<std::string> rounds;
    for (int r = 0; r < kRounds + 1; ++r) {
        std::string bytes;
        for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) {
            const std::string package = hub.ticksPackage(kind, kPerPackage);
            QV::Testing::appendPackage(bytes, package.data(), package.size());
        }
        rounds.push_back(std::move(bytes));
    }
    return rounds;
}

// Sends the warm-up round, then one round per iteration, each time waiting for `count` to
// reach what was sent.
void run(benchmark::State& state, RawStreamServer& server, const std::vector<std::string>& rounds,
         const std::atomic<std::int64_t>& count)
{
    std::int64_t target = kTicksPerRound;
    if (!server.send(rounds[0]) || !waitFor([&] { return count.load(std::memory_order_acquire) >= target; })) {
        state.SkipWithError("warm-up lost");
        return;
    }
    const std::int64_t warm = target;
    const double cpuBefore = otherThreadsCpu();
    std::size_t next = 1;
    for (auto _ : state) {
        target += kTicksPerRound;
        if (!server.send(rounds[next++]) || !waitFor([&] { return count.load(std::memory_order_acquire) >= target; })) {
            state.SkipWithError("ticks lost");
            break;
        }
    }
    const double cpu = otherThreadsCpu() - cpuBefore;
    const double timed = static_cast<double>(count.load() - warm);
    state.SetItemsProcessed(static_cast<std::int64_t>(timed));
    state.counters["ticks/s"] = benchmark::Counter(timed, benchmark::Counter::kIsRate);
    if (timed > 0) state.counters["cpu ns/tick"] = cpu * 1e9 / timed;
}

void BM_HubToReceiver(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const auto moves = static_cast<L1Hub::Moves>(state.range(1));
    L1Hub hub;
    RawStreamServer server;
    CountingReceiver rx;
    auto* api = static_cast<CSecurityFtdcMdApi_Imp*>(CSecurityFtdcMdApi::CreateFtdcMdApi(""));
    std::string front = server.address();
    api->RegisterFront(&front[0]);
    api->RegisterSpi(&rx);
    api->Init();
    const auto rounds = prepare(hub, kind, moves);
    if (!server.accept() || !server.send(instrumentList(hub)) || !waitFor([&] { return rx.connected.load(); })) {
        state.SkipWithError("no connection");
    } else {
        run(state, server, rounds, rx.received);
        if (rx.broken) state.SkipWithError("ticks out of order");
    }
    server.closeClient();
    api->Release();
}

void BM_PlainReader(benchmark::State& state)
{
    L1Hub hub;
    RawStreamServer server;
    std::atomic<std::int64_t> ticks{0};
    QV::Testing::PlainPackageReader reader(server.port(), [&](const char* body, std::size_t length) {
        std::int32_t kind = 0;
        if (length >= 4) std::memcpy(&kind, body, 4);
        if (kind == L1Hub::Show2003 && length > 24 + 265)
            ticks.fetch_add(static_cast<std::int64_t>((length - 24) / 265) - 1, std::memory_order_release);
    });
    const auto rounds = prepare(hub, L1Hub::Show2003);
    if (!server.accept()) {
        state.SkipWithError("no connection");
        return;
    }
    run(state, server, rounds, ticks);
    server.closeClient();
}

void BM_BareTransportBaseline(benchmark::State& state)
{
    L1Hub hub;
    RawStreamServer server;
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    engine->init(2, 0);
    auto client = boost::make_shared<BareClient>(engine->netIO(), "127.0.0.1", server.port());
    client->start();
    const auto rounds = prepare(hub, L1Hub::Show2003);
    if (!server.accept()) {
        state.SkipWithError("no connection");
    } else {
        run(state, server, rounds, client->records);
    }
    client->stop();
    server.closeClient();
    engine->uninit();
}

void BM_ConvertOnly(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    L1Hub hub;
    hub.setMoves(static_cast<L1Hub::Moves>(state.range(1)));
    CountingReceiver rx;
    auto* api = static_cast<CSecurityFtdcMdApi_Imp*>(CSecurityFtdcMdApi::CreateFtdcMdApi(""));
    api->RegisterSpi(&rx);
    QV::Feeds::L1::HubOwner& owner = *api;
    QV::Feeds::L1::RawRecordConverter converter(QV::Feeds::L1::RawRecordConverter::Flavour::Lts);
    // The rounds are taken in turn, as often as the run needs them.
    std::vector<std::string> packages;
    for (int i = 0; i < (kRounds + 1) * kTicksPerRound / kPerPackage; ++i) packages.push_back(hub.ticksPackage(kind, kPerPackage));
    std::size_t next = 0;
    auto round = [&] {
        if (next == packages.size()) {
            next = 0;
            rx.restart = true;
        }
        for (int i = 0; i < kTicksPerRound / kPerPackage; ++i) {
            const std::string& p = packages[next++];
            QV::Feeds::L1::HubPackage package;
            if (QV::Feeds::L1::parseHubPackage(p.data(), p.size(), package)) owner.hubQuotes(package, converter);
        }
    };
    round();
    const std::int64_t warm = rx.received.load();
    for (auto _ : state) round();
    if (rx.broken) state.SkipWithError("ticks out of order");
    const double timed = static_cast<double>(rx.received.load() - warm);
    state.SetItemsProcessed(static_cast<std::int64_t>(timed));
    state.counters["ticks/s"] = benchmark::Counter(timed, benchmark::Counter::kIsRate);
    api->Release();
}

} // namespace

BENCHMARK(BM_PlainReader)->Iterations(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransportBaseline)->Iterations(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);
static void kindsAndMoves(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "moves"});
    for (int moves = 0; moves < 3; ++moves)
        for (int kind : {L1Hub::Show2003, L1Hub::Sjshq, L1Hub::Mktdt00, L1Hub::SzBinary}) b->Args({kind, moves});
}

BENCHMARK(BM_HubToReceiver)->Apply(kindsAndMoves)->Iterations(kRounds)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertOnly)->Apply(kindsAndMoves)->Unit(benchmark::kMillisecond);
