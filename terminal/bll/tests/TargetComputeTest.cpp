#include <SarvikBLL/TargetCompute.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

const QDateTime kFirstBar(QDate(2024, 1, 2), QTime(0, 0));

struct Bar {
    float open, high, low, close;
    double volume;
};

std::vector<KlineInner> makeBars(const std::vector<Bar>& list)
{
    std::vector<KlineInner> bars;
    for (std::size_t i = 0; i < list.size(); ++i) {
        KlineInner k;
        k.time = kFirstBar.addDays(int(i));
        k.open = list[i].open;
        k.high = list[i].high;
        k.low = list[i].low;
        k.close = list[i].close;
        k.volume = list[i].volume;
        bars.push_back(k);
    }
    return bars;
}

// A deterministic walk of n bars (distinct, with flat stretches and equal open/close).
std::vector<KlineInner> walk(int n)
{
    std::vector<Bar> list;
    unsigned seed = 12345;
    float price = 50;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        const float step = float(int(seed >> 16) % 21 - 10) / 10.0f;
        const float open = price;
        price = std::max(1.0f, price + ((i / 7) % 5 == 0 ? 0.0f : step));
        const float high = std::max(open, price) + 0.3f;
        const float low = std::min(open, price) - 0.2f;
        list.push_back({open, high, low, price, double((seed >> 8) % 100000)});
    }
    return makeBars(list);
}

QList<TargetArg> args(std::initializer_list<std::pair<const char*, int>> list)
{
    QList<TargetArg> out;
    for (const auto& p : list) out.append(TargetArg{QString::fromLatin1(p.first), p.second, QColor(Qt::red)});
    return out;
}

QList<MapTargetData> run(TargetTypeEnum kind, const QList<TargetArg>& a, const std::vector<KlineInner>& bars,
                         int start = 0, int count = 100000)
{
    TargetCompute::Window w;
    w.start = kFirstBar.addDays(start);
    w.count = count;
    QList<MapTargetData> out;
    TargetCompute::compute(kind, a, bars, 3, w, out);
    return out;
}

// Independent, plain definitions to compare with.
double naiveMean(const std::vector<KlineInner>& b, std::size_t i, int n)
{
    double s = 0;
    for (std::size_t j = i + 1 - n; j <= i; ++j) s += b[j].close;
    return s / n;
}

void expectSeries(const MapTargetData& s, const std::vector<KlineInner>& bars, const std::function<bool(std::size_t)>& has,
                  const std::function<double(std::size_t)>& value, const char* what)
{
    const auto& values = s.getlistData();
    int expected = 0;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        if (!has(i)) {
            EXPECT_FALSE(values.contains(bars[i].time)) << what << " bar " << i;
            continue;
        }
        ++expected;
        ASSERT_TRUE(values.contains(bars[i].time)) << what << " bar " << i;
        EXPECT_NEAR(values[bars[i].time].value, value(i), 1e-6) << what << " bar " << i;
    }
    EXPECT_EQ(values.size(), expected) << what;
}

TEST(TargetCompute, MovingAveragesMatchThePlainMeanForEveryPeriod)
{
    const auto bars = walk(300);
    for (int period : {1, 5, 60, 299, 300, 301}) {
        const auto out = run(TargetMA, args({{"MA", period}}), bars);
        ASSERT_EQ(out.size(), 1);
        expectSeries(out[0], bars, [&](std::size_t i) { return i + 1 >= std::size_t(period) && period <= 300; },
                     [&](std::size_t i) { return naiveMean(bars, i, period); }, "MA");
    }
}

TEST(TargetCompute, BollingerBandsMatchThePopulationDeviation)
{
    const auto bars = walk(400);
    for (int N : {1, 5, 20, 250, 401}) {
        const auto out = run(TargetBOLL, args({{"MID", N}, {"UPPER", 2}, {"LOWER", -1}}), bars);
        ASSERT_EQ(out.size(), 3);
        auto dev = [&](std::size_t i) {
            const double m = naiveMean(bars, i, N);
            double s = 0;
            for (std::size_t j = i + 1 - N; j <= i; ++j) s += (bars[j].close - m) * (bars[j].close - m);
            return std::sqrt(s / N);
        };
        auto has = [&](std::size_t i) { return N <= 400 && i + 1 >= std::size_t(N); };
        expectSeries(out[0], bars, has, [&](std::size_t i) { return naiveMean(bars, i, N); }, "MID");
        expectSeries(out[1], bars, has, [&](std::size_t i) { return naiveMean(bars, i, N) + 2 * dev(i); }, "UPPER");
        expectSeries(out[2], bars, has, [&](std::size_t i) { return naiveMean(bars, i, N) - 2 * dev(i); }, "LOWER");
    }
}

