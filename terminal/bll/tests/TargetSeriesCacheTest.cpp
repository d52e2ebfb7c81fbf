#include <SarvikBLL/TargetSeriesCache.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

// Named, not anonymous: the unity build puts this file next to others with the same helpers.
namespace series_cache_test {

const QDateTime kFirstBar(QDate(2001, 1, 2), QTime(0, 0));

KlineInner barAt(int i, unsigned& seed, float& price)
{
    seed = seed * 1103515245u + 12345u;
    const float step = float(int(seed >> 16) % 21 - 10) / 10.0f;
    KlineInner k;
    k.time = kFirstBar.addDays(i);
    k.open = price;
    // Flat stretches give equal extremes and no change, where KDJ and RSI take their other branch.
    price = std::max(1.0f, price + ((i / 7) % 5 == 0 ? 0.0f : step));
    k.close = price;
    k.high = std::max(k.open, k.close) + 0.3f;
    k.low = std::min(k.open, k.close) - 0.2f;
    k.volume = double((seed >> 8) % 100000);
    return k;
}

std::vector<KlineInner> walk(int n, unsigned seed = 777)
{
    std::vector<KlineInner> bars;
    float price = 40;
    for (int i = 0; i < n; ++i) bars.push_back(barAt(i, seed, price));
    return bars;
}

QList<TargetArg> args(std::initializer_list<std::pair<const char*, int>> list)
{
    QList<TargetArg> out;
    for (const auto& p : list) out.append(TargetArg{QString::fromLatin1(p.first), p.second, QColor(Qt::blue)});
    return out;
}

struct Kind {
    const char* name;
    TargetTypeEnum kind;
    QList<TargetArg> args;
};

std::vector<Kind> kinds()
{
    return {
        {"MA", TargetMA, args({{"MA1", 5}, {"MA2", 10}, {"MA3", 60}, {"MA4", 0}})},
        {"BOLL", TargetBOLL, args({{"MID", 20}, {"UPPER", 2}, {"LOWER", 2}})},
        {"MAVOL", TargetMAVOL, args({{"VOL", 0}, {"MAVOL1", 5}, {"MAVOL2", 10}})},
        {"KDJ", TargetKDJ, args({{"K", 9}, {"D", 3}, {"J", 3}})},
        {"MACD", TargetMACD, args({{"DIF", 12}, {"DEA", 26}, {"MACD", 9}})},
        {"RSI", TargetRSI, args({{"RSI1", 6}, {"RSI2", 12}, {"RSI3", 24}})},
        {"MACD of period 0", TargetMACD, args({{"DIF", 0}, {"DEA", 0}, {"MACD", 0}})},
        {"KDJ wider than the bars", TargetKDJ, args({{"K", 5000}, {"D", 3}, {"J", 3}})},
    };
}

QList<MapTargetData> full(const Kind& k, const std::vector<KlineInner>& bars, const TargetCompute::Window& w)
{
    QList<MapTargetData> out;
    TargetCompute::compute(k.kind, k.args, bars, 3, w, out);
    return out;
}

QList<MapTargetData> cached(TargetSeriesCache& cache, const Kind& k, const std::vector<KlineInner>& bars,
                            const TargetCompute::Window& w)
{
    TargetSeriesCache::Source source;
    source.code = QStringLiteral("00001");
    source.exchange = 7;
    source.type = 6;
    QList<MapTargetData> out;
    cache.getTarget(source, k.kind, k.args, bars, 3, w, out);
    return out;
}

// Same series to the bit, with the same attributes.
::testing::AssertionResult same(const QList<MapTargetData>& a, const QList<MapTargetData>& b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " series against " << b.size();
    for (int i = 0; i < a.size(); ++i) {
        const TargetSeries& x = a[i].getlistData();
        const TargetSeries& y = b[i].getlistData();
        if (a[i].getTargetDataName() != b[i].getTargetDataName() || a[i].getDisplyName() != b[i].getDisplyName() ||
            a[i].getType() != b[i].getType() || a[i].getFomart() != b[i].getFomart() || a[i].getColor() != b[i].getColor())
            return ::testing::AssertionFailure() << "attributes of series " << i;
        if (x.size() != y.size()) return ::testing::AssertionFailure() << "series " << i << ": " << x.size() << " values against " << y.size();
        auto p = x.begin();
        auto q = y.begin();
        for (; p != x.end(); ++p, ++q) {
            if (p.key() != q.key() || std::memcmp(&p->value, &q->value, sizeof(double)) != 0 || p->colorType != q->colorType)
                return ::testing::AssertionFailure() << "series " << i << " differs at " << p.key().toString().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

TargetCompute::Window windowAt(const std::vector<KlineInner>& bars, int first, int count)
{
    TargetCompute::Window w;
    w.start = bars[std::size_t(std::max(0, std::min(first, int(bars.size()) - 1)))].time;
    w.count = count;
    return w;
}


// Every step a chart goes through: first load, windows, the newest bar pushed again and
// again, a new bar, older bars loaded in front, a corrected bar in the middle, fewer bars.
TEST(TargetSeriesCache, EveryStepGivesTheFullComputationsSeries)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TargetSeriesCache cache;
        std::vector<KlineInner> bars = walk(3000);
        unsigned seed = 99;
        float price = bars.back().close;
        struct Step {
            const char* what;
            std::function<void()> change;
        };
        const std::vector<Step> steps = {
            {"first load", [] {}},
            {"window moved", [] {}},
            {"newest bar pushed", [&] { bars.back().close += 0.5f; bars.back().high += 0.5f; bars.back().volume += 300; }},
            {"same push again", [] {}},
            {"a new bar", [&] { bars.push_back(barAt(int(bars.size()), seed, price)); }},
            {"last two bars changed", [&] { bars[bars.size() - 2].close -= 0.25f; bars.back().low -= 1; }},
            {"older bars in front", [&] {
                 std::vector<KlineInner> older = walk(500, 5);
                 for (std::size_t i = 0; i < older.size(); ++i) older[i].time = bars.front().time.addDays(int(i) - 500);
                 bars.insert(bars.begin(), older.begin(), older.end());
             }},
            {"a bar in the middle corrected", [&] { bars[1700].close = 0; bars[1700].low = 0; }},
            {"fewer bars", [&] { bars.resize(2000); }},
        };
        int s = 0;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            for (int first : {0, 250 * s % 1700, int(bars.size()) - 250, int(bars.size()) - 10}) {
                const TargetCompute::Window w = windowAt(bars, first, 250);
                EXPECT_TRUE(same(cached(cache, k, bars, w), full(k, bars, w))) << "window at " << first;
            }
            ++s;
        }
    }
}

TEST(TargetSeriesCache, APushComputesOnlyTheNewestBarsAgain)
{
    TargetSeriesCache cache;
    const Kind k = kinds()[4];  // MACD
    std::vector<KlineInner> bars = walk(8000);
    const TargetCompute::Window w = windowAt(bars, 7750, 250);
    cached(cache, k, bars, w);
    EXPECT_EQ(cache.lastComputed(), 8000u);
    cached(cache, k, bars, windowAt(bars, 100, 250));
    EXPECT_EQ(cache.lastComputed(), 0u) << "a window change computes nothing";
    bars.back().close += 1;
    EXPECT_TRUE(same(cached(cache, k, bars, w), full(k, bars, w)));
    EXPECT_EQ(cache.lastComputed(), 1u);
    unsigned seed = 3;
    float price = bars.back().close;
    bars.push_back(barAt(8000, seed, price));
    EXPECT_TRUE(same(cached(cache, k, bars, w), full(k, bars, w)));
    EXPECT_EQ(cache.lastComputed(), 1u);
    // Other parameters, or another series, are never served from what is held.
    Kind other = k;
    other.args[0].value = 5;
    EXPECT_TRUE(same(cached(cache, other, bars, w), full(other, bars, w)));
    EXPECT_EQ(cache.lastComputed(), bars.size());
}

// Bars out of time order and repeated times have no shared axis; zero prices give flat
// stretches: the cache still gives what the full computation gives.
TEST(TargetSeriesCache, BarsOutOfOrderAndZeroPricesMatchTheFullComputation)
{
    std::vector<KlineInner> bars = walk(400);
    std::swap(bars[100], bars[101]);
    bars[200].time = bars[199].time;
    for (int i = 300; i < 320; ++i) bars[std::size_t(i)].open = bars[std::size_t(i)].close = bars[std::size_t(i)].high = bars[std::size_t(i)].low = 0;
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        TargetSeriesCache cache;
        for (int first : {0, 90, 195, 310}) {
            const TargetCompute::Window w = windowAt(bars, first, 60);
            EXPECT_TRUE(same(cached(cache, k, bars, w), full(k, bars, w))) << "window at " << first;
        }
        bars.back().close += 1;
        const TargetCompute::Window w = windowAt(bars, 350, 60);
        EXPECT_TRUE(same(cached(cache, k, bars, w), full(k, bars, w)));
    }
}

}  // namespace series_cache_test
