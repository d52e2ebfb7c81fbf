// Quote data: order-book pushes formatted into the panel's record (figure: pushes per second,
// 20 levels each, over 16 distinct books; a panel's stream of pushes; QString::number over the
// same numbers for reference), and the six chart indicators over 5,000 bars (also with a new bar
// each round), with BOLL and KDJ at N = 20 and N = 250 (the ratio shows the sliding windows),
// and a time-share push with one and with five days shown, with and without the centre telling
// what changed (the ratio shows that only changed points cross over and are built), with a
// receiver that keeps the last whole series (its copy makes the next change copy the whole
// map), and with one that keeps its series by applying each push's changes, as the panel does.

#include "FakeQuoteCentre.h"

#include <SarvikBLL/DishBookFormatter.h>
#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/TargetCompute.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/Utility.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const std::vector<TickInner>& books()
{
    static const std::vector<TickInner> all = [] {
        std::vector<TickInner> v(16);
        const int exchanges[] = {5, 6, 7, 9};
        for (int b = 0; b < 16; ++b) {
            TickInner& t = v[b];
            t.key = Utility::convertKey(QStringLiteral("C%1").arg(b), exchanges[b % 4]);
            for (int i = 0; i < 10; ++i) {
                t.bidLevels[i] = {10.0 + b * 0.37 - i * 0.01, 100LL * (i + b + 1), i + 1};
                t.askLevels[i] = {10.01 + b * 0.37 + i * 0.01, 200LL * (i + b + 1), i + 2};
            }
            t.totalBidQty = 123456789LL * (b + 1);
            t.avgBidPrice = 9.95 + b;
        }
        return v;
    }();
    return all;
}

