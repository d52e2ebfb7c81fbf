// Price texts: Utility's formatting of 4096 distinct prices, against Qt's plain fixed-point
// conversion of the same values as the baseline. The figure asked for is values per second.

#include <SarvikBLL/Utility.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const std::vector<double>& prices()
{
    static const std::vector<double> values = [] {
        std::vector<double> v;
        unsigned seed = 7;
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1103515245u + 12345u;
            v.push_back((seed >> 8) % 1000000 / 1000.0 + (i % 3 == 0 ? 0.0 : 0.005));
        }
        return v;
    }();
    return values;
}

void BM_PriceText(benchmark::State& state)
{
    const auto& v = prices();
    size_t i = 0;
    for (auto _ : state) {
        QString text = Utility::doubleToQString(v[i++ & 4095], 2);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceText);

void BM_PriceTextHongKong(benchmark::State& state)
{
    const auto& v = prices();
    size_t i = 0;
    for (auto _ : state) {
        QString text = Utility::priceToStringByExhchange(v[i++ & 4095], 7);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceTextHongKong);

void BM_PriceTextBaselineQString(benchmark::State& state)
{
    const auto& v = prices();
    size_t i = 0;
    for (auto _ : state) {
        QString text = QString::number(v[i++ & 4095], 'f', 2);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceTextBaselineQString);

} // namespace
