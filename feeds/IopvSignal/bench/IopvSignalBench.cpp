#include <QV/feeds/IopvSignal/IopvSignal.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A 300-constituent ETF: mostly stocks, a few special and cash-like components.
struct Etf300 {
    std::vector<IopvComponent> items = std::vector<IopvComponent>(300);
    IopvComponent* head = nullptr;
    IopvBasket basket{};
    IopvEtfValues etf{};
    IopvFees fees{0.0003, 0.001, 0.0002, 5, 5, 0.002, 0.002};
    IopvThresholds th{};
    EtfIopvRecord record{};

    Etf300()
    {
        for (size_t i = 0; i < items.size(); ++i) {
            IopvComponent& c = items[i];
            std::memset(&c, 0, sizeof c);
            c.next = i + 1 < items.size() ? &items[i + 1] : nullptr;
            c.kind = i % 50 == 7 ? 3 : i % 60 == 11 ? 2 : 0;
            c.mode = static_cast<int32_t>(i % 4);
            c.fixedAmount = 1000.0 + i;
            c.buyValue1 = 10000.0 + i * 3.5;
            c.sellValue1 = c.buyValue1 - 10;
            c.buyValue2 = c.buyValue1 + 5;
            c.sellValue2 = c.sellValue1 - 5;
        }
        head = &items[0];
        basket.componentCount = 300;
        basket.components = &head;
        etf.etfBuyValue1 = etf.etfBuyValue2 = 3.2e6;
        etf.etfSellValue1 = etf.etfSellValue2 = 3.19e6;
        record.unitShares = 1000000;
        record.feeTradeCount = 300;
        record.referenceValue = 3e6;
        record.maxCashRatio = 0.5;
        th.premiumThreshold1 = th.premiumThreshold2 = 0.001;
        th.discountThreshold1 = th.discountThreshold2 = 0.001;
    }
};

void BM_CalcIopvPrecise300(benchmark::State& state)
{
    Etf300 e;
    for (auto _ : state) {
        calcIopvPrecise(&e.basket, &e.etf, &e.fees, &e.th, &e.record);
        benchmark::DoNotOptimize(e.record);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcIopvPrecise300);

// Baseline: a plain walk over the same list summing the four valuations, the least any
// calculation over this basket has to do.
void BM_BaselinePlainWalk300(benchmark::State& state)
{
    Etf300 e;
    for (auto _ : state) {
        double b1 = 0, s1 = 0, b2 = 0, s2 = 0;
        for (const IopvComponent* c = e.head; c != nullptr; c = c->next) {
            b1 += c->buyValue1;
            s1 += c->sellValue1;
            b2 += c->buyValue2;
            s2 += c->sellValue2;
        }
        benchmark::DoNotOptimize(b1 + s1 + b2 + s2);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselinePlainWalk300);

} // namespace
