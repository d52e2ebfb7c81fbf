// Orders accepted and filled per second by the simulated exchange through the adapter
// interface (factory, plug-in, request strand, signals), with SQLite on a file in the current
// folder. Baseline: the same orders straight into the simulator, without the interface.
#include <VESim/DbImpl.h>
#include <VESim/SimExchange.h>
#include <VESim/SqlTable.h>

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using namespace QV::AdapterDll::VESim;

namespace {

constexpr int kBatch = 1000;
constexpr int kInstruments = 64; // distinct instruments, so no one path is learned

// A fresh folder under the current one with the database, its tables and a rich account.
struct Folder {
    std::string path;
    std::string previous;
    Folder()
    {
        char cwd[4096];
        previous = ::getcwd(cwd, sizeof(cwd));
        char pattern[] = "qv_ve_bench_XXXXXX";
        path = previous + "/" + ::mkdtemp(pattern);
        ::chdir(path.c_str());
        ::mkdir("config", 0755);
        DbImpl db(DbImpl::Layout::VE);
        db.open("sqlite://file:///" + path + "/config/AdapterVE.db");
        db.createTables();
        AccountRow row{"bench", "B1", AccountInfo{}};
        row.info.m_available = row.info.m_balance = 1e15;
        db.replaceAccountInfo(row);
    }
    ~Folder()
    {
        ::chdir(previous.c_str());
        std::system(("rm -rf " + path).c_str());
    }
};

std::vector<OrderInsert> orders()
{
    std::vector<OrderInsert> all(kInstruments);
    for (int i = 0; i < kInstruments; ++i) {
        OrderInsert& o = all[i];
        o = OrderInsert{};
        // Shanghai codes on SSE, Shenzhen codes on SZSE.
        o.m_instrumentKey.m_exchangeID = i % 2 ? Exchange::SSE : Exchange::SZSE;
        char code[16];
        std::snprintf(code, sizeof(code), "%06d", (i % 2 ? 600000 : 0) + i);
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = Direction::Buy;
        o.m_volume = 100 * (1 + i % 5);
        o.m_price = 10.0 + i * 0.01;
        o.m_orderType = OrderType::Limit;
        o.m_hedgeFlag = HedgeFlag::Speculation;
    }
    return all;
}

void BM_OrdersThroughAdapter(benchmark::State& state)
{
    Folder folder;
    QV::Base::Common::XmlConfig config;
    config.loadText("<configure><adapters><item key=\"trade\" value=\"b\"/><item key=\"pluginDir\" value=\"" +
                    std::string(QV_VE_PLUGIN_DIR) +
                    "\"/><b><item key=\"dll\" value=\"QV_Adapter_VE.dll\"/><item key=\"type\" value=\"Stock\"/>"
                    "<item key=\"userID\" value=\"bench\"/><item key=\"investorID\" value=\"B1\"/>"
                    "<item key=\"userProductInfo\" value=\"6:*\"/></b></adapters></configure>");
    AdapterFactory factory(config);
    auto adapter = factory.createTradeAdapter("b");
    if (!adapter) {
        state.SkipWithError("the plug-in could not be created");
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    long filled = 0;
    long refused = 0;
    adapter->sigTradeRtn.connect([&](const TradeRtn*) {
        std::lock_guard<std::mutex> lock(mutex);
        ++filled;
        done.notify_one();
    });
    adapter->sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) {
        std::lock_guard<std::mutex> lock(mutex);
        ++refused;
        done.notify_one();
    });
    adapter->start();
    const std::vector<OrderInsert> all = orders();
    long sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) adapter->reqOrderInsert(&all[(sent + i) % kInstruments], i);
        sent += kBatch;
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return filled + refused >= sent; });
    }
    if (refused) state.SkipWithError("orders were refused");
    state.SetItemsProcessed(filled);
    adapter->stop();
}
BENCHMARK(BM_OrdersThroughAdapter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OrdersStraightIntoSimulator(benchmark::State& state)
{
    Folder folder;
    DbImpl db(DbImpl::Layout::VE);
    db.open("sqlite://file:///" + folder.path + "/config/AdapterVE.db");
    SimSettings settings;
    settings.adapterName = "b";
    settings.userID = "bench";
    settings.investorID = "B1";
    SimExchange sim(settings, db);
    sim.restore();
    const std::vector<OrderInsert> all = orders();
    long sent = 0, filled = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) filled += sim.placeOrder(all[(sent + i) % kInstruments], 6).traded;
        sent += kBatch;
    }
    state.SetItemsProcessed(filled);
}
BENCHMARK(BM_OrdersStraightIntoSimulator)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
