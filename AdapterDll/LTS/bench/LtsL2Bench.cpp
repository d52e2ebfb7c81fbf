// Level-2 records of the four kinds through the kit's stand-in, the adapter's pooled copy,
// its four strands and conversions, to counting slots that check each kind's order and that
// none is lost; once without and once with the raw tick files. The baseline is the stand-in's
// push loop alone, delivering the same records to a callback object that only counts them.
// Over 1,000 instruments and 100 indexes with changing values.
#include "AdapterLTSL2_Quote.h"

#include <QV/sdk/lts/L2StandIn.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
namespace kit = QV::sdk::ltsl2;

namespace {

constexpr int kCodes = 1000;
constexpr int kIndexes = 100;
constexpr int kPerKind = 2500; // records of each kind per iteration

template <std::size_t N>
void setText(char (&to)[N], const char* text)
{
    std::memset(to, 0, N);
    std::strncpy(to, text, N - 1);
}

std::string code(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06d", 600000 + i);
    return text;
}

std::string indexCode(int i)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06d", i);
    return text;
}

// The records of one iteration; `sequence` numbers each kind's records so the slots can
// check their order.
struct Batch {
    std::vector<_LTS_::CSecurityFtdcL2MarketDataField> ticks{kPerKind};
    std::vector<_LTS_::CSecurityFtdcL2IndexField> indexes{kPerKind};
    std::vector<_LTS_::CSecurityFtdcL2OrderField> orders{kPerKind};
    std::vector<_LTS_::CSecurityFtdcL2TradeField> trades{kPerKind};

    Batch()
    {
        for (int i = 0; i < kPerKind; ++i) {
            auto& t = ticks[i];
            std::memset(&t, 0, sizeof t);
            setText(t.TradingDay, "20261217");
            setText(t.TimeStamp, "10:00:00");
            setText(t.ExchangeID, "SSE");
            setText(t.InstrumentID, code(i % kCodes).c_str());
            t.LastPrice = 10 + (i % 97) * 0.01;
            for (int l = 0; l < 10; ++l) {
                t.BidPrice[l] = t.LastPrice - 0.01 * (l + 1);
                t.OfferPrice[l] = t.LastPrice + 0.01 * (l + 1);
                t.BidVolume[l] = 100 * (l + 1) + i;
                t.OfferVolume[l] = 200 * (l + 1) + i;
            }
            auto& x = indexes[i];
            std::memset(&x, 0, sizeof x);
            setText(x.TradingDay, "20261217");
            setText(x.TimeStamp, "10:00:00");
            setText(x.ExchangeID, "SZE");
            setText(x.InstrumentID, indexCode(i % kIndexes).c_str());
            x.LastIndex = 3000 + i % 113;
            auto& o = orders[i];
            std::memset(&o, 0, sizeof o);
            setText(o.OrderTime, "10:00:01");
            setText(o.ExchangeID, "SZE");
            setText(o.InstrumentID, code(i % kCodes).c_str());
            o.Price = 12 + (i % 89) * 0.01;
            o.Volume = 100 + i % 1000;
            setText(o.OrderKind, "2");
            setText(o.FunctionCode, "B");
            auto& d = trades[i];
            std::memset(&d, 0, sizeof d);
            setText(d.TradeTime, "10:00:02");
            setText(d.ExchangeID, "SSE");
            setText(d.InstrumentID, code(i % kCodes).c_str());
            d.BuyIndex = i;
            d.SellIndex = i + 1;
            d.Price = 10 + (i % 83) * 0.01;
            d.Volume = 100 + i % 700;
        }
    }

    void number(long long& sequence)
    {
        for (int i = 0; i < kPerKind; ++i) {
            ++sequence;
            ticks[i].TradeCount = static_cast<double>(sequence);
            indexes[i].TotalVolume = static_cast<double>(sequence);
            orders[i].OrderIndex = static_cast<int32_t>(sequence);
            trades[i].TradeIndex = static_cast<int32_t>(sequence);
        }
    }

    void push()
    {
        kit::standInPush(kit::Kind::MarketData, ticks.data(), kPerKind);
        kit::standInPush(kit::Kind::Index, indexes.data(), kPerKind);
        kit::standInPush(kit::Kind::Order, orders.data(), kPerKind);
        kit::standInPush(kit::Kind::Trade, trades.data(), kPerKind);
    }
};

// Counts each kind and notes any record that arrives out of its kind's order.
struct Slots {
    std::atomic<long long> count[4] = {};
    long long last[4] = {0, 0, 0, 0}; // one strand per kind: one writer each
    std::atomic<long long> disorder{0};

    void seen(int kind, long long sequence)
    {
        if (sequence <= last[kind]) disorder.fetch_add(1, std::memory_order_relaxed);
        last[kind] = sequence;
        count[kind].fetch_add(1, std::memory_order_release);
    }
    long long total() const
    {
        long long n = 0;
        for (const auto& c : count) n += c.load(std::memory_order_acquire);
        return n;
    }
};

