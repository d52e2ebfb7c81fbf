// The speed of the lower tab area:
//   the channel's snapshot handler on the pushing thread (per quote, and the longest call over
//   a 10 s run at 1,000 quotes a second while the underlying has no price);
//   the warrant panel of 1,500 rows, 30 on view, per pushed list on the GUI thread, with the
//   cells repainted counted, against painting the same cells into an image in the same run;
//   a news tab switch with 1,000 cached items to the painted list.

#include "NewsListView.h"
#include "NewsWidgetChannel.h"
#include "RelatedDelagate.h"
#include "RelatedModel.h"
#include "RelatedTableView.h"
#include "RelatedTurbine.h"

#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomListView.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

QApplication& newsApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

constexpr int kNewsSets = 16;  // distinct inputs, so no branch or cache learns one

RTdata benchWarrant(int i)
{
    RTdata r;
    r.numbers[0] = 1 + i % 4;
    r.numbers[4] = 7;
    r.texts[1] = QString::number(10001 + i);
    r.texts[2] = QStringLiteral("WARRANT %1").arg(i);
    r.texts[8] = QStringLiteral("20270302");
    r.texts[13] = QStringLiteral("10");
    r.texts[21] = QStringLiteral("300.000");
    return r;
}

ExtQuote benchQuote(const QString& code, double last, int time)
{
    ExtQuote q;
    q.tick.key = Utility::convertKey(code, 7);
    q.tick.last = last;
    q.tick.preClose = last * 0.98;
    q.tick.time = time;
    q.tick.volume = 1000 + time;
    q.tick.bidLevelCount = q.tick.askLevelCount = 1;
    q.tick.bidLevels[0].price = last - 0.001;
    q.tick.askLevels[0].price = last + 0.001;
    return q;
}

// A channel on its own thread with 30 warrants of 00700 on view; the underlying has no price.
struct BenchChannel {
    BenchChannel()
    {
        channel = new NewsWidgetChannel();
        channel->moveToThread(&thread);
        thread.start();
        QMap<QString, RTdata> rows;
        std::vector<Market::Quote::InstrumentKey> keys;
        for (int i = 0; i < 30; ++i) {
            rows.insert(benchWarrant(i).texts[1], benchWarrant(i));
            keys.push_back(Utility::convertKey(benchWarrant(i).texts[1], 7));
        }
        QMetaObject::invokeMethod(channel, [this, keys, rows] {
            channel->requestRelated(true, true, true, true, QStringLiteral("00700"));
            channel->subRelatedMarket(keys, rows);
        }, Qt::BlockingQueuedConnection);
        channel->setActiveKind(4);
        for (int s = 0; s < kNewsSets; ++s)
            for (int i = 0; i < 30; ++i) quotes.push_back(benchQuote(QString::number(10001 + i), 0.1 + 0.001 * (s * 30 + i), 0));
    }
    ~BenchChannel()
    {
        thread.quit();
        thread.wait();
        channel->shutdown();
        delete channel;
    }
    QThread thread;
    NewsWidgetChannel* channel = nullptr;
    std::vector<ExtQuote> quotes;
};

void BM_SnapshotHandlerPerQuote(benchmark::State& state)
{
    newsApp();
    BenchChannel b;
    StockDataCenter* centre = StockDataCenter::getInstance();
    std::size_t n = 0;
    int time = 0;
    for (auto _ : state) {
        ExtQuote& q = b.quotes[n++ % b.quotes.size()];
        q.tick.time = ++time;
        centre->sigSnapshot(q);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotHandlerPerQuote)->Unit(benchmark::kMicrosecond);

// The handler alone, without the centre's signal around it.
void BM_SnapshotHandlerDirect(benchmark::State& state)
{
    newsApp();
    BenchChannel b;
    std::size_t n = 0;
    int time = 0;
    for (auto _ : state) {
        ExtQuote& q = b.quotes[n++ % b.quotes.size()];
        q.tick.time = ++time;
        b.channel->onSnapshot(q);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnapshotHandlerDirect)->Unit(benchmark::kMicrosecond);

// 1,000 quotes a second for 10 s from the pushing thread: the longest single call.
void BM_SnapshotHandlerLongestCallAt1000PerSecond(benchmark::State& state)
{
    newsApp();
    BenchChannel b;
    StockDataCenter* centre = StockDataCenter::getInstance();
    double longestUs = 0;
    std::vector<double> calls;
    calls.reserve(10000);
    // A short warm-up: first-use set-up of the queues is no part of the steady run.
    for (int i = 0; i < 100; ++i) centre->sigSnapshot(b.quotes[i % b.quotes.size()]);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i));
            ExtQuote& q = b.quotes[i % b.quotes.size()];
            q.tick.time = i + 1;
            const auto t0 = std::chrono::steady_clock::now();
            centre->sigSnapshot(q);
            const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            longestUs = std::max(longestUs, us);
            calls.push_back(us);
        }
    }
    std::sort(calls.begin(), calls.end());
    state.counters["longest_us"] = longestUs;
    if (!calls.empty()) state.counters["p999_us"] = calls[calls.size() * 999 / 1000];
}
BENCHMARK(BM_SnapshotHandlerLongestCallAt1000PerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);

