// The trading page: building it with its five panels and the layout load, and switching to it
// (activation, the quote panel's stock again, the first paint), offscreen with the account
// checks answered at once.

#include "BenchApplication.h"

#include <SarvikAppTrading/SarvikAppTrading.h>

#include "TradingPanel.h"

#include <SarvikBLL/SettingSingleton.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void pageBenchSetup()
{
    static bool done = [] {
        benchApplication();
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        SettingSingleton::getInstance()->Initialize();
        SettingSingleton::getInstance()->InitializeCurrentUserData();
        auto& s = SarvikAppTrading::services();
        s.screenRect = [](const QWidget*) { return QRect(0, 0, 1920, 1040); };
        s.passwordCheck = [] { return 1; };
        s.bindCheck = [](QVector<QString>& answer) { answer = {QStringLiteral("0"), QStringLiteral("0"), QString()}; };
        s.loadQuantities = [] {};
        return true;
    }();
    (void)done;
}

void BM_TradingPageConstruction(benchmark::State& state)
{
    pageBenchSetup();
    for (auto _ : state) {
        auto page = std::make_unique<SarvikAppTrading>(nullptr, false);
        page->tradingPanel()->ownsOrderSystem = false;
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        page->waitForChecks(5000);
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TradingPageConstruction)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TradingPageSwitchTo(benchmark::State& state)
{
    pageBenchSetup();
    SarvikAppTrading page(nullptr, false);
    page.tradingPanel()->ownsOrderSystem = false;
    page.resize(1849, 953);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        page.SetActivate(true);
        // Everything the page shows, painted once.
        benchmark::DoNotOptimize(page.grab());
        QApplication::processEvents();
        state.PauseTiming();
        page.SetActivate(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    page.waitForChecks(5000);
}
BENCHMARK(BM_TradingPageSwitchTo)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
