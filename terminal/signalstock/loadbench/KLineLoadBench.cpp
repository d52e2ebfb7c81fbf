// The full load of a K-line page against the in-process local backend, logged in with the
// first demo account: from the stock being set to the chart painted with its first 500 day
// bars (the web answer, the bars, the navigator's window, the fetch of the bars and three
// series, the paint). Every iteration loads a Hong Kong stock the centre has not loaded
// before, so no cached series answers it.

#include "KLineMainWidget.h"

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KStockTypeWidget.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgCache.h>

#include <KLineViewKit/KLinePanal.h>

#include <QV/Testing/Backend.h>
#include <QV/Testing/WebServices.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <memory>
#include <vector>

namespace {

QApplication& loadApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStockKLineLoad_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Notes when the chart has painted once it was armed.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && armed) painted = true;
        return false;
    }
    bool armed = false;
    bool painted = false;
};

void BM_FullLoadOf500Bars(benchmark::State& state)
{
    loadApp();
    QV::Testing::LoggedInCentre session;
    if (!session.startBackendAndLogIn("qv-kline-load-bench", QV::Testing::Backend::Options{}, {3, "00700", true})) {
        state.SkipWithError("the backend did not start or the login failed");
        return;
    }
    LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    std::vector<QString> codes;
    for (const auto& i : QV::Testing::WebServices::instruments())
        if (i.exchange == "HKEX") codes.push_back(QString::fromStdString(i.code));
    {
        auto page = std::make_unique<KLineMainWidget>();
        page->resize(1000, 640);
        page->show();
        KStockTypeWidget periods;
        periods.setType(6);
        page->setKLineType(periods.getSelectedType().kLineType);
        page->setActivate(true);
        PaintWatch watch;
        page->chartPanel()->installEventFilter(&watch);
        int bars = 0;
        bool loaded = false;
        // The page's own slot has fetched the window's bars and asked for a repaint by the
        // time this one runs, so the next paint shows them. Waiting for "loaded" before arming
        // would miss it: in an optimised build the window and the paint often come within the
        // same round of events as the time list.
        QObject::connect(page->chartPanel(), &KLinePanal::sendDynamicTime, page.get(), [&](const QDateTime&, int count) {
            if (!loaded || count <= 0) return;
            bars = count;
            watch.painted = false;
            watch.armed = true;
        });
        QObject::connect(page->dataController(), &KLineMainController::sendInitTimeList, page.get(),
                         [&](const QList<QDateTime>& t) { loaded = t.size() >= 500; });
        std::size_t next = 0;
        int failed = 0;
        for (auto _ : state) {
            if (next >= codes.size()) {
                state.SkipWithError("every Hong Kong stock has been loaded once");
                break;
            }
            loaded = false;
            watch.painted = false;
            watch.armed = false;
            bars = 0;
            StockSearch s = stockOf(codes[next++], 7);
            s.target = 1;
            page->setStock(s);
            QElapsedTimer limit;
            limit.start();
            while (!(loaded && watch.painted && bars > 0) && limit.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (!loaded || !watch.painted) ++failed;
        }
        state.counters["failed"] = failed;
    }
    drainEvents();
    session.logOutAndStopBackend();
}
BENCHMARK(BM_FullLoadOf500Bars)->Unit(benchmark::kMillisecond)->Iterations(16);

}  // namespace
