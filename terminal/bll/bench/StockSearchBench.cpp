// Search over a realistic market of 30,000 instruments, for texts of one, three and six
// characters (digits, letters and Chinese in turn, 18 texts per length so no single input is
// learnt). Baseline: one pass over the same instruments that only tests whether the code
// holds the text, the least any search must do.

#include <SarvikBLL/StockSearchCache.h>

#include "InstrumentFixtures.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

const QStringList& textsOfLength(int length)
{
    static const QStringList one = {"1", "6", "0", "7", "A", "B", "G", "M", "P", "T",
                                    QString::fromUtf8("\xe4\xb8\xad"), QString::fromUtf8("\xe5\x9b\xbd"),
                                    QString::fromUtf8("\xe5\xb9\xb3"), QString::fromUtf8("\xe5\xae\x89"),
                                    QString::fromUtf8("\xe9\x93\xb6"), "3", "C", "Z"};
    static const QStringList three = {"600", "000", "001", "700", "123", "APP", "GLO", "BAN", "TEC", "DAT",
                                      QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd\xe5\xb9\xb3"),
                                      QString::fromUtf8("\xe9\x93\xb6\xe8\xa1\x8c\xe7\xa7\x91"),
                                      QString::fromUtf8("\xe8\x83\xbd\xe6\xba\x90\xe5\x8c\xbb"), "ZGP", "PAY", "INC", "318", "999"};
    static const QStringList six = {"600519", "000001", "601318", "600000", "000700", "APPLE ", "GLOBAL", "ENERGY",
                                    "PHARMA", "SYSTEM", QString::fromUtf8("\xe4\xb8\xad\xe5\x9b\xbd\xe5\xb9\xb3\xe5\xae\x89\xe9\x93\xb6"),
                                    QString::fromUtf8("\xe7\x94\xb5\xe5\xad\x90\xe9\x87\x91\xe8\x9e\x8d\xe4\xb8\xad\xe5\x9b\xbd"),
                                    "ZGPAYH", "HOLDIN", "CAPITA", "601000", "300750", "MOTORS"};
    return length == 1 ? one : (length == 3 ? three : six);
}

void loadMarket()
{
    static const bool loaded = [] {
        StockSearchCache::getInstance()->Initialize(fixtures::market(30000));
        return true;
    }();
    (void)loaded;
}

void BM_StockSearch(benchmark::State& state)
{
    loadMarket();
    const QStringList& texts = textsOfLength(static_cast<int>(state.range(0)));
    StockSearchCache* cache = StockSearchCache::getInstance();
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        QList<StockSearch> result;
        cache->matchStockData(texts[i++ % texts.size()], result, 1);
        found += static_cast<size_t>(result.size());
        benchmark::DoNotOptimize(result);
    }
    state.counters["results_per_search"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_StockSearch)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_StockSearchBaselineCodeScan(benchmark::State& state)
{
    loadMarket();
    QList<StockSearch> all;
    StockSearchCache::getInstance()->GetAllStockSearch(all);
    const QStringList& texts = textsOfLength(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const QString& text = texts[i++ % texts.size()];
        int hits = 0;
        for (const StockSearch& s : all) hits += s.code.contains(text);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_StockSearchBaselineCodeScan)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
