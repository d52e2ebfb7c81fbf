// The assets panel under a fresh assets map: applied and repainted on the GUI thread, against
// painting the same blocks into an image in the same run.
#include "BenchApplication.h"
#include "AppAssetPanel.h"

#include <SarvikBLL/SystemSingleton.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

namespace {

QApplication* assetsApp()
{
    return benchApplication();
}

// Sixteen different maps, so no single input is learnt.
std::vector<AssetsMap> assetMaps()
{
    std::vector<AssetsMap> maps;
    for (int n = 0; n < 16; ++n) {
        AssetsMap map;
        for (int key = 0; key < 6; ++key) {
            rtnAssetsdata d;
            d.totalAssets = 100000 + 1234.5 * n + key;
            d.holdingValue = 50000 - 77.7 * n;
            d.withdrawable = 20000 + 3.3 * n;
            d.cash = 1000 * n;
            d.availableFund = -500 + 100 * n;
            d.netAssets = 70000 + n;
            d.owed = n;
            d.marginPower = 30000 + 11 * n;
            d.credit = 10000;
            d.frozenOther = 12.5 * n;
            d.totalValue = (n % 2 ? -1 : 1) * 321.25 * n;
            d.positionProfit = 99.5 * n - 700;
            d.riskRatio = 0.1 * n;
            d.t0Count = n % 4;
            map.insert(static_cast<StockMarket>(key), d);
        }
        map[StockMarketUSD].currencyExchangeRate = 7.8;
        map[StockMarketCNY].currencyExchangeRate = 1.1;
        maps.push_back(map);
    }
    return maps;
}

std::unique_ptr<AppAssetPanel> shownPanel()
{
    assetsApp();
    ReceiveLoginData login;
    login.funds_info.type = QStringLiteral("1");
    SystemSingleton::getInstance()->setUserInfo(login);
    auto panel = std::make_unique<AppAssetPanel>();
    panel->setSessionCheck([] { return true; });
    panel->resize(520, panel->countHeight() + 40);
    panel->show();
    QApplication::processEvents();
    return panel;
}

void BM_AssetsMapAppliedAndRepainted(benchmark::State& state)
{
    auto panel = shownPanel();
    const std::vector<AssetsMap> maps = assetMaps();
    size_t i = 0;
    for (auto _ : state) {
        panel->slotRtnAssets(maps[i++ % maps.size()]);
        panel->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssetsMapAppliedAndRepainted)->Unit(benchmark::kMicrosecond);

void BM_SameAssetBlocksIntoImage(benchmark::State& state)
{
    auto panel = shownPanel();
    const std::vector<AssetsMap> maps = assetMaps();
    // The same blocks as shown, drawn into images of their own: the cost of the painting alone.
    panel->slotRtnAssets(maps.front());
    std::vector<QImage> images;
    for (size_t n = 0; n < maps.size(); ++n) images.emplace_back(panel->size(), QImage::Format_ARGB32_Premultiplied);
    size_t i = 0;
    for (auto _ : state) {
        QImage& image = images[i++ % images.size()];
        panel->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameAssetBlocksIntoImage)->Unit(benchmark::kMicrosecond);

} // namespace
