// Lines per second of the raw tick recorder and of a CSV writer, to a local file.
#include <QV/AdapterDll/Common/CsvRecordWriter.h>
#include <QV/AdapterDll/Common/RawTickRecorder.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace QV::AdapterDll;
using namespace QV::Base::Adapter;

namespace {
std::string tempDir()
{
    char pattern[] = "/tmp/qv_recbench_XXXXXX";
    return ::mkdtemp(pattern);
}
} // namespace

static void RawTickTradeLines(benchmark::State& state)
{
    const std::string dir = tempDir();
    L2Trade t;
    std::memset(&t, 0, sizeof t);
    t.m_type = MsgType::L2Trade;
    t.m_length = sizeof t;
    std::strcpy(t.m_instrumentKey.m_instrumentID, "600000");
    t.m_instrumentKey.m_exchangeID = Exchange::SSE;
    int64_t n = 0;
    for (auto _ : state) {
        // Opened and closed in the timed loop: the figure counts lines on disk, not queued.
        RawTickRecorder rec(RawTickRecorder::Options{});
        rec.open(dir);
        for (int i = 0; i < 10000; ++i) {
            t.m_tradeIndex = static_cast<int32_t>(n++);
            t.m_tradePrice = 10 + (n % 100) * 0.01;
            rec.writeTrade(t);
        }
        rec.close();
    }
    state.SetItemsProcessed(n);
    std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(RawTickTradeLines)->Unit(benchmark::kMillisecond)->UseRealTime();

static void CsvL1Lines(benchmark::State& state)
{
    const std::string dir = tempDir();
    L1Tick t;
    std::memset(&t, 0, sizeof t);
    t.m_type = MsgType::L1Tick;
    t.m_length = sizeof t;
    int64_t n = 0;
    for (auto _ : state) {
        // Started and stopped in the timed loop: the figure counts lines on disk, not queued.
        CsvRecordWriter w(1001);
        w.setPath(dir);
        w.start();
        for (int i = 0; i < 10000; ++i) {
            t.m_lastPrice = 10 + (n++ % 100) * 0.01;
            w.post(&t, sizeof t);
        }
        w.stop();
    }
    state.SetItemsProcessed(n);
    std::system(("rm -rf " + dir).c_str());
}
BENCHMARK(CsvL1Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
