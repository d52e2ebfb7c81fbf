// Orders per second through the CQG control's thread, against a baseline in the same run: a
// request that only crosses to that thread and back (an order query of an adapter whose
// account is not loaded).
#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/sdk/cqg/CQGStandIn.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

using namespace QV::Base::Adapter;

namespace {

boost::shared_ptr<TradeAdapter> startAdapter(AdapterFactory& factory, QV::Base::Common::XmlConfig& config,
                                             const std::string& user)
{
    CQGStandIn::reset();
    CQGStandIn::addAccount(101, "demo", {{"USD", 1000, 1000}});
    config.loadText("<configure><adapters><item key=\"trade\" value=\"cqg\"/><item key=\"pluginDir\" value=\"" QV_CQG_PLUGIN_DIR
                    "\"/><cqg><item key=\"dll\" value=\"QV_Adapter_CQG.dll\"/><item key=\"userID\" value=\"" +
                    user + "\"/></cqg></adapters></configure>");
    factory.loadConfig(config);
    auto adapter = factory.createTradeAdapter("cqg");
    std::mutex mutex;
    std::condition_variable cv;
    bool in = false;
    adapter->sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo*) {
        std::lock_guard<std::mutex> lock(mutex);
        in = true;
        cv.notify_all();
    });
    adapter->start();
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return in; });
    return adapter;
}

void BM_RoundTripToTheControlsThread(benchmark::State& state)
{
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    auto adapter = startAdapter(factory, config, "nobody");
    OrderQryReq query{};
    for (auto _ : state) benchmark::DoNotOptimize(adapter->reqQryOrder(&query, 1));
    state.SetItemsProcessed(state.iterations());
    adapter->stop();
}
BENCHMARK(BM_RoundTripToTheControlsThread)->UseRealTime();

void BM_OrdersThroughTheControlsThread(benchmark::State& state)
{
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    auto adapter = startAdapter(factory, config, "demo");
    static const char* const codes[16] = {"CN1801", "CN1802", "CN1803", "CN1804", "GC1805", "GC1806", "GC1807", "GC1808",
                                          "UC1809", "UC1810", "UC1811", "UC1812", "CU1901", "CU1902", "CU1903", "CU1904"};
    long n = 0;
    for (auto _ : state) {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = Exchange::SGX;
        setText(o.m_instrumentKey.m_instrumentID, codes[n % 16]);
        setText(o.m_orderLocalRef, std::to_string(++n));
        o.m_direction = n % 2 ? Direction::Buy : Direction::Sell;
        o.m_orderType = OrderType::Limit;
        o.m_price = 10 + static_cast<double>(n % 16);
        o.m_volume = 1;
        if (adapter->reqOrderInsert(&o, static_cast<int>(n)) != 0) state.SkipWithError("order refused");
    }
    state.SetItemsProcessed(state.iterations());
    adapter->stop();
}
BENCHMARK(BM_OrdersThroughTheControlsThread)->UseRealTime()->Iterations(20000);

} // namespace
