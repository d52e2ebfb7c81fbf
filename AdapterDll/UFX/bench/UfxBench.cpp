// Orders through the adapter to the loopback gateway and back to sigOrderRtn, against a bare
// CallService of function 10000 through the stand-in; and a fill query of 100,000 rows.
#include "AdapterUfx_Trade.h"

#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/LogMacros.h>
#include "UfxLog.h"
#include "ToString.h"
#include <QV/Testing/UfxGateway.h>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace QV::Base::Adapter;

namespace {

// The log as qvhost sets it up when given no configuration: info and above, to a file. Left
// unconfigured, the log library takes debug for the level and every debug line is formatted.
void logAsTheHostDoes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = "/tmp/qv-ufx-bench-log-" + std::to_string(::getpid()) + ".xml";
        std::ofstream(path) << R"(<?xml version="1.0"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="file" class="org.apache.log4j.FileAppender"><param name="File" value="/dev/null"/><layout class="org.apache.log4j.PatternLayout"><param name="ConversionPattern" value="%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p %m%n"/></layout></appender>
  <root><priority value="info"/><appender-ref ref="file"/></root>
</log4j:configuration>)";
        QV::Base::Common::Log::init(path.c_str());
        std::remove(path.c_str());
    });
}

AdapterParams paramsFor(const QV::Testing::UfxGateway& gw)
{
    AdapterParams p;
    p.m_adapterID = "bench";
    p.m_tradeAddrs = gw.tradeAddrs();
    p.m_userID = "1001";
    p.m_passwordT = "ufxpass";
    p.m_topicID = "A8001";
    p.m_brokerID = "S01|C1";
    p.m_authCode = "b|APP";
    return p;
}

void BM_BareCallService10000(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::UfxGateway gw;
    gw.start();
    UfxApi api;
    api.Connect("127.0.0.1:" + std::to_string(gw.requestPort()));
    auto in = boost::make_shared<_10001_in>();
    std::memset(in.get(), 0, sizeof(_10001_in));
    std::strcpy(in->operator_no, "1001");
    std::strcpy(in->password, "ufxpass");
    api.UserLogin_10001(in);
    for (auto _ : state) benchmark::DoNotOptimize(api.HeartBeat_10000().ErrorCode);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareCallService10000)->UseRealTime();

// One info line as an order writes two of them, with the log set up as qvhost sets it.
void BM_InfoLogLine(benchmark::State& state)
{
    logAsTheHostDoes();
    long n = 0;
    for (auto _ : state) {
        ++n;
        QV_LOG_INFO(kLog, "m_apiDesc=%s,entrust_no=%ld,orderLocalRef=B%ld,totalMillSec=%d", "bench", 5000 + n, n, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InfoLogLine);

// The entry's first info line: its record's text, formatted and written.
void BM_EntryInfoLogLine(benchmark::State& state)
{
    logAsTheHostDoes();
    UfxEntrust e;
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.user_token, "TOKEN-1");
    std::strcpy(e.account_code, "A8001");
    std::strcpy(e.stock_code, "600000");
    e.entrust_price = 10.05;
    for (auto _ : state) {
        ++e.entrust_no;
        const std::string text = ToString::of(e);
        QV_LOG_INFO(kLog, "m_apiDesc=%s,%s,%s", "bench", "reqOrderInsert_stk", text.c_str());
    }
}
BENCHMARK(BM_EntryInfoLogLine);

void BM_OrdersThroughTheAdapter(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::UfxGateway gw;
    gw.start();
    AdapterUfx_Trade adapter(paramsFor(gw));
    adapter.setHeartbeatInterval(std::chrono::hours(1));
    std::mutex m;
    std::condition_variable cv;
    long submitted = 0;
    adapter.sigOrderRtn.connect([&](const OrderRtn* r) {
        if (r->m_status != OrderStatus::Submitting) return;
        std::lock_guard<std::mutex> lock(m);
        ++submitted;
        cv.notify_all();
    });
    adapter.start();
    static const char* const codes[16] = {"600000", "600001", "600002", "600003", "600004", "600005", "600006", "600007",
                                          "000001", "000002", "000003", "000004", "000005", "000006", "000007", "000008"};
    long n = 0;
    for (auto _ : state) {
        OrderInsert o;
        std::memset(&o, 0, sizeof o);
        std::snprintf(o.m_orderLocalRef, sizeof o.m_orderLocalRef, "B%ld", n);
        const char* code = codes[n % 16];
        o.m_instrumentKey.m_exchangeID = code[0] == '6' ? Exchange::SSE : Exchange::SZSE;
        std::strcpy(o.m_instrumentKey.m_instrumentID, code);
        o.m_volume = 100 + static_cast<int>(n % 7);
        o.m_price = 10 + (n % 13) * 0.01;
        o.m_direction = Direction::Buy;
        o.m_orderType = OrderType::Limit;
        adapter.reqOrderInsert(&o, static_cast<int>(n));
        ++n;
    }
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(60), [&] { return submitted >= n; });
    state.SetItemsProcessed(state.iterations());
    state.counters["reported"] = static_cast<double>(submitted);
}
BENCHMARK(BM_OrdersThroughTheAdapter)->UseRealTime();

