// Timed pushes of the loopback quote server: 1,000 a second to each of three reading clients
// for ten seconds; "rate_ratio" is the slowest client's achieved rate over the set one (the
// goal: within 5 %, i.e. 0.95 to 1.05). Arg 0: snapshots only; 1: the thousand spread over
// every kind a client holds (single kinds and lists).

#include "RawQuoteClient.h"

#include <QV/Testing/QuoteServer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using QV::Testing::QuoteServer;
using PushKind = QuoteServer::PushKind;

void QuotePushRate(benchmark::State& state)
{
    const bool everyKind = state.range(0) == 1;
    const int perSecond = 1000;
    const std::vector<std::pair<std::string, std::string>> some = {
        {"HKEX", "00001"}, {"SESH", "600000"}, {"NASDAQ", "AAPL"}, {"NYSE", "IBM"}, {"SESZ", "000001"}};
    double worst = 0;
    for (auto _ : state) {
        QuoteServer server;
        std::vector<std::unique_ptr<RawQuoteClient>> clients;
        for (int c = 0; c < 3; ++c) {
            clients.push_back(std::make_unique<RawQuoteClient>(server.port()));
            clients.back()->startReading();
            for (const char* kind : {"4", "5", "6", "7", "8"}) clients.back()->subscribe(some, kind);
            for (const char* list : {"1", "4", "5", "6"}) clients.back()->subscribe(some, "0", list);
        }
        server.waitFor([&] {
            for (const auto& c : clients)
                if (c->received(23) == 0) return false;
            return true;
        });
        std::vector<std::int64_t> before;
        for (const auto& c : clients) before.push_back(c->receivedAll());
        const auto from = std::chrono::steady_clock::now();
        if (everyKind) {
            for (int k = 0; k < QuoteServer::kPushKinds; ++k)
                server.setPushRate(static_cast<PushKind>(k), perSecond / QuoteServer::kPushKinds + (k == 0 ? perSecond % QuoteServer::kPushKinds : 0));
        } else {
            server.setPushRate(PushKind::Snapshot, perSecond);
        }
        std::this_thread::sleep_for(std::chrono::seconds(10));
        for (int k = 0; k < QuoteServer::kPushKinds; ++k) server.setPushRate(static_cast<PushKind>(k), 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        // Frames in flight arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        worst = 2.0;
        for (std::size_t c = 0; c < clients.size(); ++c) {
            // A watch-list push is one frame (23); every other push one frame too.
            const double got = static_cast<double>(clients[c]->receivedAll() - before[c]);
            worst = std::min(worst, got / (perSecond * seconds));
        }
        server.stop();
    }
    state.counters["rate_ratio"] = worst;
    state.counters["within_5pct"] = (worst >= 0.95 && worst <= 1.05) ? 1 : 0;
}

BENCHMARK(QuotePushRate)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
