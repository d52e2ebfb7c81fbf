// Orders through the session pool, the tracker's bookkeeping under a full queue, and a large
// order query, each against a baseline measured in the same run.
#include "AdapterKCBP_Trade.h"
#include "KCBPOrderTracker.h"
#include "../tests/KCBPTestSupport.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/Log.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

using namespace QV::Base::Adapter;

namespace {

// The log as qvhost sets it up when given no configuration: info and above, to a file.
void logAsTheHostDoes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string path = "/tmp/qv-kcbp-bench-log-" + std::to_string(::getpid()) + ".xml";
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
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = (i % 2) ? Exchange::SSE : Exchange::SZSE;
    setText(o.m_instrumentKey.m_instrumentID, std::to_string(600000 + i % 64));
    o.m_direction = (i % 3) ? Direction::Buy : Direction::Sell;
    o.m_orderType = OrderType::Limit;
    o.m_price = 10 + (i % 97) * 0.01;
    o.m_volume = 100 * (1 + i % 16);
    setText(o.m_orderLocalRef, "B" + std::to_string(i));
    return o;
}

// Orders per second to sigOrderRtn; the session count is the argument (1 is the baseline).
// The server takes 200 us per answer, as a service does: the pool's gain is its parallelism.
void BM_OrdersThroughPool(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::KcbpServer server;
    server.setServiceTime(200);
    server.start();
    const int sessions = static_cast<int>(state.range(0));
    std::string error;
    auto a = AdapterKCBP_Trade::create(kcbp_test::paramsFor(server, sessions), error);
    a->start();
    // The caller sleeps until the batch is answered: spinning would take a core from the
    // sessions it waits for.
    std::mutex mutex;
    std::condition_variable done;
    long answered = 0, target = 0;
    auto count = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        if (++answered >= target) done.notify_one();
    };
    a->sigOrderRtn.connect([&](const OrderRtn*) { count(); });
    a->sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) { count(); });
    std::vector<OrderInsert> orders;
    for (int i = 0; i < 256; ++i) orders.push_back(benchOrder(i));
    const int batch = 400;
    long sent = 0;
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            target = answered + batch;
        }
        for (int i = 0; i < batch; ++i) {
            // A local reference names one order: each send takes a new one.
            OrderInsert& o = orders[static_cast<std::size_t>(sent % 256)];
            setText(o.m_orderLocalRef, "B" + std::to_string(sent++));
            a->reqOrderInsert(&o, 0);
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return answered >= target; });
    }
    state.counters["orders/s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    a->stop();
}
// A run is a fraction of a second, and one stall of a shared machine decides it: the figure
// is the median of several runs.
BENCHMARK(BM_OrdersThroughPool)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Bookkeeping of an order entry while the tracker polls 10,000 orders once a second (the
// argument; 0 is the baseline with an empty queue): 99th percentile in microseconds.
void BM_TrackerEntryBookkeeping(benchmark::State& state)
{
    logAsTheHostDoes();
    const int pending = static_cast<int>(state.range(0));
    KCBPOrderTracker tracker;
    for (int i = 0; i < pending; ++i) {
        auto o = std::make_shared<OrderInsert>(benchOrder(i));
        setText(o->m_orderSysRef, std::to_string(i + 1));
        tracker.add(o);
    }
    std::atomic<bool> stop{false};
    // The poller: takes what is due and answers every poll at once with a queued row.
    std::thread poller([&] {
        RspInfo ok{};
        while (!stop) {
            for (auto& e : tracker.takeDue()) {
                OrderQryRsp row{};
                std::memcpy(row.m_orderRtn.m_orderInsert.m_orderSysRef, e->m_order->m_orderSysRef, 32);
                row.m_orderRtn.m_orderInsert.m_volume = e->m_order->m_volume;
                row.m_orderRtn.m_status = OrderStatus::NoTradeQueueing;
                tracker.finishPoll(e, ok, {row}, 0);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    std::vector<double> micros;
    int n = 0;
    for (auto _ : state) {
        auto o = std::make_shared<OrderInsert>(benchOrder(n));
        setText(o->m_orderSysRef, "N" + std::to_string(n++));
        auto t0 = std::chrono::steady_clock::now();
        tracker.add(o);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    poller.join();
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_TrackerEntryBookkeeping)->Arg(0)->Arg(10000)->Iterations(5000)->UseRealTime();

// An order query of 10,000 rows in pages of the argument, read and raised; the baseline is
// one page of 1,000 rows (a tenth of the work).
void BM_OrderQuery(benchmark::State& state)
{
    logAsTheHostDoes();
    QV::Testing::KcbpServer server;
    server.start();
    server.addOrders(static_cast<int>(state.range(1)));
    std::string error;
    auto a = AdapterKCBP_Trade::create(kcbp_test::paramsFor(server, 1), error);
    a->start();
    // The caller sleeps until a page's last answer: spinning would take a core from the
    // threads it waits for.
    std::mutex mutex;
    std::condition_variable done;
    long rows = 0;
    bool last = false;
    std::string posi;
    a->sigQryOrder.connect([&](const OrderQryRsp* r, const RspInfo*, bool isLast) {
        std::lock_guard<std::mutex> lock(mutex);
        if (r) {
            ++rows;
            if (isLast) posi = r->m_posiStr;
        }
        if (isLast) {
            last = true;
            done.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mutex);
        posi.clear();
        const long before = rows;
        for (;;) {
            OrderQryReq q{};
            q.m_rowCount = static_cast<int>(state.range(0));
            setText(q.m_posiStr, posi);
            last = false;
            const long pageStart = rows;
            lock.unlock();
            a->reqQryOrder(&q, 1);
            lock.lock();
            done.wait(lock, [&] { return last; });
            if (rows == pageStart) break;
        }
        benchmark::DoNotOptimize(rows - before);
    }
    a->stop();
}
BENCHMARK(BM_OrderQuery)->Args({1000, 10000})->Args({1000, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