void BM_OrderBookPush(benchmark::State& state)
{
    const auto& v = books();
    std::size_t i = 0;
    for (auto _ : state) {
        const TickInner& t = v[i++ & 15];
        benchmark::DoNotOptimize(DishChannel::formatBook(t, t.key, 3));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderBookPush);

// In-run reference for the two above: the 44 numbers of a book made texts with
// QString::number alone, with no book built around them.
void BM_OrderBookQtNumberReference(benchmark::State& state)
{
    const auto& v = books();
    std::size_t i = 0;
    for (auto _ : state) {
        const TickInner& t = v[i++ & 15];
        for (int l = 0; l < 10; ++l) {
            benchmark::DoNotOptimize(QString::number(t.bidLevels[l].price, 'f', 2));
            benchmark::DoNotOptimize(QString::number(t.askLevels[l].price, 'f', 2));
            benchmark::DoNotOptimize(QString::number(t.bidLevels[l].volume / 100));
            benchmark::DoNotOptimize(QString::number(t.askLevels[l].volume / 100));
        }
        for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(QString::number(t.avgBidPrice + k, 'f', 3));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderBookQtNumberReference);

// Pushes of one instrument as its panel's channel formats them: each book differs from the
// one before in a few levels (the best volumes and one deeper level), over 16 distinct books.
void BM_OrderBookStream(benchmark::State& state)
{
    std::vector<TickInner> v(16, books()[1]);
    for (int k = 0; k < 16; ++k) {
        v[k].bidLevels[0].volume += 100 * k;
        v[k].askLevels[0].volume += 300 * (k % 5);
        v[k].askLevels[k % 10].orders += k;
        v[k].totalBidQty += k;
    }
    DishBookFormatter books;
    std::size_t i = 0;
    for (auto _ : state) {
        const TickInner& t = v[i++ & 15];
        benchmark::DoNotOptimize(books.format(t, t.key, 3));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderBookStream);

std::vector<KlineInner> bars(int n)
{
    std::vector<KlineInner> v(n);
    unsigned seed = 99;
    float price = 50;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float open = price;
        price = std::max(1.0f, price + float(int(seed >> 16) % 21 - 10) / 10.0f);
        v[i].time = QDateTime(QDate(2000, 1, 1), QTime()).addDays(i);
        v[i].open = open;
        v[i].close = price;
        v[i].high = std::max(open, price) + 0.5f;
        v[i].low = std::min(open, price) - 0.5f;
        v[i].volume = (seed >> 8) % 100000;
    }
    return v;
}

QList<TargetArg> argsOf(std::initializer_list<std::pair<const char*, int>> list)
{
    QList<TargetArg> out;
    for (const auto& p : list) out.append(TargetArg{QString::fromLatin1(p.first), p.second, QColor()});
    return out;
}

void BM_AllSixIndicators5000(benchmark::State& state)
{
    const auto v = bars(5000);
    TargetCompute::Window w;
    w.start = v.front().time;
    w.count = 5000;
    const QList<TargetArg> args[] = {
        argsOf({{"MA5", 5}, {"MA10", 10}, {"MA20", 20}, {"MA60", 60}}), argsOf({{"MID", 5}, {"UPPER", 2}, {"LOWER", -1}}),
        argsOf({{"VOL", -1}, {"MAVOL15", 15}, {"MAVOL10", 10}, {"MAVOL20", 20}}), argsOf({{"K", 9}, {"D", 3}, {"J", 3}}),
        argsOf({{"DIF", 19}, {"DEA", 26}, {"MACD", 9}}), argsOf({{"RSI1", 6}, {"RSI2", 12}, {"RSI3", 24}})};
    for (auto _ : state) {
        QList<MapTargetData> out;
        for (int k = 0; k < 6; ++k) TargetCompute::compute(TargetTypeEnum(k + 1), args[k], v, 2, w, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_AllSixIndicators5000)->Unit(benchmark::kMillisecond);

// As above, but a bar arrives before each round, so the first kind of every round finds
// bars whose times it has not seen (the axis of their times is built again).
void BM_AllSixIndicators5000NewBar(benchmark::State& state)
{
    const std::vector<KlineInner> rounds[] = {bars(5000), bars(5001)};
    TargetCompute::Window w;
    w.start = rounds[0].front().time;
    w.count = 5000;
    const QList<TargetArg> args[] = {
        argsOf({{"MA5", 5}, {"MA10", 10}, {"MA20", 20}, {"MA60", 60}}), argsOf({{"MID", 5}, {"UPPER", 2}, {"LOWER", -1}}),
        argsOf({{"VOL", -1}, {"MAVOL15", 15}, {"MAVOL10", 10}, {"MAVOL20", 20}}), argsOf({{"K", 9}, {"D", 3}, {"J", 3}}),
        argsOf({{"DIF", 19}, {"DEA", 26}, {"MACD", 9}}), argsOf({{"RSI1", 6}, {"RSI2", 12}, {"RSI3", 24}})};
    std::size_t r = 0;
    for (auto _ : state) {
        const auto& v = rounds[r++ & 1];
        QList<MapTargetData> out;
        for (int k = 0; k < 6; ++k) TargetCompute::compute(TargetTypeEnum(k + 1), args[k], v, 2, w, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_AllSixIndicators5000NewBar)->Unit(benchmark::kMillisecond);

void BM_BollKdjByPeriod(benchmark::State& state)
{
    const auto v = bars(5000);
    TargetCompute::Window w;
    w.start = v.front().time;
    w.count = 5000;
    const int n = int(state.range(0));
    const auto boll = argsOf({{"MID", n}, {"UPPER", 2}, {"LOWER", -1}});
    const auto kdj = argsOf({{"K", n}, {"D", 3}, {"J", 3}});
    for (auto _ : state) {
        QList<MapTargetData> out;
        TargetCompute::compute(TargetBOLL, boll, v, 2, w, out);
        TargetCompute::compute(TargetKDJ, kdj, v, 2, w, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BollKdjByPeriod)->Arg(20)->Arg(250)->Unit(benchmark::kMillisecond);

// A push for the shown instrument: the last minute changes, the panel's series are built
// again and emitted. 241 minutes a day; the last minute takes 16 different values in turn.
// With range(1) = 1 the centre tells what changed, so only the last minute crosses over; with
// 0 it answers every point, the in-run reference for a centre that cannot tell.
void BM_TimeSharePush(benchmark::State& state)
{
    const int days = int(state.range(0));
    const bool reported = state.range(1) != 0;
    FakeQuoteCentre centre;
    centre.addInstrument("600000", 5, 10, 2);
    auto& points = centre.points["5.600000"];
    for (int d = 0; d < days; ++d)
        for (int m = 0; m < 241; ++m) {
            Market::QuoteDef::TimeLine p;
            p.date = 20240520 + d;
            p.time = (9 * 60 + 30 + m) / 60 * 10000000 + (9 * 60 + 30 + m) % 60 * 100000;
            p.price = 10 + (m % 37) * 0.01;
            p.avgPrice = 10 + (m % 23) * 0.01;
            p.volume = 1000 + m;
            p.amount = 10000 + m;
            points.push_back(p);
        }
    if (reported) centre.timeLineChanged("5.600000", 0);
    TimerKLineChannel channel(nullptr, &centre);
    TimerKLineSendData request;
    request.code = QStringLiteral("600000");
    request.exchange = 5;
    request.dayCount = days;
    channel.asynGetAllTime(request);
    // range(2) = 1: a receiver keeps the last whole series it was given; 2: it keeps its series
    // by applying each push's changes, as the panel does.
    TimerKLineChannel::SeriesMap kept;
    if (state.range(2) == 1)
        QObject::connect(&channel, &TimerKLineChannel::sigPtimedata, [&kept](const TimerKLineChannel::SeriesMap& s) { kept = s; });
    if (state.range(2) == 2)
        QObject::connect(&channel, &TimerKLineChannel::sigPtimedataChanges,
                         [&kept](const TimerSeriesPatch& patch) { patch.applyTo(kept); });
    channel.slotGetTimerData(request, true);
    std::size_t n = 0;
    for (auto _ : state) {
        points.back().price = 10.5 + double(n & 15) * 0.01;
        points.back().volume = 5000 + std::int64_t(n++ & 15);
        if (reported) centre.timeLineChanged("5.600000", points.size() - 1);
        channel.slotGetTimerData(request, true);
    }
    channel.unSubStockData(request, true, true);
    state.SetItemsProcessed(state.iterations());
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_TimeSharePush)
    ->ArgNames({"days", "reported", "kept"})
    ->ArgsProduct({{1, 5}, {0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
