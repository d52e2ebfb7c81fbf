// Figures of the order entry: the price step and grid check per price, and the ladder under
// books pushed from the channel's thread (the write, and a repaint against painting the same
// rows into an image in the same run).
#include "BenchApplication.h"
#include "PriceTickRule.h"
#include "SellOrBuyWidget.h"

#include <SarvikBLL/Utility.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

std::vector<double> pricesPerBand()
{
    // At least 16 distinct prices in every band of table A, so no single input is learnt.
    const double bounds[] = {0, 0.25, 0.5, 10, 20, 100, 200, 500, 1000, 2000, 5000, 9995};
    std::vector<double> prices;
    for (size_t b = 0; b + 1 < std::size(bounds); ++b)
        for (int i = 0; i < 16; ++i) prices.push_back(bounds[b] + (bounds[b + 1] - bounds[b]) * (i + 0.37) / 16.0);
    return prices;
}

void BM_StepAndGridCheck(benchmark::State& state)
{
    PriceTickRule rule;
    rule.stockType = 7;
    rule.market = 1;
    const std::vector<double> prices = pricesPerBand();
    size_t i = 0;
    for (auto _ : state) {
        double spread = 0;
        const double p = prices[i++ % prices.size()];
        const double up = rule.stepped(p, 1, spread);
        benchmark::DoNotOptimize(rule.isOnGrid(up));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepAndGridCheck);

std::vector<SimulationTradeSellBuyStruct> books()
{
    std::vector<SimulationTradeSellBuyStruct> out;
    for (int n = 0; n < 16; ++n) {
        SimulationTradeSellBuyStruct b;
        for (int i = 0; i < 5; ++i) {
            SimulationTradeSellBuyStruct::Row a, d;
            a.price.value = 10 + 0.01 * (i + n);
            a.price.text = QString::number(a.price.value, 'f', 2);
            a.volume.value = 1000 + 37 * n + i;
            a.volume.text = QString::number(a.volume.value, 'f', 0);
            d = a;
            d.price.value = 9.99 - 0.01 * (i + n);
            d.price.text = QString::number(d.price.value, 'f', 2);
            b.sell.append(a);
            b.buy.append(d);
        }
        out.push_back(b);
    }
    return out;
}

QApplication* app()
{
    return benchApplication();
}

void BM_LadderWriteOnChannelThread(benchmark::State& state)
{
    app();
    SellOrBuyWidget ladder;
    const auto key = Utility::convertKey(QStringLiteral("00700"), 7);
    ladder.switchInstrument(key);
    const auto bk = books();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ladder.updateLevels(bk[i++ % bk.size()], key, -1));
    QCoreApplication::processEvents();
}
BENCHMARK(BM_LadderWriteOnChannelThread);

void BM_LadderRepaint(benchmark::State& state)
{
    app();
    SellOrBuyWidget ladder;
    ladder.resize(200, 320);
    const auto key = Utility::convertKey(QStringLiteral("00700"), 7);
    ladder.switchInstrument(key);
    ladder.updateRects();
    const auto bk = books();
    QImage image(ladder.size(), QImage::Format_ARGB32_Premultiplied);
    size_t i = 0;
    for (auto _ : state) {
        ladder.updateLevels(bk[i++ % bk.size()], key, -1);
        ladder.render(&image);
    }
}
BENCHMARK(BM_LadderRepaint)->Unit(benchmark::kMicrosecond);

// The baseline: the same rows painted straight into an image.
void BM_SameRowsIntoImage(benchmark::State& state)
{
    app();
    QImage image(200, 320, QImage::Format_ARGB32_Premultiplied);
    const auto bk = books();
    size_t i = 0;
    QFont font;
    font.setPixelSize(12);
    for (auto _ : state) {
        const auto& b = bk[i++ % bk.size()];
        QPainter p(&image);
        p.setFont(font);
        p.fillRect(image.rect(), QColor(30, 43, 61));
        for (int k = 0; k < 5; ++k) {
            p.setPen(QColor(255, 55, 55));
            p.drawText(QRect(40, 150 - 30 * k, 70, 30), Qt::AlignLeft | Qt::AlignVCenter, b.sell[k].price.text);
            p.drawText(QRect(110, 150 - 30 * k, 70, 30), Qt::AlignRight | Qt::AlignVCenter, b.sell[k].volume.text);
            p.drawText(QRect(40, 180 + 30 * k, 70, 30), Qt::AlignLeft | Qt::AlignVCenter, b.buy[k].price.text);
            p.drawText(QRect(110, 180 + 30 * k, 70, 30), Qt::AlignRight | Qt::AlignVCenter, b.buy[k].volume.text);
        }
    }
}
BENCHMARK(BM_SameRowsIntoImage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
