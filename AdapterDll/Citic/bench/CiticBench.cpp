// Orders through four workers to their insert answers, pushed rows to reports, and the pool's
// stop, each against a baseline in the same run:
//   orders:  the same helper calls made by four bare threads;
//   pushes:  a bare receive loop (take, step through the rows, erase) with no handler;
//   stop:    the pool started and stopped empty.
#include "AdapterCITIC_Trade.h"
#include "WorkerPool.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/CiticService.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::CiticService;

namespace {

struct Rig {
    CiticService service;
    std::string config;
    Rig()
    {
        service.start();
        char pattern[] = "/tmp/qv_citic_bench_XXXXXX";
        const int fd = ::mkstemp(pattern);
        ::close(fd);
        config = pattern;
        service.writeConfig(config);
    }
    ~Rig()
    {
        service.stop();
        std::remove(config.c_str());
    }
    AdapterParams params(int sessions) const
    {
        AdapterParams p;
        p.m_userID = "880001";
        p.m_passwordT = "246810";
        p.m_accountType = 1;
        p.m_sessionCount = sessions;
        p.m_externalFile1 = config;
        p.m_externalFile2 = "BENCH";
        return p;
    }
};

Rig& rig()
{
    static Rig r;
    return r;
}

std::atomic<long> g_ref{0};

OrderInsert nextOrder()
{
    OrderInsert o{};
    const long n = ++g_ref;
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    setText(o.m_instrumentKey.m_instrumentID, std::to_string(600000 + n % 1000));
    o.m_direction = Direction::Buy;
    o.m_volume = 100;
    o.m_price = 10;
    setText(o.m_orderLocalRef, "B" + std::to_string(n));
    return o;
}

void BM_OrdersThroughFourWorkers(benchmark::State& state)
{
    AdapterCITIC_Trade adapter(rig().params(4));
    std::mutex mutex;
    std::condition_variable changed;
    long answered = 0;
    adapter.sigOrderRtn.connect([&](const OrderRtn* r) {
        if (textOf(r->m_orderInsert.m_orderSysRef).empty()) return;
        std::lock_guard<std::mutex> lock(mutex);
        ++answered;
        changed.notify_all();
    });
    if (adapter.start() != 0) {
        state.SkipWithError("start failed");
        return;
    }
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            answered = 0;
        }
        for (int i = 0; i < batch; ++i) {
            const OrderInsert o = nextOrder();
            adapter.reqOrderInsert(&o, i);
        }
        // Each order: its insert answer and its pushed confirmation, both after the answer's number.
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return answered >= batch; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
    adapter.stop();
    adapter.join();
}
BENCHMARK(BM_OrdersThroughFourWorkers)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OrdersBaselineFourBareThreads(benchmark::State& state)
{
    HSHLPCFGHANDLE cfg = nullptr;
    CITICs_HsHlp_LoadConfig(&cfg, rig().config.c_str());
    std::vector<HSHLPHANDLE> handles(4);
    for (auto& h : handles) CITICs_HsHlp_Init(&h, cfg);
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (HSHLPHANDLE h : handles)
            threads.emplace_back([h, batch] {
                for (int i = 0; i < batch / 4; ++i) {
                    const OrderInsert o = nextOrder();
                    const std::string text = "op_entrust_way:3,sysnode_id:2,fund_account:880001,password:246810,op_station:BENCH,"
                                             "exchange_type:1,stock_code:" + textOf(o.m_instrumentKey.m_instrumentID) +
                                             ",entrust_price:10.00000,entrust_bs:1,entrust_prop:0,entrust_amount:100,batch_no:" +
                                             textOf(o.m_orderLocalRef);
                    CITICs_HsHlp_BizCallAndCommit(h, 333002, text.c_str(), 0, nullptr);
                    char v[512];
                    CITICs_HsHlp_GetValue(h, "entrust_no", v, nullptr);
                }
            });
        for (auto& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    for (HSHLPHANDLE h : handles) {
        CITICs_HsHlp_DisConnect(h);
        CITICs_HsHlp_Exit(h);
    }
}
BENCHMARK(BM_OrdersBaselineFourBareThreads)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

// One message of `rows` fill rows of one order.
std::vector<CiticService::OutRow> fillRows(const std::string& entrustNo, int rows)
{
    std::vector<CiticService::OutRow> out;
    auto base = rig().service.orderRow(entrustNo, "0", "0");
    static long business = 0;
    for (int i = 0; i < rows; ++i) {
        auto r = base;
        r.push_back({"business_no", "PB" + std::to_string(++business)});
        r.push_back({"business_amount", "0"});
        r.push_back({"business_price", "10"});
        r.push_back({"business_time", "93000"});
        out.push_back(CiticService::OutRow{r, true});
    }
    return out;
}

void BM_PushedRowsToReports(benchmark::State& state)
{
    AdapterCITIC_Trade adapter(rig().params(1));
    std::mutex mutex;
    std::condition_variable changed;
    long reports = 0;
    adapter.sigOrderRtn.connect([&](const OrderRtn*) {
        std::lock_guard<std::mutex> lock(mutex);
        ++reports;
        changed.notify_all();
    });
    if (adapter.start() != 0 || !rig().service.waitSubscribers(1)) {
        state.SkipWithError("start failed");
        return;
    }
    const OrderInsert o = nextOrder();
    adapter.reqOrderInsert(&o, 1);
    const std::string no = [&] {
        for (int i = 0; i < 20000; ++i) {
            const std::string n = rig().service.entrustNoOf(textOf(o.m_orderLocalRef));
            if (!n.empty()) return n;
            std::this_thread::yield();
        }
        return std::string();
    }();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto message = fillRows(no, rows);
        long target;
        {
            std::lock_guard<std::mutex> lock(mutex);
            target = reports + rows;
        }
        state.ResumeTiming();
        rig().service.push(message);
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [&] { return reports >= target; });
    }
    state.SetItemsProcessed(state.iterations() * rows);
    adapter.stop();
    adapter.join();
}
BENCHMARK(BM_PushedRowsToReports)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PushedRowsBaselineBareLoop(benchmark::State& state)
{
    HSHLPCFGHANDLE cfg = nullptr;
    CITICs_HsHlp_LoadConfig(&cfg, rig().config.c_str());
    HSHLPHANDLE h = nullptr;
    CITICs_HsHlp_Init(&h, cfg);
    CITICs_HsHlp_BizCallAndCommit(h, 620001, "issue_type:12,acc_info:1100~880001,op_station:BENCH", 3, nullptr);
    const std::string no = rig().service.lastEntrustNo();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const auto message = fillRows(no, rows);
        state.ResumeTiming();
        rig().service.push(message);
        int seen = 0;
        while (seen < rows) {
            MSG_CTRL msg{};
            if (CITICs_HsHlp_QueueGetMsg(h, &msg, 100) != 0) continue;
            const int n = CITICs_HsHlp_GetRowCount(h, &msg);
            for (int i = 0; i < n; ++i) CITICs_HsHlp_GetNextRow(h, &msg);
            seen += n;
            CITICs_HsHlp_QueueEraseMsg(h, &msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * rows);
    CITICs_HsHlp_DisConnect(h);
    CITICs_HsHlp_Exit(h);
}
BENCHMARK(BM_PushedRowsBaselineBareLoop)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

int g_handle;

void BM_PoolStopWhenEmpty(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QV::Base::Adapter::CITIC::WorkerPool pool;
        for (int i = 0; i < 4; ++i) pool.addHandle(&g_handle);
        pool.start();
        state.ResumeTiming();
        pool.stop();
        pool.join();
    }
}
BENCHMARK(BM_PoolStopWhenEmpty)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
