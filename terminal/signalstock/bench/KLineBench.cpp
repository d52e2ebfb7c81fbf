// The K-line page on the GUI thread with 8,000 day bars, a 250-bar window, MA on the chart and
// two sub-charts, against painting the same bars and series through the chart widgets into an
// image in the same run (no fetch, no page):
//   a navigator change: the bar map and three series fetched, the chart and sub-charts painted;
//   a pushed bar: the newest bar changed and pushed, handled as the page handles it.
// Sixteen distinct windows, so no branch or cache learns one.

#include "KLineMainWidget.h"
#include "TargetPannal.h"

#include "KLineFixture.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/StockKLineChannel.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/StockKLineTargetPannal.h>

#include <SarvikChartLib/RefreshPacer.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

namespace {

constexpr int kWindows = 16;
constexpr int kWindowBars = 250;
constexpr int kBars = 8000;

QApplication& klineApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// One loaded page over the fake centre, kept for the whole run.
struct LoadedPage {
    LoadedPage()
    {
        klineApp();
        StockDataCenter::getInstance();
        centre = std::make_unique<BarCentre>();
        centre->trackRevisions = true;  // as the market data centre does
        centre->addBars(QStringLiteral("00700"), 7, kBars, QDate(1995, 1, 2));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
        page = std::make_unique<KLineMainWidget>();
        page->resize(1000, 640);
        page->show();
        page->setKLineType(dayType());
        page->setStockRight(-1);
        bool loaded = false;
        QObject::connect(page->dataController(), &KLineMainController::sendInitTimeList, page.get(),
                         [&] { loaded = true; });
        StockSearch s = stockOf(QStringLiteral("00700"), 7);
        s.target = 1;
        page->setStock(s);
        page->setActivate(true);
        waitUntil([&] { return loaded; });
        page->twoSubChartsAction()->trigger();
        drainEvents();
        for (int i = 0; i < kWindows; ++i) starts.push_back(centre->klineTimes[1000 + i * 400]);
        image = QImage(page->size(), QImage::Format_ARGB32_Premultiplied);
    }
    void paintPage()
    {
        QPainter p(&image);
        page->chartPanel()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        page->firstSub()->render(&p, page->firstSub()->pos(), QRegion(), QWidget::DrawChildren);
        page->secondSub()->render(&p, page->secondSub()->pos(), QRegion(), QWidget::DrawChildren);
    }
    std::unique_ptr<BarCentre> centre;
    std::unique_ptr<KLineMainWidget> page;
    std::vector<QDateTime> starts;
    QImage image;
};

LoadedPage& loaded()
{
    static LoadedPage* p = new LoadedPage();
    return *p;
}

void BM_NavigatorChange(benchmark::State& state)
{
    LoadedPage& l = loaded();
    int k = 0;
    for (auto _ : state) {
        emit l.page->chartPanel()->sendDynamicTime(l.starts[k++ % kWindows], kWindowBars);
        l.paintPage();
        benchmark::DoNotOptimize(l.image.constBits());
    }
}
BENCHMARK(BM_NavigatorChange)->Unit(benchmark::kMillisecond);

// The same bars and series, fetched once beforehand, painted through the chart widgets.
void BM_NavigatorChangeBaseline(benchmark::State& state)
{
    LoadedPage& l = loaded();
    struct Window {
        QMap<QDateTime, KLineData> bars;
        QList<MapTargetData> ma, first, second;
    };
    std::vector<Window> windows(kWindows);
    KLineMainController* c = l.page->dataController();
    for (int i = 0; i < kWindows; ++i) {
        c->getCurrentMap(l.starts[i], kWindowBars, windows[i].bars);
        c->getTarget(TargetMA, l.starts[i], kWindowBars, windows[i].ma);
        c->getTarget(TargetMAVOL, l.starts[i], kWindowBars, windows[i].first);
        c->getTarget(TargetMACD, l.starts[i], kWindowBars, windows[i].second);
    }
    KLinePanal* chart = l.page->chartPanel();
    StockKLineTargetPannal* first = l.page->firstSub()->chartPanel();
    StockKLineTargetPannal* second = l.page->secondSub()->chartPanel();
    int k = 0;
    for (auto _ : state) {
        const Window& w = windows[k++ % kWindows];
        chart->setKLineData(w.bars);
        chart->setTargetData(w.ma);
        first->setTargetData(w.first);
        second->setTargetData(w.second);
        l.paintPage();
        benchmark::DoNotOptimize(l.image.constBits());
    }
}
BENCHMARK(BM_NavigatorChangeBaseline)->Unit(benchmark::kMillisecond);

// Counts the paint events of the chart and both sub-charts.
class KLinePaintCounter : public QObject {
public:
    explicit KLinePaintCounter(const std::vector<QWidget*>& watched)
    {
        for (QWidget* w : watched) w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
    long paints = 0;
};

// A live push on the chart that shows the newest bars: the newest bar changes in the centre
// and its push arrives; the GUI thread does what the page does with it (the navigator takes
// the bar, the window is fetched again, the chart and both sub-charts repaint). Sixteen
// distinct newest bars. "paints" counts the repaints of the three panels per push.
void BM_PushedBar(benchmark::State& state)
{
    LoadedPage& l = loaded();
    StockKLineChannel* channel = l.page->dataController()->klineChannel();
    emit l.page->chartPanel()->sendDynamicTime(l.centre->klineTimes[kBars - kWindowBars], kWindowBars);
    QCoreApplication::sendPostedEvents();
    KLineSendData pushed;
    pushed.code = QStringLiteral("00700");
    pushed.exchange = 7;
    KLinePaintCounter counter({l.page->chartPanel(), l.page->firstSub()->chartPanel(), l.page->secondSub()->chartPanel()});
    int k = 0;
    for (auto _ : state) {
        l.centre->changeNewestBar(pushed.code, pushed.exchange, k++);
        emit channel->sendDataCenterDy(pushed, 1);
        QCoreApplication::sendPostedEvents();
        // The push is taken at the end of its hand-over interval: that moment, now.
        l.page->liveBarPacer()->flush();
        QCoreApplication::sendPostedEvents();
    }
    state.counters["paints"] = benchmark::Counter(double(counter.paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PushedBar)->Unit(benchmark::kMillisecond);

}  // namespace
