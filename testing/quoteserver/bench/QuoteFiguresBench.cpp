// The quote server's I/O thread under the readers of the whole market: the figures of every
// instrument (the web's sorted lists and the index bar ask for them), read on a clock that
// moves a second or a minute between reads, or for the first time on a fresh server; and a
// round of one subscription of a list of instruments answered and one push of each.
// items_per_second: instruments read (or answered and pushed) per second of the I/O thread.

#include "RawQuoteClient.h"

#include <QV/Testing/QuoteServer.h>
#include <QV/Testing/ServerClock.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using QV::Testing::QuoteServer;
using QV::Testing::ServerClock;

// Wednesday 16 December 2026, 14:00 in Hong Kong and Shanghai (01:00 in New York).
constexpr std::int64_t kAfternoon = 1797400800000LL;

std::shared_ptr<ServerClock> stoppedClock()
{
    auto clock = std::make_shared<ServerClock>();
    for (auto m : {ServerClock::Market::Mainland, ServerClock::Market::HongKong, ServerClock::Market::US})
        clock->forcePhase(m, ServerClock::Phase::Continuous);
    clock->set(kAfternoon, false);
    return clock;
}

// Arg: milliseconds the clock moves between reads.
void FiguresOfTheWholeMarket(benchmark::State& state)
{
    QuoteServer server;
    auto clock = stoppedClock();
    server.setClock(clock);
    const std::size_t instruments = server.figures().size();
    for (auto _ : state) {
        clock->advance(state.range(0));
        const auto all = server.figures();
        benchmark::DoNotOptimize(all.size());
    }
    server.stop();
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(instruments));
    state.counters["instruments"] = static_cast<double>(instruments);
}

// The first read on a fresh server: every instrument's day is made where the clock stands.
void FirstFiguresOfTheWholeMarket(benchmark::State& state)
{
    std::size_t instruments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto server = std::make_unique<QuoteServer>();
        auto clock = stoppedClock();
        server->setClock(clock);
        server->figures({"HKEX:00700"});
        state.ResumeTiming();
        const auto all = server->figures();
        instruments = all.size();
        state.PauseTiming();
        server.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(instruments));
    state.counters["instruments"] = static_cast<double>(instruments);
}

// Arg: instruments in the list. One round: the list subscribed (again) and every answer in,
// then one snapshot push of each and every push in.
void SubscribeAndPushRound(benchmark::State& state)
{
    QuoteServer server;
    auto clock = stoppedClock();
    server.setClock(clock);
    std::vector<std::pair<std::string, std::string>> list;
    for (const auto& i : server.instruments()) {
        if (static_cast<std::int64_t>(list.size()) == state.range(0)) break;
        list.emplace_back(i.exchange, i.code);
    }
    const auto n = static_cast<std::int64_t>(list.size());
    RawQuoteClient client(server.port());
    client.startReading();
    for (auto _ : state) {
        clock->advance(1000);
        const std::int64_t before = client.received(4);
        client.subscribe(list, "4");
        if (!server.waitFor([&] { return client.received(4) >= before + n; }, std::chrono::seconds(30))) {
            state.SkipWithError("the answers did not come");
            break;
        }
        server.pushSnapshotsNow();
        if (!server.waitFor([&] { return client.received(4) >= before + 2 * n; }, std::chrono::seconds(30))) {
            state.SkipWithError("the pushes did not come");
            break;
        }
    }
    server.stop();
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(FiguresOfTheWholeMarket)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstFiguresOfTheWholeMarket)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SubscribeAndPushRound)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
