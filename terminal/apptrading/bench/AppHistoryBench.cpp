// History of 20,000 records: a market filter, a search text or a sort change rebuilds the
// display list and adds its first page of rows.

#include "BenchApplication.h"
#include "AppHistoryWidget.h"

#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/PRadioButton.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

namespace {

QApplication* historyBenchApp()
{
    return benchApplication();
}

// The application must exist before the page member is built.
struct HistoryBenchPageApp {
    HistoryBenchPageApp() { historyBenchApp(); }
};

struct HistoryBenchPage : HistoryBenchPageApp {
    HistoryBenchPage()
    {
        page.resize(1400, 700);
        page.show();
        page.searchButton()->click();
        EntrustAnswer answer;
        answer.header.response_code = 0;
        const char* exchanges[] = {"HKEX", "NASDAQ", "NYSE", "SESH", "SESZ"};
        for (int i = 0; i < 20000; ++i) {
            AppEntrustResponseData_Node r;
            r.exchange = r.stock_info.exchange = QString::fromLatin1(exchanges[i % 5]);
            r.code = r.stock_info.code = QStringLiteral("%1").arg((i * 7919) % 5000, 5, 10, QChar('0'));
            r.stock_info.name = QStringLiteral("Name %1").arg((i * 31) % 997);
            r.orderqty = 100 + (i * 13) % 900;
            r.orderprice = 10 + ((i * 17) % 1000) / 100.0;
            r.orderdatetime = QStringLiteral("2024-%1-%2 09:30:00").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + (i * 3) % 28, 2, 10, QChar('0'));
            r.order_seq = QString::number((i * 104729) % 1000000);
            answer.data.details.append(r);
        }
        page.takeEntrustAnswer(page.latestQuery(), answer);
    }
    AppHistoryWidget page;
};

void BM_HistoryMarketFilter(benchmark::State& state)
{
    HistoryBenchPage bench;
    int i = 0;
    for (auto _ : state) bench.page.slotButtonToggled(i++ % 4, true);
    state.SetLabel("20,000 records: filter and first page");
}
BENCHMARK(BM_HistoryMarketFilter)->Unit(benchmark::kMillisecond);

void BM_HistorySearchText(benchmark::State& state)
{
    HistoryBenchPage bench;
    const char* texts[] = {"1", "00", "12", "", "3", "45"};
    int i = 0;
    for (auto _ : state) bench.page.searchEdit()->setText(QString::fromLatin1(texts[i++ % 6]));
    state.SetLabel("20,000 records: search text and first page");
}
BENCHMARK(BM_HistorySearchText)->Unit(benchmark::kMillisecond);

// One design column per run (its argument), ascending and descending in turn.
void BM_HistorySort(benchmark::State& state)
{
    HistoryBenchPage bench;
    QHeaderView* header = bench.page.entrustTable()->horizontalHeader();
    const int column = bench.page.entrustColumnOf(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        header->setSortIndicator(column, i++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        emit header->sectionClicked(column);
    }
    state.SetLabel("20,000 records: sort by the column and first page");
}
BENCHMARK(BM_HistorySort)->Arg(0)->Arg(1)->Arg(4)->Arg(5)->Arg(9)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