// Polls without spinning: a spinning waiter takes a core from the threads it waits for.
bool waitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void adapterRun(benchmark::State& state, bool recording)
{
    kit::standInReset();
    const auto folder = std::filesystem::temp_directory_path() / ("lts-l2-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    AdapterParams params;
    params.m_adapterID = "bench";
    params.m_source = "LTSL2";
    params.m_quoteAddrs = "tcp://127.0.0.1:7001";
    params.setQuoteExchanges("SSE,SZSE");
    if (recording) params.m_recordFile = folder.string();
    Slots slots;
    long long sequence = 0;
    {
        AdapterLTSL2_Quote adapter(params);
        std::map<InstrumentKey, Instrument> instruments;
        for (int i = 0; i < kCodes; ++i) {
            Instrument ins{};
            ins.m_instrumentKey.m_exchangeID = Exchange::SSE;
            std::strncpy(ins.m_instrumentKey.m_instrumentID, code(i).c_str(), 31);
            ins.m_insType = 1;
            instruments[ins.m_instrumentKey] = ins;
        }
        for (int i = 0; i < kIndexes; ++i) {
            Instrument ins{};
            ins.m_instrumentKey.m_exchangeID = Exchange::SZSE;
            std::strncpy(ins.m_instrumentKey.m_instrumentID, indexCode(i).c_str(), 31);
            ins.m_insType = 4;
            instruments[ins.m_instrumentKey] = ins;
        }
        adapter.setInstruments(instruments);
        auto a = adapter.sigL2Tick.connect([&](const L2Tick* r) { slots.seen(0, r->m_tradeCount); });
        auto b = adapter.sigL2Index.connect([&](const L2Index* r) { slots.seen(1, r->m_volume); });
        auto c = adapter.sigL2Order.connect([&](const L2Order* r) { slots.seen(2, r->m_orderIndex); });
        auto d = adapter.sigL2Trade.connect([&](const L2Trade* r) { slots.seen(3, r->m_tradeIndex); });
        adapter.start();
        if (!waitUntil([&] { return kit::standInSubscriptions().size() == kCodes + kIndexes + 1; })) {
            state.SkipWithError("no login");
            return;
        }
        Batch batch;
        long long pushed = 0;
        for (auto _ : state) {
            batch.number(sequence);
            batch.push();
            pushed += 4LL * kPerKind;
            if (!waitUntil([&] { return slots.total() >= pushed; })) {
                state.SkipWithError("records lost");
                break;
            }
            if (recording) {
                // Every record's line (a tick has two) is written before the next batch.
                const uint64_t lines = static_cast<uint64_t>(pushed) + static_cast<uint64_t>(pushed) / 4;
                waitUntil([&] { return adapter.recorder().written() + adapter.recorder().lost() >= lines; });
            }
        }
        state.SetItemsProcessed(pushed);
        state.counters["lost"] = static_cast<double>(pushed - slots.total());
        state.counters["disorder"] = static_cast<double>(slots.disorder.load());
        if (recording) state.counters["lines"] = static_cast<double>(adapter.recorder().written());
        adapter.stop();
    }
    std::filesystem::remove_all(folder);
}

// A callback object that only counts what the stand-in delivers.
class CountingSpi : public _LTS_::CSecurityFtdcL2MDUserSpi {
public:
    std::atomic<long long> records{0};
    std::atomic<bool> loggedIn{false};
    void OnRspUserLogin(_LTS_::CSecurityFtdcUserLoginField*, _LTS_::CSecurityFtdcRspInfoField* info, int, bool) override
    {
        loggedIn = info && info->ErrorID == 0;
    }
    void OnRtnL2MarketData(_LTS_::CSecurityFtdcL2MarketDataField*) override { ++records; }
    void OnRtnL2Index(_LTS_::CSecurityFtdcL2IndexField*) override { ++records; }
    void OnRtnL2Order(_LTS_::CSecurityFtdcL2OrderField*) override { ++records; }
    void OnRtnL2Trade(_LTS_::CSecurityFtdcL2TradeField*) override { ++records; }
};

void BM_BaselineStandInPushLoop(benchmark::State& state)
{
    kit::standInReset();
    CountingSpi spi;
    auto* api = _LTS_::CSecurityFtdcL2MDUserApi::CreateFtdcL2MDUserApi(false);
    api->RegisterSpi(&spi);
    char front[] = "tcp://127.0.0.1:7001";
    api->RegisterFront(front);
    api->Init();
    _LTS_::CSecurityFtdcUserLoginField login{};
    api->ReqUserLogin(&login, 0);
    waitUntil([&] { return spi.loggedIn.load(); });
    char sse[] = "SSE", sze[] = "SZE";
    for (int i = 0; i < kCodes; ++i) {
        std::string c = code(i);
        char* codes[] = {&c[0]};
        api->SubscribeL2MarketData(codes, 1, sse);
    }
    for (int i = 0; i < kIndexes; ++i) {
        std::string c = indexCode(i);
        char* codes[] = {&c[0]};
        api->SubscribeL2Index(codes, 1, sze);
    }
    api->SubscribeL2OrderAndTrade();
    Batch batch;
    long long sequence = 0, pushed = 0;
    for (auto _ : state) {
        batch.number(sequence);
        batch.push();
        pushed += 4LL * kPerKind;
        kit::standInWaitDelivered(120000);
    }
    state.SetItemsProcessed(pushed);
    state.counters["lost"] = static_cast<double>(pushed - spi.records.load());
    api->RegisterSpi(nullptr);
    api->Release();
}

void BM_FourKindsToSlots(benchmark::State& state) { adapterRun(state, false); }
void BM_FourKindsToSlotsRecorded(benchmark::State& state) { adapterRun(state, true); }

} // namespace

BENCHMARK(BM_BaselineStandInPushLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourKindsToSlots)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FourKindsToSlotsRecorded)->Unit(benchmark::kMillisecond)->UseRealTime();
