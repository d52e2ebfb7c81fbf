// The time-share page under minute pushes: five days, three overlays, one push handled and
// painted on the GUI thread, against painting the same lines into an image in the same run;
// and the four-chart window, where pushes for the inactive charts' stocks must cost nothing.

#include "FakeQuoteCentre.h"

#include "GroupTimerWidget.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/TimerPannal.h>
#include <KLineViewKit/TimerTargetPannal.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <atomic>
#include <map>

namespace {

QApplication& timerBenchApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = [] {
        QApplication* app = QApplication::instance() ? static_cast<QApplication*>(QApplication::instance())
                                                     : new QApplication(argc, argv);
        // The panels' background as the terminal's dark skin paints it.
        app->setStyleSheet(QStringLiteral("TimerPannal, TimerTargetPannal { background-color: #1d1f24; }"));
        return app;
    }();
    return *a;
}

void drain()
{
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

constexpr int kDays = 5;
constexpr int kPerDay = 330;
const char* const kCodes[] = {"600000", "600036", "601318", "600519"};

// Five days of minute points per stock; reads counted per stock.
class PushCentre : public FakeQuoteCentre {
public:
    PushCentre()
    {
        for (const char* code : kCodes) {
            addInstrument(QString::fromLatin1(code), 5, 10, 2);
            auto& p = points[keyText(Utility::convertKey(QString::fromLatin1(code), 5))];
            for (int d = 0; d < kDays; ++d)
                for (int m = 0; m < kPerDay; ++m) {
                    Market::QuoteDef::TimeLine t;
                    t.date = 20240520 + d;
                    const int minuteOfDay = 9 * 60 + 30 + m;
                    t.time = (minuteOfDay / 60 * 100 + minuteOfDay % 60) * 100000;
                    t.price = 10 + (m % 50) * 0.01 + d * 0.1;
                    t.avgPrice = t.price;
                    t.volume = 100 + m;
                    t.highPrice = t.price + 0.05;
                    t.lowPrice = t.price - 0.05;
                    p.push_back(t);
                }
        }
        // Every stock's points known to the change log, as the centre keeps it: a push then
        // reports what moved, not the whole day.
        for (const char* code : kCodes) {
            const std::string key = keyText(Utility::convertKey(QString::fromLatin1(code), 5));
            timeLineChanged(key, points[key].size());
        }
        for (int d = 0; d < kDays; ++d)
            for (int m = 0; m < kPerDay; ++m)
                axis.push_back(QDateTime(QDate(2024, 5, 20 + d), QTime(9, 30).addSecs(60 * m)));
    }
    ~PushCentre() override { install(nullptr); }
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out, int n,
                      double& preClose, bool& hasAverage) override
    {
        ++reads[request.code.toStdString()];
        FakeQuoteCentre::getTimerLine(request, out, n, preClose, hasAverage);
    }
    // The next minute's price of a stock, as a push changes it.
    void move(const char* code, int step)
    {
        const std::string key = keyText(Utility::convertKey(QString::fromLatin1(code), 5));
        auto& p = points[key];
        p.back().price = 10 + (step % 16) * 0.02;
        timeLineChanged(key, p.size() - 1);
    }
    std::map<std::string, std::atomic<int>> reads;
};

TimerKLineSendData requestOf(const char* code)
{
    TimerKLineSendData r;
    r.code = QString::fromLatin1(code);
    r.exchange = 5;
    r.dayCount = kDays;
    return r;
}

StockSearch stockOf(const char* code)
{
    StockSearch s;
    s.kind = 0;
    s.target = 1;
    s.code = QString::fromLatin1(code);
    s.exchange = 5;
    return s;
}

// A page showing five days of the first stock with the other three overlaid.
struct ShownPage {
    PushCentre* centre;
    TimerMainWidget page;
    explicit ShownPage(PushCentre* c) : centre(c)
    {
        for (int i = 1; i < 4; ++i)
            LocalMemoryCache::getInstance()->getOverlyingStockCache()->addKey(QString::fromLatin1(kCodes[i]), 5);
        page.resize(1200, 800);
        page.show();
        page.setActivate(true);
        page.setStock(stockOf(kCodes[0]));
        drain();
    }
    ~ShownPage() { LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys(); }
};