TEST(TargetCompute, KdjByHandAndAgainstADirectScan)
{
    const auto small = makeBars({{10, 11, 9, 10, 1}, {11, 12, 10, 11, 1}, {12, 13, 11, 13, 1}});
    const auto out = run(TargetKDJ, args({{"K", 2}, {"D", 3}, {"J", 3}}), small);
    ASSERT_EQ(out.size(), 3);
    const QDateTime t1 = small[1].time, t2 = small[2].time;
    EXPECT_FALSE(out[0].getlistData().contains(small[0].time));
    EXPECT_NEAR(out[0].getlistData()[t1].value, 200.0 / 3, 1e-9);
    EXPECT_NEAR(out[2].getlistData()[t1].value, 200.0 / 3, 1e-9);
    EXPECT_NEAR(out[0].getlistData()[t2].value, 700.0 / 9, 1e-9);
    EXPECT_NEAR(out[1].getlistData()[t2].value, 1900.0 / 27, 1e-9);
    EXPECT_NEAR(out[2].getlistData()[t2].value, 3 * 700.0 / 9 - 2 * 1900.0 / 27, 1e-9);

    // Longer than the series: no KDJ at all. A flat window: RSV 50.
    EXPECT_TRUE(run(TargetKDJ, args({{"K", 4}, {"D", 3}, {"J", 3}}), small).isEmpty());
    const auto flat = makeBars({{5, 5, 5, 5, 1}, {5, 5, 5, 5, 1}});
    EXPECT_NEAR(run(TargetKDJ, args({{"K", 2}, {"D", 3}, {"J", 3}}), flat)[0].getlistData()[flat[1].time].value, 50, 1e-9);

    const auto bars = walk(500);
    for (int N : {1, 9, 250}) {
        const auto series = run(TargetKDJ, args({{"K", N}, {"D", 3}, {"J", 3}}), bars);
        ASSERT_EQ(series.size(), 3);
        double K = 0, D = 0;
        for (std::size_t i = N - 1; i < bars.size(); ++i) {
            double hn = -1e300, ln = 1e300;
            for (std::size_t j = i + 1 - N; j <= i; ++j) {
                hn = std::max(hn, double(bars[j].high));
                ln = std::min(ln, double(bars[j].low));
            }
            const double rsv = hn - ln > 1e-9 ? (bars[i].close - ln) * 100 / (hn - ln) : 50;
            if (i + 1 == std::size_t(N)) {
                K = D = rsv;
            } else {
                K = (rsv + 2 * K) / 3;
                D = (2 * D + K) / 3;
            }
            EXPECT_NEAR(series[0].getlistData()[bars[i].time].value, K, 1e-6);
            EXPECT_NEAR(series[1].getlistData()[bars[i].time].value, D, 1e-6);
        }
    }
}

TEST(TargetCompute, MacdAndRsiByHand)
{
    const auto bars = makeBars({{10, 10, 10, 10, 1}, {11, 11, 11, 11, 1}, {10, 10, 10, 10, 1}, {12, 12, 12, 12, 1}});
    const auto rsi = run(TargetRSI, args({{"RSI1", 2}}), bars);
    ASSERT_EQ(rsi.size(), 1);
    EXPECT_FALSE(rsi[0].getlistData().contains(bars[0].time));
    EXPECT_NEAR(rsi[0].getlistData()[bars[1].time].value, 100, 1e-9);
    EXPECT_NEAR(rsi[0].getlistData()[bars[2].time].value, 50, 1e-9);
    EXPECT_NEAR(rsi[0].getlistData()[bars[3].time].value, 250.0 / 3, 1e-9);

    // EMA(3) of 10, 12, 11: 10, 11, 11.
    EXPECT_EQ(TargetCompute::ema({10, 12, 11}, 3), (std::vector<double>{10, 11, 11}));
    const auto single = makeBars({{10, 10, 10, 10, 1}});
    const auto macd = run(TargetMACD, args({{"DIF", 19}, {"DEA", 26}, {"MACD", 9}}), single);
    ASSERT_EQ(macd.size(), 3);
    for (const auto& s : macd) {
        ASSERT_EQ(s.getlistData().size(), 1);
        EXPECT_EQ(s.getlistData().first().value, 0.0);
    }
    EXPECT_EQ(macd[2].getType(), TargetDataLine);
    EXPECT_TRUE(run(TargetRSI, args({{"RSI1", 6}}), single).isEmpty());

    // Closes that never move leave RSI points out instead of dividing by zero.
    const auto flat = makeBars({{5, 5, 5, 5, 1}, {5, 5, 5, 5, 1}, {5, 5, 5, 5, 1}});
    EXPECT_TRUE(run(TargetRSI, args({{"RSI1", 6}}), flat)[0].getlistData().isEmpty());
}

