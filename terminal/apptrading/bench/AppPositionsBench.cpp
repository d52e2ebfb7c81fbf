// Positions: a pushed price row on the quote thread (one lookup under the lock), and the
// one-second re-valuation with its cell updates on the GUI thread, for 50 instruments.

#include "BenchApplication.h"
#include "AppPositionsWidget.h"

#include <SarvikBLL/communication/QuoteDef.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

QApplication* positionsBenchApp()
{
    return benchApplication();
}

// The application must exist before the page member is built.
struct PositionsBenchPageApp {
    PositionsBenchPageApp() { positionsBenchApp(); }
};

struct PositionsBenchPage : PositionsBenchPageApp {
    PositionsBenchPage()
    {
        for (int i = 0; i < 50; ++i) {
            TradePositionNodeData p;
            p.code = QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0'));
            p.exchange = i % 2 ? 7 : 10;
            p.volume = p.volumeInt = 100 + i;
            p.costPrice = 10 + i;
            p.lastPrice = 10 + i;
            p.exchangeRate = 1;
            list << p;
        }
        page.setSubscriber({[](const auto&) {}, [] {}});
        page.setPositionSource([this] { return list; });
        page.resize(1200, 800);
        page.show();
        QV::RspInfoField ok{};
        page.slotRespTradePosition(ok);
        page.waitSubscriptions();
        // Sixteen different batches of ten rows each, so no single input is learnt.
        for (int b = 0; b < 16; ++b) {
            std::vector<Market::QuoteDef::NewSmallBasic> batch;
            for (int r = 0; r < 10; ++r) {
                const TradePositionNodeData& p = list[(b * 7 + r * 3) % 50];
                Market::QuoteDef::NewSmallBasic row;
                row.key.exchange = p.exchange;
                const QByteArray code = p.code.toLatin1();
                row.key.setCode(code.constData(), static_cast<std::size_t>(code.size()));
                row.last = p.lastPrice + 0.01 * (b + 1);
                batch.push_back(row);
            }
            batches.push_back(batch);
        }
    }
    QList<TradePositionNodeData> list;
    AppPositionsWidget page;
    std::vector<std::vector<Market::QuoteDef::NewSmallBasic>> batches;
};

void BM_PositionPushPerRow(benchmark::State& state)
{
    PositionsBenchPage bench;
    std::size_t i = 0;
    for (auto _ : state) bench.page.recePushPositionData(bench.batches[i++ % bench.batches.size()]);
    state.SetItemsProcessed(state.iterations() * 10);
    state.SetLabel("per batch of 10 rows; items/s gives rows");
}
BENCHMARK(BM_PositionPushPerRow)->Unit(benchmark::kMicrosecond);

void BM_PositionTickWithCells(benchmark::State& state)
{
    PositionsBenchPage bench;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.page.recePushPositionData(bench.batches[i++ % bench.batches.size()]);
        state.ResumeTiming();
        bench.page.onRefreshTimeout();
    }
    state.SetLabel("re-value 50 positions, update their cells, emit the totals");
}
BENCHMARK(BM_PositionTickWithCells)->Unit(benchmark::kMicrosecond);

} // namespace
