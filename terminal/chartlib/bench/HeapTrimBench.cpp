// The stall of the heap trim the terminal runs once a minute: the C library's trim while the
// heap holds a day's orders and deals (records of many small texts, as the trading tables keep
// them) and the pushes of a minute were freed between, against the trim of a heap that holds
// nothing freed (the call's own cost), in the same run.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <memory>
#include <vector>

namespace {

// As an order or a deal record of the tables: about a dozen texts and some numbers.
struct DayRecord {
    QString orderId, code, name, statusText, orderTypeText, sideText, timeText, updateText, market, account,
        remark, info;
    double price = 0, volume = 0, traded = 0, amount = 0;
};

DayRecord record(int n)
{
    DayRecord r;
    r.orderId = QStringLiteral("P80012345-%1").arg(n, 6, 10, QLatin1Char('0'));
    r.code = QString::number(600000 + n % 997);
    r.name = QStringLiteral("Instrument name %1").arg(n % 313);
    r.statusText = QStringLiteral("Filled %1").arg(n % 7);
    r.orderTypeText = QStringLiteral("Limit");
    r.sideText = n % 2 ? QStringLiteral("Buy") : QStringLiteral("Sell");
    r.timeText = QStringLiteral("12-29 10:%1:%2").arg(n % 60, 2, 10, QLatin1Char('0')).arg(n % 59, 2, 10, QLatin1Char('0'));
    r.updateText = r.timeText;
    r.market = QStringLiteral("HK");
    r.account = QStringLiteral("A1001");
    r.remark = QString(n % 40, QLatin1Char('r'));
    r.info = QStringLiteral("%1:%2").arg(n % 17).arg(r.remark);
    r.price = 10 + n % 100;
    r.volume = 100 * (1 + n % 9);
    return r;
}

// A day's orders and deals, held.
struct Day {
    Day()
    {
        held.reserve(kOrders + kDeals);
        for (int n = 0; n < kOrders + kDeals; ++n) held.push_back(record(n));
    }
    static constexpr int kOrders = 5000;
    static constexpr int kDeals = 8000;
    std::vector<DayRecord> held;
};

// A minute of pushes: records made and dropped, interleaved with a few kept, so that the freed
// memory lies between held blocks (16 different sizes of burst, none learnt).
void minuteOfPushes(std::vector<DayRecord>& kept, int round)
{
    std::vector<std::unique_ptr<DayRecord>> passing;
    const int burst = 2000 + 250 * (round % 16);
    passing.reserve(size_t(burst));
    for (int n = 0; n < burst; ++n) {
        passing.push_back(std::make_unique<DayRecord>(record(round * 7919 + n)));
        if (n % 50 == 0) kept.push_back(*passing.back());
    }
}

void trim()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void BM_TrimHoldingADaysOrders(benchmark::State& state)
{
    Day day;
    std::vector<DayRecord> kept;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        minuteOfPushes(kept, round++);
        state.ResumeTiming();
        trim();
    }
    benchmark::DoNotOptimize(day.held.data());
    state.counters["held_records"] = double(day.held.size() + kept.size());
}
BENCHMARK(BM_TrimHoldingADaysOrders)->Unit(benchmark::kMillisecond)->Iterations(16);

// The baseline: a trim right after a trim, with nothing freed to give back.
void BM_TrimWithNothingFreed(benchmark::State& state)
{
    Day day;
    trim();
    for (auto _ : state) trim();
    benchmark::DoNotOptimize(day.held.data());
}
BENCHMARK(BM_TrimWithNothingFreed)->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace
