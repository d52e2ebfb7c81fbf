// Orders from reqOrderInsert to the ExecutionReport on sigOrderRtn, over a file store, against
// a bare QuickFIX initiator with the same store and log sending the same orders to the same
// acceptor. Prints orders per
// second of both. Compiled in C++14: the baseline uses QuickFIX directly.
#include "AdapterCICC.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/FixGateway.h>

#include <benchmark/benchmark.h>

#include <quickfix/Application.h>
#include <quickfix/FileLog.h>
#include <quickfix/FileStore.h>
#include <quickfix/Message.h>
#include <quickfix/Session.h>
#include <quickfix/SessionSettings.h>
#include <quickfix/SocketInitiator.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

using namespace QV::Base::Adapter;

namespace {

constexpr int kOrders = 2000;
const char* const kSymbols[] = {"600000", "600036", "601318", "600519", "000001", "000002", "000333", "000651",
                                "600276", "601166", "600030", "000858", "002415", "300750", "601888", "600887"};

std::string tempDir()
{
    char pattern[] = "/tmp/qv_cicc_bench_XXXXXX";
    return ::mkdtemp(pattern);
}

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    void add()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        changed.notify_all();
    }
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= n; });
    }
};

QV::Testing::FixGatewaySettings gatewaySettings()
{
    QV::Testing::FixGatewaySettings s;
    s.dictionary = QV_CICC_DICTIONARY;
    return s;
}

// The adapter's session with `gateway`, its files under `dir`.
std::string tradeAddrs(const QV::Testing::FixGateway& gateway, const std::string& dir)
{
    return "address=tcp://127.0.0.1:" + std::to_string(gateway.port()) +
           ";senderCompID=QVTRADE;targetCompID=CICCGW;account=A1;logDir=" + dir + ";specPath=" + QV_CICC_DICTIONARY;
}

void AdapterOrders(benchmark::State& state)
{
    QV::Testing::FixGateway gateway(gatewaySettings());
    if (!gateway.start()) {
        state.SkipWithError("gateway");
        return;
    }
    const std::string dir = tempDir();
    AdapterParams p;
    p.m_tradeAddrs = tradeAddrs(gateway, dir);
    AdapterCICC adapter(p);
    Counter reports;
    adapter.sigOrderRtn.connect([&](const OrderRtn*) { reports.add(); });
    adapter.start();
    for (int i = 0; i < 2000 && !adapter.loggedOn(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int sent = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kOrders; ++i) {
            OrderInsert o;
            std::memset(&o, 0, sizeof o);
            setText(o.m_orderLocalRef, "B" + std::to_string(sent + i));
            o.m_instrumentKey.m_exchangeID = static_cast<Exchange>(i % 2 ? 6 : 5);
            setText(o.m_instrumentKey.m_instrumentID, kSymbols[i % 16]);
            o.m_direction = Direction::Buy;
            o.m_orderType = OrderType::Limit;
            o.m_volume = 100 * (1 + i % 7);
            o.m_price = 10 + (i % 97) * 0.01;
            adapter.reqOrderInsert(&o, i);
        }
        sent += kOrders;
        reports.waitFor(sent);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(sent);
    adapter.stop();
    std::system(("rm -rf " + dir).c_str());
}

class BareApp : public FIX::Application {
public:
    Counter reports;
    std::atomic<bool> on{false};
    void onCreate(const FIX::SessionID&) override {}
    void onLogon(const FIX::SessionID&) override { on = true; }
    void onLogout(const FIX::SessionID&) override { on = false; }
    void toAdmin(FIX::Message&, const FIX::SessionID&) override {}
    void toApp(FIX::Message&, const FIX::SessionID&) throw(FIX::DoNotSend) override {}
    void fromAdmin(const FIX::Message&, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue, FIX::RejectLogon) override
    {
    }
    void fromApp(const FIX::Message& m, const FIX::SessionID&)
        throw(FIX::FieldNotFound, FIX::IncorrectDataFormat, FIX::IncorrectTagValue,
              FIX::UnsupportedMessageType) override
    {
        if (m.getHeader().getField(35) == "8") reports.add();
    }
};

void BareQuickFix(benchmark::State& state)
{
    QV::Testing::FixGateway gateway(gatewaySettings());
    if (!gateway.start()) {
        state.SkipWithError("gateway");
        return;
    }
    const std::string dir = tempDir();
    AdapterParams p;
    p.m_tradeAddrs = tradeAddrs(gateway, dir);
    std::istringstream text(CICCConfig::read(p.m_tradeAddrs).settingsText());
    FIX::SessionSettings settings(text);
    BareApp app;
    // The same file store and file log as the adapter's session.
    FIX::FileStoreFactory store(settings);
    FIX::FileLogFactory log(settings);
    FIX::SocketInitiator initiator(app, store, settings, log);
    initiator.start();
    for (int i = 0; i < 2000 && !app.on; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const FIX::SessionID id = *initiator.getSessions().begin();
    int sent = 0;
    char price[32];
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kOrders; ++i) {
            FIX::Message m;
            m.getHeader().setField(35, "D");
            m.getHeader().setField(115, "QVTRADE");
            m.setField(11, "B" + std::to_string(sent + i));
            m.setField(1, "A1");
            m.setField(21, "1");
            m.setField(55, kSymbols[i % 16]);
            m.setField(207, i % 2 ? "XSEC" : "XSSC");
            m.setField(54, "1");
            m.setField(60, "20240102-01:02:03.000");
            m.setField(38, std::to_string(100 * (1 + i % 7)));
            m.setField(40, "2");
            std::snprintf(price, sizeof price, "%.2f", 10 + (i % 97) * 0.01);
            m.setField(44, price);
            m.setField(15, "CNY");
            FIX::Session::sendToTarget(m, id);
        }
        sent += kOrders;
        app.reports.waitFor(sent);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    state.SetItemsProcessed(sent);
    initiator.stop(true);
    std::system(("rm -rf " + dir).c_str());
}

BENCHMARK(BareQuickFix)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(AdapterOrders)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
