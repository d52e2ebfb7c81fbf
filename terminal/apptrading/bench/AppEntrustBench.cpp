// Figures of the today's-orders page over 5,000 orders: a push for an order already shown (at
// row 0 and at row 4,999, to show the row index makes them alike), a push of a new order (at
// the top and at the bottom), a full refill after a
// filter change against inserting the same rows into a bare QTableWidget in the same run, and
// one debounced search refill.
#include "BenchApplication.h"
#include "AppEntrustWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikChartLib/CustomTable.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QMutexLocker>
#include <QTableWidget>

#include <memory>
#include <vector>

// Fills the channel's order cache as a list answer would.
struct OMSTradeChannelProbe {
    static void setOrders(const QList<TradeEntrustNodeData>& list)
    {
        OMSTradeChannel* ch = OMSTradeChannel::getInstance();
        QMutexLocker lock(&ch->m_entrustMutex);
        ch->m_entrustList = list;
    }
};

namespace entrustbench {

constexpr int kOrders = 5000;

QApplication& application()
{
    return *benchApplication();
}

TradeEntrustNodeData order(int i, int status)
{
    TradeEntrustNodeData d;
    d.orderId = QString::number(100000 + i);
    d.code = QStringLiteral("%1").arg(700 + i % 300, 5, 10, QLatin1Char('0'));
    d.name = QStringLiteral("Name %1").arg(i % 300);
    d.exchange = i % 4 == 0 ? 9 : 7;
    d.status = status;
    d.statusText = QStringLiteral("S%1").arg(status);
    d.side = i % 2 ? 1 : -1;
    d.openClose = 1;
    d.volume = 100 + i;
    d.price = 10 + (i % 97) * 0.05;
    d.orderType = 2;
    d.orderTypeText = QStringLiteral("Limit");
    // Distinct, descending order times: row i shows order i.
    d.insertTime = QDateTime(QDate(2026, 12, 18), QTime(16, 0)).addSecs(-i);
    d.insertTimeText = d.insertTime.toString(QStringLiteral("MM-dd hh:mm:ss"));
    d.instrumentInfo1 = 3;
    d.instrumentInfo2 = 1;
    d.instrumentInfo3 = -1;
    d.instrumentInfo4 = 3;
    return d;
}

QList<TradeEntrustNodeData> day(int status)
{
    QList<TradeEntrustNodeData> list;
    for (int i = 0; i < kOrders; ++i) list << order(i, status);
    return list;
}

// A page showing the day after the channel's list answer.
std::unique_ptr<AppEntrustWidget> shownPage(const QList<TradeEntrustNodeData>& list)
{
    application();
    auto page = std::make_unique<AppEntrustWidget>();
    page->setNoticeHook([](int, const QString&, const QString&) {});
    page->resize(1400, 800);
    page->show();
    page->setTradeLogin(true);
    OMSTradeChannelProbe::setOrders(list);
    page->slotRespEntrustList(QV::RspInfoField{});
    QApplication::processEvents();
    return page;
}

void BM_PushForShownOrder(benchmark::State& state)
{
    static std::unique_ptr<AppEntrustWidget> page = shownPage(day(2));
    const int first = static_cast<int>(state.range(0));
    // 16 distinct orders next to the row measured, each pushed with alternating statuses.
    std::vector<TradeEntrustNodeData> pushes;
    for (int k = 0; k < 16; ++k) {
        const int i = first == 0 ? k : first - k;
        for (int status : {3, 2}) {
            auto d = order(i, status);
            d.tradedVolume = status == 3 ? 10 + k : 0;
            pushes.push_back(d);
        }
    }
    size_t n = 0;
    for (auto _ : state) page->slotRespEntrustRtn(pushes[n++ % pushes.size()]);
    state.counters["row"] = first;
}
BENCHMARK(BM_PushForShownOrder)->Arg(0)->Arg(kOrders - 1)->Unit(benchmark::kMicrosecond);

// A pushed order new to the page with 5,000 shown: its row goes in at its sorted place, at the
// top (Arg 0, the newest order) or at the bottom (Arg 1, an order older than all), including
// the queued widgets of the rows in sight that follow in the next turn of the event loop.
void BM_PushOfNewOrder(benchmark::State& state)
{
    std::unique_ptr<AppEntrustWidget> page = shownPage(day(2));
    const bool last = state.range(0) != 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = order(kOrders + n, 2);
        d.orderId = QStringLiteral("N%1").arg(n++);
        d.insertTime = QDateTime(QDate(2026, 12, 18), QTime(16, 0)).addSecs(last ? -2 * kOrders - n : n + 1);
        state.ResumeTiming();
        page->slotRespEntrustRtn(d);
        QCoreApplication::sendPostedEvents(page.get(), QEvent::MetaCall);
    }
    state.counters["rows"] = page->entrustTable()->rowCount();
    state.counters["at"] = page->rowOfOrder(QStringLiteral("N%1").arg(n - 1));
}
BENCHMARK(BM_PushOfNewOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(400);

void BM_RefillAfterFilterChange(benchmark::State& state)
{
    static std::unique_ptr<AppEntrustWidget> page = shownPage(day(2));
    for (auto _ : state) {
        state.PauseTiming();
        page->applyFilter(3); // no cancelled order: the table empties
        QCoreApplication::sendPostedEvents(page.get(), QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        page->applyFilter(0);
    }
    state.counters["rows"] = page->entrustTable()->rowCount();
}
BENCHMARK(BM_RefillAfterFilterChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// The baseline: the same 5,000 rows of 17 text items inserted into a bare table.
void BM_BareTableInsert(benchmark::State& state)
{
    application();
    const QList<TradeEntrustNodeData> list = day(2);
    QTableWidget table(0, 17);
    table.resize(1400, 400);
    table.show();
    for (auto _ : state) {
        state.PauseTiming();
        table.setRowCount(0);
        state.ResumeTiming();
        for (int i = 0; i < list.size(); ++i) {
            const auto& d = list.at(i);
            table.insertRow(i);
            const QString texts[] = {d.code, d.name, d.statusText, QString::number(d.side), QString::number(d.price),
                                     QString::number(d.volume), QString::number(d.tradedVolume), QStringLiteral("--"),
                                     QString::number(d.tradedAmount, 'f', 2), QString(), d.orderTypeText,
                                     d.insertTimeText, d.updateTimeText, d.orderId, d.clientOrderId, d.statusInfo,
                                     QString()};
            for (int c = 0; c < 17; ++c) table.setItem(i, c, new QTableWidgetItem(texts[c]));
        }
    }
}
BENCHMARK(BM_BareTableInsert)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each refill starts from the full table of 5,000 orders (the first key stroke's case). The
// rows in sight get their widgets in the refill; the margin around them follows in the next
// turn of the event loop, which the second figure (Arg 1) includes.
void BM_DebouncedSearchRefill(benchmark::State& state)
{
    static std::unique_ptr<AppEntrustWidget> page = shownPage(day(2));
    const bool withMargin = state.range(0) != 0;
    // 16 distinct texts, each matching a different set of rows.
    QStringList texts;
    for (int k = 0; k < 16; ++k) texts << QStringLiteral("0%1").arg(70 + k);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        page->searchEdit()->blockSignals(true);
        page->searchEdit()->clear();
        page->applyFilter(3);
        page->applyFilter(0);
        page->searchEdit()->setText(texts.at(n++ % texts.size()));
        page->searchEdit()->blockSignals(false);
        // What the event loop does between key strokes: queued calls and deferred deletes.
        QCoreApplication::sendPostedEvents(page.get(), QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
        page->slotHandleDebouncedInput();
        if (withMargin) QCoreApplication::sendPostedEvents(page.get(), QEvent::MetaCall);
    }
    state.counters["rows"] = page->entrustTable()->rowCount();
    state.counters["margin"] = withMargin;
}
BENCHMARK(BM_DebouncedSearchRefill)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(16);

} // namespace entrustbench
