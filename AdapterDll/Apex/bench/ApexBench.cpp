// Orders over the order sessions to their reports on sigOrderRtn, one session (the baseline)
// against four, in the same run.
#include "AdapterAPEXQ_Trade.h"
#include "../tests/ApexTestSupport.h"

#include <QV/Base/Common/Log.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

using namespace QV::Base::Adapter;

namespace {

// The log as qvhost sets it up when given no configuration: info and above, to a file.
void logAsTheHostDoes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = "/tmp/qv-apex-bench-log-" + std::to_string(::getpid()) + ".xml";
        std::ofstream(path) << R"(<?xml version="1.0"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="file" class="org.apache.log4j.FileAppender"><param name="File" value="/dev/null"/><layout class="org.apache.log4j.PatternLayout"><param name="ConversionPattern" value="%d{yyyy-MM-dd HH:mm:ss.SSS} %-5p %m%n"/></layout></appender>
  <root><priority value="info"/><appender-ref ref="file"/></root>
</log4j:configuration>)";
        QV::Base::Common::Log::init(path.c_str());
        std::remove(path.c_str());
    });
}

OrderInsert benchOrder(int i)
{
    OrderInsert o = apex_test::order("B" + std::to_string(i), (i % 2) ? Exchange::SSE : Exchange::SZSE,
                                     (i % 2 ? "600" : "000") + std::to_string(100 + i % 64), 100 * (1 + i % 16),
                                     10 + (i % 97) * 0.01, (i % 3) ? Direction::Buy : Direction::Sell);
    return o;
}

// Orders per second from reqOrderInsert to the declared order's report on sigOrderRtn; the
// argument is the number of order sessions (1: every order on the query session, the
// baseline). The system takes 200 us per answer, as a real one does: the sessions' gain is
// their parallelism.
void BM_OrdersToReports(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::ApexServer server;
    server.setServiceTime(std::chrono::microseconds(200));
    server.setRecording(false);
    server.start();
    const int sessions = static_cast<int>(state.range(0));
    AdapterAPEXQ_Trade a(apex_test::paramsFor(server, sessions));
    std::mutex mutex;
    std::condition_variable done;
    long reported = 0, target = 0;
    a.sigOrderRtn.connect([&](const OrderRtn* r) {
        if (r->m_status != OrderStatus::NoTradeQueueing) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (++reported >= target) done.notify_one();
    });
    long failed = 0;
    a.sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) {
        std::lock_guard<std::mutex> lock(mutex);
        ++failed;
        if (++reported >= target) done.notify_one();
    });
    if (a.start() != 0) {
        state.SkipWithError("the adapter did not start");
        return;
    }
    std::vector<OrderInsert> orders;
    for (int i = 0; i < 256; ++i) orders.push_back(benchOrder(i));
    const int batch = 400;
    long sent = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            target = reported + batch;
        }
        for (int i = 0; i < batch; ++i) {
            // A local reference names one order: each entry takes a new one.
            OrderInsert& o = orders[static_cast<std::size_t>(sent % 256)];
            setText(o.m_orderLocalRef, "B" + std::to_string(sent++));
            a.reqOrderInsert(&o, 0);
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return reported >= target; });
    }
    state.counters["orders/s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    state.counters["refused"] = static_cast<double>(failed);
    a.stop();
}
// A run is a fraction of a second, and one stall of a shared machine decides it: the figure
// is the median of several runs.
BENCHMARK(BM_OrdersToReports)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