void BM_TimeSharePushFiveDaysThreeOverlays(benchmark::State& state)
{
    timerBenchApp();
    StockDataCenter::getInstance();
    PushCentre centre;
    {
        ShownPage shown(&centre);
        int step = 0;
        for (auto _ : state) {
            centre.move(kCodes[0], ++step);
            shown.page.getTimerDataChanged(requestOf(kCodes[0]));
            if (state.range(0)) {
                // Both panels a push changes, each painted as the event loop would paint it.
                shown.page.pricePanel()->repaint();
                shown.page.volumePanel()->repaint();
            }
        }
    }
    drain();
}
// Argument 1: the push read and painted; 0: read only (what the page's own code costs).
BENCHMARK(BM_TimeSharePushFiveDaysThreeOverlays)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The baseline: the same series, read once, painted as lines into an image of the chart's
// size at the chart's price scale, so that each line spans what it spans on the page.
void BM_TimeShareLinesIntoImage(benchmark::State& state)
{
    timerBenchApp();
    StockDataCenter::getInstance();
    PushCentre centre;
    {
        ShownPage shown(&centre);
        QMap<TimerDataKey, QMap<QDateTime, TimerData>> series;
        bool empty = false;
        double centrePrice = 100;
        TimerKLineSendData r = requestOf(kCodes[0]);
        r.day = shown.page.axisEnd();
        shown.page.timerChannel()->getTimerData(r, series, empty, centrePrice);
        const QSize size = shown.page.pricePanel()->size();
        double max = 0;
        double min = 0;
        shown.page.pricePanel()->getMaxMin(max, min);
        const double perPixel = (max - min) / std::max(1, size.height() - 28);
        const double mid = (max + min) / 2;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        int step = 0;
        for (auto _ : state) {
            image.fill(QColor(27, 33, 41));
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, false);
            int s = 0;
            for (auto it = series.cbegin(); it != series.cend(); ++it, ++s) {
                p.setPen(QPen(QColor(80 + s * 40, 200, 255 - s * 40), 1));
                QPolygonF line;
                int i = 0;
                const double dx = double(size.width()) / double(kDays * kPerDay);
                for (auto pt = it.value().cbegin(); pt != it.value().cend(); ++pt, ++i)
                    line << QPointF(i * dx, size.height() / 2.0 - (pt.value().price - mid) / perPixel + (step % 3));
                p.drawPolyline(line);
            }
            ++step;
        }
        state.counters["lines"] = series.size();
    }
    drain();
}
BENCHMARK(BM_TimeShareLinesIntoImage)->Unit(benchmark::kMillisecond);

// Counts paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void BM_FourChartPushesOnTheActiveChart(benchmark::State& state)
{
    timerBenchApp();
    StockDataCenter::getInstance();
    PushCentre centre;
    PaintCounter inactivePaints;
    {
        GroupTimerWidget group;
        group.resize(1200, 900);
        group.show();
        // Each chart gets its stock while active, then the first chart is chosen again.
        for (int i = 3; i >= 0; --i) {
            group.clearActive();
            group.chart(i)->setActivate(true);
            group.chart(i)->setStock(stockOf(kCodes[i]));
        }
        drain();
        for (int i = 1; i < 4; ++i) group.chart(i)->pricePanel()->installEventFilter(&inactivePaints);
        for (auto& r : centre.reads) r.second = 0;
        int step = 0;
        for (auto _ : state) {
            // A push for every stock; only the active chart's stock is subscribed.
            for (const char* code : kCodes) {
                centre.move(code, ++step);
                const auto key = Utility::convertKey(QString::fromLatin1(code), 5);
                centre.sigTimeLineChanged(key);
            }
            QCoreApplication::processEvents();
            group.chart(0)->pricePanel()->repaint();
        }
        drain();
        int inactiveReads = 0;
        for (int i = 1; i < 4; ++i) inactiveReads += centre.reads[kCodes[i]];
        state.counters["inactive_chart_reads"] = inactiveReads;
        state.counters["inactive_chart_paints"] = inactivePaints.paints;
        state.counters["active_chart_reads_per_push"] = double(centre.reads[kCodes[0]]) / double(state.iterations());
        for (int i = 1; i < 4; ++i) group.chart(i)->pricePanel()->removeEventFilter(&inactivePaints);
    }
    drain();
}
BENCHMARK(BM_FourChartPushesOnTheActiveChart)->Unit(benchmark::kMillisecond);

}  // namespace
