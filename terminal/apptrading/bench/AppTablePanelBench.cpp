// The table host on the GUI thread: building it (its title strip and the page on view), the
// switch to the history tab followed by a history answer of 1,000 records, and the switch back
// to the positions tab with 200 positions.

#include "BenchApplication.h"
#include "AppHistoryWidget.h"
#include "AppPositionsWidget.h"
#include "AppTablePanel.h"

#include <SarvikChartLib/PRadioButton.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sixteen different answers, so no single input is learnt.
std::vector<EntrustAnswer> historyAnswers()
{
    const char* exchanges[] = {"HKEX", "NASDAQ", "NYSE", "SESH", "SESZ"};
    std::vector<EntrustAnswer> answers(16);
    for (int a = 0; a < 16; ++a) {
        answers[a].header.response_code = 0;
        for (int i = 0; i < 1000; ++i) {
            const int k = i + a * 1000;
            AppEntrustResponseData_Node r;
            r.exchange = r.stock_info.exchange = QString::fromLatin1(exchanges[k % 5]);
            r.code = r.stock_info.code = QStringLiteral("%1").arg((k * 7919) % 5000, 5, 10, QChar('0'));
            r.stock_info.name = QStringLiteral("Name %1").arg((k * 31) % 997);
            r.orderqty = 100 + (k * 13) % 900;
            r.orderprice = 10 + ((k * 17) % 1000) / 100.0;
            r.orderstatus = QStringLiteral("Filled");
            r.orderstatusval = QString::number(k % 8);
            r.orderdatetime = QStringLiteral("2024-%1-%2 09:30:00")
                                  .arg(1 + k % 12, 2, 10, QChar('0'))
                                  .arg(1 + (k * 3) % 28, 2, 10, QChar('0'));
            r.order_seq = QString::number((k * 104729) % 1000000);
            answers[static_cast<std::size_t>(a)].data.details.append(r);
        }
    }
    return answers;
}

void BM_TablePanelConstruction(benchmark::State& state)
{
    benchApplication();
    for (auto _ : state) {
        auto panel = std::make_unique<AppTablePanel>();
        benchmark::DoNotOptimize(panel.get());
        state.PauseTiming();
        panel.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("title strip and the positions page");
}
BENCHMARK(BM_TablePanelConstruction)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each run: a fresh host on the positions tab, a click on the history tab, the answer of its
// query and the paint that follows.
void BM_TablePanelHistoryTabAndFill(benchmark::State& state)
{
    benchApplication();
    std::vector<EntrustAnswer> answers = historyAnswers();
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto panel = std::make_unique<AppTablePanel>();
        panel->positionsPage()->setSubscriber({[](const auto&) {}, [] {}});
        panel->resize(1400, 500);
        panel->show();
        QApplication::processEvents();
        state.ResumeTiming();

        emit panel->tab(3)->SigClicked();
        AppHistoryWidget* history = panel->historyPage();
        history->takeEntrustAnswer(history->latestQuery(), answers[i++ % answers.size()]);
        benchmark::DoNotOptimize(panel->grab());

        state.PauseTiming();
        panel.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("history tab shown, 1,000 records taken, painted");
}
BENCHMARK(BM_TablePanelHistoryTabAndFill)->Unit(benchmark::kMillisecond)->Iterations(20);

// Back to the positions tab from today's orders, logged in with 200 positions: the page's
// refill and the paint that follows.
void BM_TablePanelPositionsTab(benchmark::State& state)
{
    benchApplication();
    QList<TradePositionNodeData> list;
    for (int i = 0; i < 200; ++i) {
        TradePositionNodeData p;
        p.code = QStringLiteral("%1").arg(i + 1, 5, 10, QChar('0'));
        p.exchange = i % 2 ? 7 : 10;
        p.volume = p.volumeInt = 100 + i;
        p.costPrice = 10 + i;
        p.lastPrice = 10.5 + i;
        p.exchangeRate = 1;
        list << p;
    }
    AppTablePanel panel;
    panel.setLoginStatusSource([] { return true; });
    panel.setAccountSource([] { return QStringLiteral("B1"); });
    panel.positionsPage()->setSubscriber({[](const auto&) {}, [] {}});
    panel.positionsPage()->setPositionSource([&list] { return list; });
    panel.resize(1400, 500);
    panel.show();
    panel.receiveMessage(QVariant::fromValue(4));
    QV::RspInfoField ok{};
    panel.positionsPage()->slotRespTradePosition(ok);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        emit panel.tab(2)->SigClicked();
        QApplication::processEvents();
        state.ResumeTiming();
        emit panel.tab(1)->SigClicked();
        benchmark::DoNotOptimize(panel.grab());
    }
    state.SetLabel("positions tab shown again, 200 rows refilled, painted");
}
BENCHMARK(BM_TablePanelPositionsTab)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
