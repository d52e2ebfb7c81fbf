// The overlay picker over a 30,000-instrument catalogue: one keystroke's search against a
// plain QString::contains loop over the same upper-cased keys, over distinct typed texts.

#include "TimerSpiritEdline.h"
#include "TimerSpiritModel.h"
#include "TimerSpiritWindow.h"

#include <SarvikBLL/StockSearch.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace {

QApplication& spiritBenchApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                      : new QApplication(argc, argv);
    return *a;
}

const QList<StockSearch>& catalogue30000()
{
    static const QList<StockSearch> list = [] {
        QList<StockSearch> out;
        const char* words[] = {"Bank", "Holdings", "Tech", "Energy", "Motor", "Pharma", "Land", "Media"};
        for (int i = 0; i < 30000; ++i) {
            StockSearch s;
            s.kind = 0;
            s.exchange = 5 + i % 6;
            s.code = QString::number(100000 + i * 7);
            s.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % 8]), QLatin1String(words[(i / 8) % 8])).arg(i);
            s.shortName = QStringLiteral("%1%2").arg(QChar('A' + i % 26)).arg(QChar('A' + (i / 26) % 26));
            s.exchangeName = QStringLiteral("EX%1").arg(s.exchange);
            out.append(s);
        }
        return out;
    }();
    return list;
}

// Sixteen distinct keystroke texts, so no single input is learnt.
const QStringList& typedTexts()
{
    static const QStringList texts = {"6",   "1002", "bank", "HO",  "tech 1", "ab",  "999", "motor",
                                      "ZZ",  "3",    "land", "LA",  "media",  "7",   "12",  "energy"};
    return texts;
}

// One keystroke as the popup runs it: the input's text changes, the matches are found and
// the list model is reset to them with row 0 current. Argument 0: sixteen unrelated texts in
// turn; 1: typing on ("1", "10", "100", ...), where each text holds the one before.
void BM_PickerKeystroke(benchmark::State& state)
{
    spiritBenchApp();
    TimerSpiritWindow window;
    window.setCatalogue([](QList<StockSearch>& out) { out.append(catalogue30000()); });
    window.show();  // reads the catalogue and upper-cases its keys, once per opening
    const QStringList typingOn = {"1", "10", "100", "1001", "10012", "100126"};
    const QStringList& texts = state.range(0) ? typingOn : typedTexts();
    int i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const int at = i++ % texts.size();
        if (state.range(0) && at == 0) window.input()->clear();  // deleting keeps the rows
        window.input()->setText(texts.at(at));
        found += std::size_t(window.resultModel()->rowCount());
    }
    state.counters["rows_per_keystroke"] = double(found) / double(state.iterations());
    window.hide();
}
BENCHMARK(BM_PickerKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: the same three fields per instrument, already upper-cased, tested with
// QString::contains and nothing else.
void BM_PickerContainsBaseline(benchmark::State& state)
{
    spiritBenchApp();
    struct Keys {
        QString code, name, abbreviation;
    };
    std::vector<Keys> keys;
    for (const StockSearch& s : catalogue30000()) keys.push_back({s.code.toUpper(), s.name.toUpper(), s.shortName.toUpper()});
    int i = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const QString key = typedTexts().at(i++ % typedTexts().size()).trimmed().toUpper();
        std::size_t n = 0;
        for (const Keys& k : keys)
            if (k.code.contains(key) || k.name.contains(key) || k.abbreviation.contains(key)) ++n;
        found += n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["rows_per_keystroke"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PickerContainsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