TEST(TargetCompute, VolumeBarsAndWindows)
{
    const auto bars = makeBars({{10, 11, 9, 11, 100}, {11, 12, 10, 11, 200}, {11, 12, 10, 10, 300}, {10, 11, 9, 12, 400}});
    const auto out = run(TargetMAVOL, args({{"VOL", -1}, {"MAVOL2", 2}}), bars, 1, 2);
    ASSERT_EQ(out.size(), 2);
    const auto& vol = out[0].getlistData();
    EXPECT_EQ(out[0].getType(), TargetDataRect);
    EXPECT_EQ(vol.keys(), QList<QDateTime>({bars[1].time, bars[2].time}));
    EXPECT_EQ(vol[bars[1].time].colorType, 1);  // close equals open: the falling colour
    EXPECT_EQ(vol[bars[2].time].colorType, 1);
    EXPECT_EQ(out[1].getlistData()[bars[2].time].value, 250);

    // Count 0 or negative: every series empty. Periods below 1 act as 1.
    for (int count : {0, -5})
        for (const auto& s : run(TargetMA, args({{"MA", 2}}), bars, 0, count)) EXPECT_TRUE(s.getlistData().isEmpty());
    EXPECT_EQ(run(TargetMA, args({{"MA", 0}}), bars)[0].getlistData().size(), 4);
    EXPECT_EQ(run(TargetBOLL, args({{"MID", -3}, {"UPPER", 2}, {"LOWER", -1}}), bars)[0].getlistData().size(), 4);

    // A window starting before the first bar shows no placeholders.
    const auto early = run(TargetMA, args({{"MA", 3}}), bars, -10, 100);
    EXPECT_EQ(early[0].getlistData().keys(), QList<QDateTime>({bars[2].time, bars[3].time}));

    // No bars: nothing appended.
    EXPECT_TRUE(run(TargetMA, args({{"MA", 3}}), {}).isEmpty());
}

} // namespace

// A long flat stretch leaves a hole in RSI in the middle of the window, and bars out of time
// order are still placed by time: both leave the shared axis, and every value must keep the
// time of its own bar.
TEST(TargetCompute, RsiHoleAndBarsOutOfOrderKeepEachValueAtItsBar)
{
    std::vector<Bar> list{{10, 10, 10, 10, 1}, {11, 11, 11, 11, 1}, {10, 10, 10, 10, 1}};
    for (int i = 0; i < 40; ++i) list.push_back({10, 10, 10, 10, 1});
    list.push_back({12, 12, 12, 12, 1});
    list.push_back({11, 11, 11, 11, 1});
    const auto bars = makeBars(list);

    auto expected = [](const std::vector<KlineInner>& b, int n) {
        QList<QPair<QDateTime, double>> out;
        double G = 0, A = 0;
        for (std::size_t i = 1; i < b.size(); ++i) {
            const double d = double(float(b[i].close - b[i - 1].close));
            G = i == 1 ? std::max(d, 0.0) : (G * (n - 1) + std::max(d, 0.0)) / n;
            A = i == 1 ? std::fabs(d) : (A * (n - 1) + std::fabs(d)) / n;
            if (A > 1e-6) out.append({b[i].time, G / A * 100});
        }
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        return out;
    };
    auto actual = [](const MapTargetData& s) {
        QList<QPair<QDateTime, double>> out;
        for (auto it = s.getlistData().cbegin(); it != s.getlistData().cend(); ++it) out.append({it.key(), it.value().value});
        return out;
    };

    const auto inOrder = run(TargetRSI, args({{"RSI1", 2}}), bars);
    ASSERT_EQ(inOrder.size(), 1);
    const auto want = expected(bars, 2);
    EXPECT_LT(want.size(), int(bars.size()) - 10); // the hole is there
    EXPECT_TRUE(want.last().first == bars.back().time);
    EXPECT_EQ(actual(inOrder[0]), want);

    auto shuffled = bars;
    std::swap(shuffled[1], shuffled[2]);
    std::swap(shuffled[30], shuffled[44]);
    TargetCompute::Window w;
    w.start = kFirstBar;
    w.timeShare = true;
    QList<MapTargetData> out;
    TargetCompute::compute(TargetRSI, args({{"RSI1", 2}}), shuffled, 3, w, out);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(actual(out[0]), expected(shuffled, 2));
}
