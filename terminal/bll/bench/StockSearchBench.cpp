// Search over a realistic market of 30,000 instruments, for the text shapes a user types into
// the keyboard wizard: one digit, one letter, three letters, two Chinese characters, six
// characters (a whole code or word); many texts of each shape in turn, so no single input is
// learnt. Baselines over the same instruments in the same run: a plain case-insensitive scan of
// every searched field (name, code, short name) that only counts the hits, the same scan
// returning its hits, a scan that only tests whether the code holds the text, and copying a
// one-character answer.
// One-character texts share an answer ranked on first use; their first use after a rebuild
// is measured on its own, and so is the rebuild (time, and the heap the loaded cache holds).

#include <SarvikBLL/StockSearchCache.h>

#include "InstrumentFixtures.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <malloc.h>

namespace {

enum Shape { OneDigit, OneLetter, ThreeLetters, TwoChinese, SixCharacters };

QString hanzi(int i)
{
    static const char* const chars[] = {"\xe4\xb8\xad", "\xe5\x9b\xbd", "\xe5\xb9\xb3", "\xe5\xae\x89", "\xe9\x93\xb6",
                                        "\xe8\xa1\x8c", "\xe7\xa7\x91", "\xe6\x8a\x80", "\xe8\x83\xbd", "\xe6\xba\x90",
                                        "\xe5\x8c\xbb", "\xe8\x8d\xaf", "\xe7\x94\xb5", "\xe5\xad\x90", "\xe9\x87\x91",
                                        "\xe8\x9e\x8d"};
    return QString::fromUtf8(chars[i % 16]);
}

const QStringList& texts(int shape)
{
    static const QStringList digits = {"1", "6", "0", "7", "3", "2", "9", "5", "8", "4"};
    static const QStringList letters = [] {
        QStringList out;
        for (char c = 'A'; c <= 'Z'; ++c) out << QString(QChar(c));
        return out;
    }();
    static const QStringList three = {"APP", "GLO", "BAN", "TEC", "DAT", "ZGP", "PAY", "INC", "HOL",
                                      "SYS", "FOO", "MOT", "CLO", "GOL", "RET", "MIC", "ENE", "PHA"};
    static const QStringList chinese = [] {
        QStringList out;
        for (int i = 0; i < 18; ++i) out << hanzi(i) + hanzi(i * 7 + 3);
        return out;
    }();
    static const QStringList six = {"600519", "000001", "601318", "600000", "000700", "APPLE ", "GLOBAL", "ENERGY",
                                    "PHARMA", "SYSTEM", hanzi(0) + hanzi(1) + hanzi(2) + hanzi(3) + hanzi(4) + hanzi(5),
                                    hanzi(12) + hanzi(13) + hanzi(14) + hanzi(15) + hanzi(0) + hanzi(1), "ZGPAYH",
                                    "HOLDIN", "CAPITA", "601000", "300750", "MOTORS"};
    switch (shape) {
    case OneDigit: return digits;
    case OneLetter: return letters;
    case ThreeLetters: return three;
    case TwoChinese: return chinese;
    default: return six;
    }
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
    const QStringList& list = texts(static_cast<int>(state.range(0)));
    StockSearchCache* cache = StockSearchCache::getInstance();
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        QList<StockSearch> result;
        cache->matchStockData(list[i++ % list.size()], result, 1);
        found += static_cast<size_t>(result.size());
        benchmark::DoNotOptimize(result);
    }
    state.counters["results_per_search"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_StockSearch)->DenseRange(OneDigit, SixCharacters)->Unit(benchmark::kMillisecond);

// The first search of each one-character text after a rebuild, which ranks its answer (later
// ones share it): the index is rebuilt outside the timing before every search.
void BM_StockSearchOneCharacterFirstUse(benchmark::State& state)
{
    const auto market = fixtures::market(30000);
    StockSearchCache* cache = StockSearchCache::getInstance();
    const QStringList& list = texts(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cache->Initialize(market);
        state.ResumeTiming();
        QList<StockSearch> result;
        cache->matchStockData(list[i++ % list.size()], result, 1);
        benchmark::DoNotOptimize(result);
    }
    cache->Initialize(market);
}
BENCHMARK(BM_StockSearchOneCharacterFirstUse)->DenseRange(OneDigit, OneLetter)->Iterations(26)->Unit(benchmark::kMillisecond);

void BM_StockSearchBaselinePlainScan(benchmark::State& state)
{
    loadMarket();
    QList<StockSearch> all;
    StockSearchCache::getInstance()->GetAllStockSearch(all);
    const QStringList& list = texts(static_cast<int>(state.range(0)));
    int i = 0;
    size_t found = 0;
    for (auto _ : state) {
        const QString& text = list[i++ % list.size()];
        int hits = 0;
        for (const StockSearch& s : all)
            hits += s.name.contains(text, Qt::CaseInsensitive) || s.code.contains(text, Qt::CaseInsensitive) ||
                    s.shortName.contains(text, Qt::CaseInsensitive);
        found += static_cast<size_t>(hits);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits_per_scan"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}
BENCHMARK(BM_StockSearchBaselinePlainScan)->DenseRange(OneDigit, SixCharacters)->Unit(benchmark::kMillisecond);

// The same scan returning what it found as a search does (records copied into the caller's
// list, unranked): the floor of a search whose text matches thousands of instruments.
void BM_StockSearchBaselinePlainScanWithResults(benchmark::State& state)
{
    loadMarket();
    QList<StockSearch> all;
    StockSearchCache::getInstance()->GetAllStockSearch(all);
    const QStringList& list = texts(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const QString& text = list[i++ % list.size()];
        QList<StockSearch> result;
        for (const StockSearch& s : all)
            if (s.name.contains(text, Qt::CaseInsensitive) || s.code.contains(text, Qt::CaseInsensitive) ||
                s.shortName.contains(text, Qt::CaseInsensitive))
                result.append(s);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_StockSearchBaselinePlainScanWithResults)->DenseRange(OneDigit, SixCharacters)->Unit(benchmark::kMillisecond);

// Copying a ranked one-character answer into a list of the caller's own, with every record
// and text already in cache: the floor of making such an answer at all (one node per record).
void BM_StockSearchBaselineCopyAnswer(benchmark::State& state)
{
    loadMarket();
    std::vector<QList<StockSearch>> answers;
    for (const QString& text : texts(static_cast<int>(state.range(0)))) {
        answers.emplace_back();
        StockSearchCache::getInstance()->matchStockData(text, answers.back(), 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        QList<StockSearch> copy = answers[i++ % answers.size()];
        copy.detach();
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        copy = QList<StockSearch>();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StockSearchBaselineCopyAnswer)->DenseRange(OneDigit, OneLetter)->Unit(benchmark::kMillisecond);

void BM_StockSearchBaselineCodeScan(benchmark::State& state)
{
    loadMarket();
    QList<StockSearch> all;
    StockSearchCache::getInstance()->GetAllStockSearch(all);
    const QStringList& list = texts(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        const QString& text = list[i++ % list.size()];
        int hits = 0;
        for (const StockSearch& s : all) hits += s.code.contains(text);
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_StockSearchBaselineCodeScan)->DenseRange(OneDigit, SixCharacters)->Unit(benchmark::kMillisecond);

// A whole rebuild from the market data centre's records; heap_MB is what the cache holds for
// the 30,000 instruments beyond an empty cache (records, listings and the search index).
void BM_StockSearchRebuild(benchmark::State& state)
{
    const auto market = fixtures::market(30000);
    StockSearchCache* cache = StockSearchCache::getInstance();
    cache->Initialize(std::vector<Market::QuoteDef::QuoteInstrumentInfo>());
    const double empty = static_cast<double>(mallinfo2().uordblks);
    for (auto _ : state) cache->Initialize(market);
    state.counters["heap_MB"] = (static_cast<double>(mallinfo2().uordblks) - empty) / 1e6;
}
BENCHMARK(BM_StockSearchRebuild)->Unit(benchmark::kMillisecond);

} // namespace
