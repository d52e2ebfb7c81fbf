// Snapshot pushes decoded into quote records, beside a plain protobuf parse of the same frames,
// and snapshot pushes end to end from the loopback quote server to a subscriber.
#include <SarvikBLL/communication/CommunicationManager.h>
#include <SarvikBLL/communication/request_handler.h>

#include <QV/Testing/QuoteServer.h>

#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Sixteen distinct snapshot frames of different markets, so no single input is learnt.
std::vector<std::string> snapshotFrames()
{
    const char* markets[] = {"HKEX", "SESH", "SESZ", "NASDAQ"};
    std::vector<std::string> frames;
    for (int i = 0; i < 16; ++i) {
        protobufapi::PCBasiInfo m;
        m.mutable_marketinfo()->set_exchange(markets[i % 4]);
        m.mutable_marketinfo()->set_code("C" + std::to_string(1000 + i * 7));
        m.set_basidatatimestamp("2026121610" + std::to_string(1000 + i));
        m.set_basilastpx(std::to_string(10.0 + i * 1.37));
        m.set_basipreclosepx(std::to_string(10.5 + i));
        m.set_basiopenpx(std::to_string(10.2 + i));
        m.set_basihighpx(std::to_string(11.0 + i));
        m.set_basilowpx(std::to_string(9.5 + i));
        m.set_basitotalvolumetrade(std::to_string(3000000000LL + i * 12345));
        m.set_basitotalvaluetrade(std::to_string(1.5e10 + i));
        m.set_basinumtrades(std::to_string(12000 + i));
        m.set_basitimeinfo("Trading");
        m.set_basitimestatus("T");
        m.set_basiext("0");
        m.set_handicbuyprice(std::to_string(10.0 + i));
        m.set_handicsellprice(std::to_string(10.1 + i));
        m.set_handicbuyqty("12000");
        m.set_handicsellqty("9000");
        frames.push_back(QV::Testing::QuoteServer::frame(4, m.SerializeAsString()));
    }
    return frames;
}

void BM_SnapshotDecode(benchmark::State& state)
{
    const auto frames = snapshotFrames();
    NetApi::NetClient::request_handler handler;
    std::int64_t sink = 0;
    handler.sigSnapshotL2.connect([&](Market::QuoteDef::L2TickEx* t) { sink += t->volume; });
    handler.sigSnapshotL1.connect([&](Market::QuoteDef::L1TickEx* t) { sink += t->volume; });
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& f = frames[i++ & 15];
        handler.handle_request(f.data(), static_cast<int>(f.size()));
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotDecode);

// Baseline: only the two protobuf parses (envelope and snapshot) of the same frames.
void BM_SnapshotParseOnly(benchmark::State& state)
{
    const auto frames = snapshotFrames();
    protobufapi::ResMsgStock envelope;
    protobufapi::PCBasiInfo info;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& f = frames[i++ & 15];
        envelope.ParseFromArray(f.data() + 2, static_cast<int>(f.size()) - 2);
        info.ParseFromString(envelope.content());
        benchmark::DoNotOptimize(info.basilastpx().size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotParseOnly);

// Pushes from the loopback server through the link and the decoder to a subscriber; every
// push must arrive, in order.
void BM_SnapshotPushesEndToEnd(benchmark::State& state)
{
    QV::Testing::QuoteServer server;
    auto& manager = CommunicationManager::getInstance();
    manager.setSessionInfo({"bench", "test-key", "1", "1.0"});
    std::mutex m;
    std::condition_variable cv;
    int authState = 1;
    boost::signals2::scoped_connection c1 = manager.sigStationState.connect([&](int s) {
        std::lock_guard<std::mutex> lock(m);
        if (s == 0 || s == -2 || s == -1) authState = s;
        cv.notify_all();
    });
    manager.login(server.address());
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return authState <= 0; });
    }
    std::atomic<std::int64_t> received{0}, outOfOrder{0}, last{0};
    boost::signals2::scoped_connection c2 =
        manager.getClient()->getRequestHandler()->sigSnapshotL2.connect([&](Market::QuoteDef::L2TickEx* t) {
            if (t->numTrades != 0 && t->numTrades != last + 1) ++outOfOrder;
            if (t->numTrades != 0) last = t->numTrades;
            ++received;
        });
    Market::Quote::InstrumentKey key;
    key.exchange = Market::Quote::HKEX;
    key.setCode("00001", 5);
    manager.subSnapshot(key, StockRelateInfo(), false);
    server.waitFor([&] { return received.load() == 1; });
    received = 0;
    const int perSecond = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto start = server.pushesSent();
        server.setPushRate(perSecond);
        server.waitFor([&] { return server.pushesSent() - start >= perSecond; }, std::chrono::seconds(30));
        server.setPushRate(0);
        const auto target = server.pushesSent();
        server.waitFor([&] { return last.load() >= target; }, std::chrono::seconds(30));
    }
    state.SetItemsProcessed(received.load());
    state.counters["lost"] = static_cast<double>(server.pushesSent() - last.load());
    state.counters["out_of_order"] = static_cast<double>(outOfOrder.load());
    manager.logOut();
    manager.waitRetired();
}
BENCHMARK(BM_SnapshotPushesEndToEnd)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