void BM_FillQuery100k(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::UfxGateway gw;
    gw.addTrades(100000);
    gw.start();
    AdapterUfx_Trade adapter(paramsFor(gw));
    adapter.setHeartbeatInterval(std::chrono::hours(1));
    std::mutex m;
    std::condition_variable cv;
    bool last = false;
    long rows = 0;
    adapter.sigQryTrade.connect([&](const TradeQryRsp* r, const RspInfo*, bool isLast) {
        std::lock_guard<std::mutex> lock(m);
        if (r) ++rows;
        if (isLast) {
            last = true;
            cv.notify_all();
        }
    });
    adapter.start();
    for (auto _ : state) {
        TradeQryReq req;
        std::memset(&req, 0, sizeof req);
        adapter.reqQryTrade(&req, 1);
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(120), [&] { return last; });
        last = false;
    }
    state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FillQuery100k)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Pushes from the stand-in's thread: fills of one large order raised as sigTradeRtn, against
// the same pushes into a subscription whose signal has no slot.
void runFills(QV::Testing::UfxGateway& gw, int no, benchmark::State& state, std::atomic<long>& seen)
{
    long sent = 0;
    for (auto _ : state) {
        gw.fill(no, 1, 10 + (sent % 16) * 0.01);
        ++sent;
    }
    while (seen.load() < sent) std::this_thread::yield();
    state.SetItemsProcessed(state.iterations());
}

void BM_PushesIntoAnEmptyCallback(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::UfxGateway gw;
    gw.start();
    AdapterUfx_Trade adapter(paramsFor(gw)); // enters the order; its pushes go to a bare subscription
    adapter.setHeartbeatInterval(std::chrono::hours(1));
    adapter.start();
    OrderInsert o;
    std::memset(&o, 0, sizeof o);
    std::strcpy(o.m_orderLocalRef, "BIG");
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    std::strcpy(o.m_instrumentKey.m_instrumentID, "600000");
    o.m_volume = 100000000;
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    adapter.reqOrderInsert(&o, 1);
    adapter.stop();
    UfxSubCallback bare;
    std::atomic<long> seen{0};
    bare.m_sigSubscriber.connect([&](boost::shared_ptr<UfxSubscriber>) { ++seen; });
    bare.m_servers = "127.0.0.1:" + std::to_string(gw.pushPort());
    bare.m_operatorNo = "1001";
    bare.m_password = "ufxpass";
    bare.Init();
    runFills(gw, gw.lastEntrustNo(), state, seen);
    bare.Finish();
}
BENCHMARK(BM_PushesIntoAnEmptyCallback)->UseRealTime();

void BM_PushesToTradeRtn(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::UfxGateway gw;
    gw.start();
    AdapterUfx_Trade adapter(paramsFor(gw));
    adapter.setHeartbeatInterval(std::chrono::hours(1));
    std::atomic<long> seen{0};
    adapter.sigTradeRtn.connect([&](const TradeRtn*) { ++seen; });
    adapter.start();
    OrderInsert o;
    std::memset(&o, 0, sizeof o);
    std::strcpy(o.m_orderLocalRef, "BIG");
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    std::strcpy(o.m_instrumentKey.m_instrumentID, "600000");
    o.m_volume = 100000000;
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    adapter.reqOrderInsert(&o, 1);
    runFills(gw, gw.lastEntrustNo(), state, seen);
}
BENCHMARK(BM_PushesToTradeRtn)->UseRealTime();

} // namespace
