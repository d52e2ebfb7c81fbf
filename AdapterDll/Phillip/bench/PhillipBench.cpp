// Full updates (every subscribed field) decoded into the tick, over distinct values; the
// baseline walks the same fields without applying them. Then the same updates through the
// kit's stand-in, on its thread, into a started adapter whose L2Tick slot counts them; that
// baseline is the stand-in's push loop alone, delivering the messages to a client whose
// events only count them.
#include "Impl.h"
#include "PhillipFields.h"

#include <QV/sdk/phillip/PMPStandIn.h>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;

namespace {

struct Field {
    std::string id, value;
};

std::vector<std::vector<Field>> updates(int n)
{
    static const int ids[] = {1,   2,   3,   5,   6,   400, 410, 7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,
                              18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  54,  55,  56,  57,
                              58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
                              76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,
                              94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                              112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129,
                              130, 131, 132, 133, 150, 151, 152, 153, 154, 160, 161, 162, 163, 164, 170, 171, 172, 173,
                              174, 180, 181, 182, 183, 184};
    std::vector<std::vector<Field>> out(n);
    for (int u = 0; u < n; ++u)
        for (int id : ids)
            out[u].push_back({"P" + std::to_string(id), std::to_string(100 + (u * 7 + id) % 900) + "." + std::to_string(u % 100)});
    return out;
}

void run(benchmark::State& state, bool apply)
{
    const auto data = updates(1000);
    L2Tick tick;
    std::memset(static_cast<void*>(&tick), 0, sizeof tick);
    PhillipFields::TradeScratch trade;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& update : data) {
            trade.seen = false;
            for (const auto& f : update) {
                if (apply)
                    PhillipFields::applyField(f.id.data(), f.id.size(), f.value.data(), f.value.size(), tick, trade);
                else
                    bytes += f.id.size() + f.value.size();
            }
            benchmark::DoNotOptimize(tick);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}

void BM_BaselineWalkOnly(benchmark::State& state)
{
    run(state, false);
}

void BM_FullUpdatesDecoded(benchmark::State& state)
{
    run(state, true);
}

constexpr int kCodes = 16;
constexpr int kUpdatesPerIteration = 1000;
constexpr int64_t kNow = 20260105093000123LL; // Beijing 2026-01-05 09:30:00.123

// One message of one full update per item, over the listed instruments, values all distinct.
using Message = std::shared_ptr<const std::vector<QV::sdk::phillip::Item>>;

// Built once: a push hands the stand-in the shared message, as a kit hands out its buffer.
std::vector<Message> messages()
{
    const auto data = updates(kUpdatesPerIteration);
    std::vector<Message> out;
    for (std::size_t u = 0; u < data.size(); ++u) {
        QV::sdk::phillip::Item item;
        item.topic = "\\RealTime\\PFeeder\\" + std::to_string(700 + u % kCodes);
        for (const auto& f : data[u]) item.fields.push_back({f.id, f.value});
        out.push_back(std::make_shared<const std::vector<QV::sdk::phillip::Item>>(1, std::move(item)));
    }
    return out;
}

class CountingEvents : public PMPCPP::PMPClientEvents {
public:
    std::atomic<long long> messages{0};
    void OnUserEvent(int, int, int64_t) override {}
    void OnOpen(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, const char*) override {}
    void OnOpenning(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, const char*) override {}
    void OnMessage(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, PMPCPP::PMPObjectPtrT<PMPCPP::PMPClientMessage>) override
    {
        ++messages;
    }
    void OnClose(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, PMPCPP::PMPErrorCodePtr) override {}
    void OnDBSResponse(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, PMPCPP::PMPObjectPtrT<PMPCPP::PMPDBSCommand>) override {}
};

// CPU time of the whole process (every thread: pusher, kit thread, adapter's writer), in µs.
double processCpuMicros()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void pushAll(benchmark::State& state, const std::vector<Message>& all, long long& pushed)
{
    for (const auto& message : all)
        if (!QV::sdk::phillip::standInPush(message)) {
            state.SkipWithError("no open client");
            return;
        }
    if (!QV::sdk::phillip::standInWaitDelivered(600000)) state.SkipWithError("not delivered");
    pushed += static_cast<long long>(all.size());
}

void BM_BaselineStandInPushLoop(benchmark::State& state)
{
    QV::sdk::phillip::standInReset();
    const auto all = messages();
    CountingEvents events;
    {
        auto client = PMPCPP::PMPDllCreateClient(&events, 1);
        client->Initialize();
        client->OpenParam()->ServerAddress("127.0.0.1:1");
        if (client->Open()) {
            state.SkipWithError("open failed");
            return;
        }
        long long pushed = 0;
        const double cpu0 = processCpuMicros();
        for (auto _ : state) pushAll(state, all, pushed);
        state.SetItemsProcessed(pushed);
        if (pushed > 0) state.counters["cpu_us_per_update"] = (processCpuMicros() - cpu0) / static_cast<double>(pushed);
        state.counters["lost"] = static_cast<double>(pushed - events.messages.load());
        client->Close();
        client->Terminate();
    }
}

void BM_FullUpdatesThroughStandIn(benchmark::State& state)
{
    QV::sdk::phillip::standInReset();
    const auto dir = std::filesystem::temp_directory_path() / ("phillip-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "20260105");
    {
        std::ofstream list(dir / "list.txt");
        for (int i = 0; i < kCodes; ++i) list << 700 + i << ",20260105,x\n";
    }
    // The raw text (about 1.5 kB an update) goes to /dev/null: the figure is the decoding's.
    std::filesystem::remove(dir / "20260105" / "20260105_RawData_PHILLIP.txt");
    std::filesystem::create_symlink("/dev/null", dir / "20260105" / "20260105_RawData_PHILLIP.txt");
    AdapterParams params;
    params.m_adapterID = "bench";
    params.m_quoteAddrs = "tcp://127.0.0.1:1";
    params.m_subSource = "PHILLIP";
    params.m_reserved = (dir / "list.txt").string();
    params.m_recordFile = dir.string() + "/";
    const auto all = messages();
    {
        Impl adapter(params);
        adapter.setClock([] { return kNow; });
        std::atomic<long long> ticks{0};
        auto link = adapter.sigL2Tick.connect([&](const L2Tick*) { ticks.fetch_add(1, std::memory_order_relaxed); });
        if (adapter.start() != 0 || !QV::sdk::phillip::standInWaitOpens(1, 30000) ||
            !QV::sdk::phillip::standInWaitDelivered(30000)) {
            state.SkipWithError("no connection");
            return;
        }
        long long pushed = 0;
        const double cpu0 = processCpuMicros();
        for (auto _ : state) pushAll(state, all, pushed);
        state.SetItemsProcessed(pushed);
        if (pushed > 0) state.counters["cpu_us_per_update"] = (processCpuMicros() - cpu0) / static_cast<double>(pushed);
        state.counters["lost"] = static_cast<double>(pushed - ticks.load());
        adapter.stop();
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_BaselineStandInPushLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullUpdatesThroughStandIn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BaselineWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullUpdatesDecoded)->Unit(benchmark::kMillisecond);
