// Speed of the market quote table with a 3,000-instrument block and 40 rows on view:
//   PushList      the push thread's share of one list (check and keep the newest)
//   ApplyList     the GUI thread's apply of one list (cells built, rows handed over, painted)
//   PaintOnly     the baseline: painting the same rows into an image, nothing built
//   ScrollStep    one step of the vertical bar (repaint from the cache)
// Counters: applies queued per list pushed, requests per settled scroll.
#include "EmbeddedWidget.h"
#include "SarvikQuoteTable.h"

#include "FakeQuoteCentre.h"

#include <SharedGlobals/LTranslater.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr int kInstruments = 3000;
constexpr int kLists = 16;  // distinct lists, so no input is learnt

struct Fixture {
    FakeQuoteCentre centre;
    std::unique_ptr<SarvikQuoteTable> table;
    QString block;
    std::vector<QList<SarvikQuoteTableDataPtr>> lists;
    int stamp = 1;

    Fixture()
    {
        block = QStringLiteral("|") + LTranslater::getTranstext(160) + QStringLiteral("|All");
        auto node = std::make_shared<BlockItem>();
        for (int i = 0; i < kInstruments; ++i) {
            const QString code = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            centre.addInstrument(code, 7, 10, 3);
            node->m_Contracts.push_back(Utility::convertKey(code, 7));
        }
        table = std::make_unique<SarvikQuoteTable>(nullptr, &centre, nullptr);
        table->setSettleInterval(1);
        table->resize(1600, 41 * table->rowHeightPixels());
        table->show();
        table->slotBlockChanged(block, node, true);
        for (int l = 0; l < kLists; ++l) {
            QList<SarvikQuoteTableDataPtr> list;
            for (int r = 0; r < 40; ++r) list.append(SarvikQuoteTableDataPtr(new SarvikQuoteTableData));
            lists.push_back(list);
        }
    }
    // Fresh values in place: the visible rows, every one changed.
    QList<SarvikQuoteTableDataPtr>& next()
    {
        QList<SarvikQuoteTableDataPtr>& list = lists[stamp % kLists];
        const int first = table->firstVisibleRow();
        for (int r = 0; r < list.size(); ++r) {
            SarvikQuoteTableDataPtr fresh(new SarvikQuoteTableData);
            fresh->code = QStringLiteral("%1").arg(first + r + 1, 5, 10, QLatin1Char('0'));
            fresh->exchange = 7;
            fresh->preClose = 10;
            fresh->lastPrice = 10 + ((stamp + r) % 40) * 0.01;
            fresh->change = fresh->lastPrice - 10;
            fresh->changeRate = fresh->change / 10;
            fresh->volume = 1000000 + stamp * 37 + r;
            fresh->turnover = 1e7 + stamp * 91.0;
            fresh->quoteTime = stamp;
            list[r] = fresh;
        }
        ++stamp;
        return list;
    }
};

// Made on first use, gone before the application object.
std::unique_ptr<Fixture> g_fixture;

Fixture& fixture()
{
    if (!g_fixture) g_fixture = std::make_unique<Fixture>();
    return *g_fixture;
}

void PushList(benchmark::State& state)
{
    Fixture& f = fixture();
    const long long queuedBefore = f.table->queuedApplies();
    long long pushes = 0;
    for (auto _ : state) {
        // Lists are made before the clock runs; the push thread's own work is timed.
        std::vector<QList<SarvikQuoteTableDataPtr>> batch;
        for (int i = 0; i < 64; ++i) batch.push_back(f.next());
        std::chrono::nanoseconds spent{0};
        std::thread pusher([&] {
            const auto start = std::chrono::steady_clock::now();
            for (auto& list : batch)
                f.table->slotUpdateSortedQuote(f.block, -1, Qt::AscendingOrder, f.table->firstVisibleRow(), list);
            spent = std::chrono::steady_clock::now() - start;
        });
        pusher.join();
        pushes += 64;
        state.SetIterationTime(std::chrono::duration<double>(spent).count() / 64);
        QCoreApplication::processEvents();
    }
    state.counters["applies_queued_per_list"] =
        benchmark::Counter(double(f.table->queuedApplies() - queuedBefore) / double(std::max(1LL, pushes)));
}
// Each iteration times 64 lists on a push thread of its own; a fixed count keeps the set-up bounded.
BENCHMARK(PushList)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

void paintStrip(Fixture& f, QImage& image)
{
    QPainter painter(&image);
    f.table->rowStrip()->render(&painter);
}

void ApplyList(benchmark::State& state)
{
    Fixture& f = fixture();
    QImage image(f.table->rowStrip()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QList<SarvikQuoteTableDataPtr>& list = f.next();
        // On the GUI thread the list is applied at once, as the queued apply does.
        f.table->slotUpdateSortedQuote(f.block, -1, Qt::AscendingOrder, f.table->firstVisibleRow(), list);
        paintStrip(f, image);
    }
}
BENCHMARK(ApplyList)->Unit(benchmark::kMillisecond);

void PaintOnly(benchmark::State& state)
{
    Fixture& f = fixture();
    QImage image(f.table->rowStrip()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) paintStrip(f, image);
}
BENCHMARK(PaintOnly)->Unit(benchmark::kMillisecond);

void ScrollStep(benchmark::State& state)
{
    Fixture& f = fixture();
    QScrollBar* bar = f.table->verticalScrollBar();
    QImage image(f.table->rowStrip()->size(), QImage::Format_ARGB32_Premultiplied);
    int requests = 0, settles = 0;
    // Counted for this run only: a repetition must not leave a handler that counts into a
    // finished run's counter.
    const QMetaObject::Connection counting = QObject::connect(
        f.table.get(), &SarvikQuoteTable::sigMarketReq,
        [&](QString, int, Qt::SortOrder, int, int, std::vector<Market::Quote::InstrumentKey>&) { ++requests; });
    int value = 0;
    for (auto _ : state) {
        value = (value + 7) % std::max(1, bar->maximum());
        bar->setValue(value);
        paintStrip(f, image);
        if (value % 10 == 0) {
            // Let the scroll settle and count what it asks for.
            state.PauseTiming();
            const int before = requests;
            QElapsedTimer t;
            t.start();
            while (requests == before && t.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ++settles;
            state.ResumeTiming();
        }
    }
    QObject::disconnect(counting);
    state.counters["requests_per_settled_scroll"] = benchmark::Counter(settles ? double(requests) / settles : 0);
}
BENCHMARK(ScrollStep)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LTranslater::lg = LTranslater::English;
    LTranslater::loadFile(QStringLiteral(QV_LANGUAGE_DIR "/English.ini"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