class CountingDelegate : public RelatedDelagate {
public:
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        ++painted;
        RelatedDelagate::paint(p, o, i);
    }
    mutable long painted = 0;
};

// 1,500 rows, 30 on view; each pushed list holds 30 changed rows (a second of 1,000 quotes a
// second comes in about 33 such lists).
void BM_WarrantPanelPushedList(benchmark::State& state)
{
    newsApp();
    RelatedTurbine panel;
    panel.setIntervals(300, 500);
    CountingDelegate counting;
    panel.table()->setItemDelegate(&counting);
    panel.table()->frozenView()->setItemDelegate(&counting);
    QList<RTdata> rows;
    for (int i = 0; i < 1500; ++i) rows.append(benchWarrant(i));
    panel.resize(1200, 30 * panel.table()->verticalHeader()->defaultSectionSize() + 40);
    StockSearch s;
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    panel.setStock(s);
    panel.setCheckKind(4);
    panel.show();
    panel.onReturnData(rows, false);
    QCoreApplication::processEvents();
    std::vector<QList<RTdata>> pushes(kNewsSets);
    for (int set = 0; set < kNewsSets; ++set)
        for (int i = 0; i < 30; ++i) {
            RTdata r = benchWarrant(i);
            r.texts[0] = QString::number(0.1 + 0.001 * (set * 30 + i), 'f', 3);
            r.texts[6] = QStringLiteral("+0.00%1").arg(set % 10);
            r.texts[5] = QString::number(1000 + set * 7 + i);
            r.numbers[1] = 1 + set % 2;
            r.numbers[2] = 0;
            pushes[set].append(r);
        }
    std::size_t n = 0;
    counting.painted = 0;
    for (auto _ : state) {
        panel.onRtnMarket(pushes[n++ % pushes.size()]);
        // The views repaint what the changed cells marked, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
    }
    const double cellsPerList = double(counting.painted) / double(state.iterations());
    state.counters["cells_painted_per_list"] = cellsPerList;
    // The baseline: the same number of cells painted straight into an image.
    QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QStyleOptionViewItem option;
    option.font = counting.getFont();
    const int cells = int(cellsPerList);
    const auto t0 = std::chrono::steady_clock::now();
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round)
        for (int c = 0; c < cells; ++c) {
            option.rect = QRect((c % 26) * 80 % 1120, (c / 26) * 30 % 780, 80, 30);
            counting.RelatedDelagate::paint(&p, option, panel.model()->index(c % 30, c % 26));
        }
    const double baselineUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / rounds;
    state.counters["image_baseline_us"] = baselineUs;
}
BENCHMARK(BM_WarrantPanelPushedList)->Unit(benchmark::kMicrosecond);

// Switching between two news tabs of one stock, 1,000 cached items each, to the painted list.
void BM_NewsTabSwitch(benchmark::State& state)
{
    newsApp();
    for (const char* key : {"00700.7"}) {
        MapCacheNewsModel record;
        for (const char* channel : {"50", "51", "53"}) {
            QList<UINewsModel> items;
            for (int i = 0; i < 1000; ++i) {
                UINewsModel m(QStringLiteral("News %1 of channel %2, a title long enough to be cut").arg(i).arg(QLatin1String(channel)),
                              QStringLiteral("https://news.example/%1").arg(i), QString());
                m.newsTime = QDateTime(QDate(2026, 3, 1 + i % 28), QTime(9, 30));
                items.append(m);
            }
            record.updateNews(QString::fromLatin1(channel), items);
        }
        NewsCache::getInstance()->updateNewsMap(QString::fromLatin1(key), record);
    }
    NewsListView view;
    view.resize(1200, 300);
    view.show();
    StockSearch s;
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    view.setStock(s);
    QCoreApplication::processEvents();
    const char* channels[] = {"50", "51", "53"};
    std::size_t n = 0;
    for (auto _ : state) {
        const char* channel = channels[n++ % 3];
        view.setNewsModel(QVariant::fromValue(NewsModel{QStringLiteral("t"), QString::fromLatin1(channel), 1}));
        view.list()->viewport()->repaint();
    }
}
BENCHMARK(BM_NewsTabSwitch)->Unit(benchmark::kMillisecond);

} // namespace
