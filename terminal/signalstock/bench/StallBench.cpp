// The GUI thread with everything of the order book flowing at once for ten seconds: ten-level
// books at 1,000 a second queued from a channel thread, the constituent channel taking 1,000
// elements a second on its own thread with its changed rows shown, and a deal table with 500
// deals a second pushed by the centre. Reports the longest the event loop went without
// running a 2 ms timer (its stall).

#include "DishLevel.h"
#include "MentDelagate.h"
#include "MentModel.h"
#include "MentStockChannel.h"
#include "MentTableView.h"

#include "SignalStockFakes.h"

#include <SarvikSignalStock/DealTableWidget.h>

#include <SarvikBLL/DishDispData.h>
#include <SarvikBLL/Utility.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

QApplication& stallBenchApp()
{
    static int argc = 1;
    static char name[] = "SarvikSignalStock_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication::instance()) return *static_cast<QApplication*>(QApplication::instance());
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

DishDispData stallBook(int b)
{
    DishDispData d;
    for (int i = 0; i < 10; ++i) {
        DishPriceLevel bid, ask;
        bid.level = ask.level = i + 1;
        bid.price = 300.0 - i * 0.2 - (b % 16) * 0.01;
        ask.price = 300.2 + i * 0.2 + (b % 16) * 0.01;
        bid.priceText = QString::number(bid.price, 'f', 3);
        ask.priceText = QString::number(ask.price, 'f', 3);
        bid.volume64 = 1000 * (i + 1) + b % 977;
        ask.volume64 = 900 * (i + 1) + b % 983;
        bid.volumeText = QString::number(bid.volume64);
        ask.volumeText = QString::number(ask.volume64);
        d.book.bidLevels.append(bid);
        d.book.askLevels.append(ask);
    }
    d.book.bidShare = 0.3 + (b % 16) * 0.02;
    d.book.askShare = 1 - d.book.bidShare;
    return d;
}

// Paces a producer at `perSecond` from its own thread until told to stop.
template <typename F>
std::thread paced(std::atomic<bool>& stop, int perSecond, F each)
{
    return std::thread([&stop, perSecond, each] {
        const auto start = std::chrono::steady_clock::now();
        for (long n = 0; !stop.load(); ++n) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000L / perSecond));
            each(n);
        }
    });
}

void BM_GuiStallWithAllFlowing(benchmark::State& state)
{
    QApplication& app = stallBenchApp();
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        PagedDealCentre centre;  // the process's centre while it lives
        centre.setDeals(QStringLiteral("00001"), 7, 2000);

        DishLevel levels(nullptr);
        levels.resize(410, 400);
        levels.show();
        levels.setStock(false, true, 7, 300.0);

        DealTableWidget deals(2);
        deals.setTotalItem(true, 50);
        deals.setFixedWidth(410);
        deals.show();
        deals.subStock(stockOf(QStringLiteral("00001"), 7));

        MentModel model;
        QList<MentStock> members;
        for (int i = 0; i < 500; ++i) {
            MentStock m;
            m.code = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            m.exchange = 7;
            m.precision = 3;
            m.text3 = QStringLiteral("10.000");
            members.append(m);
        }
        model.setList(members);
        MentTableView view;
        view.setModel(&model);
        view.resize(410, 30 * 24);
        view.show();
        QThread mentThread;
        auto* channel = new MentStockChannel(nullptr, [](const QVector<QString>&) { return QStringList(); });
        channel->moveToThread(&mentThread);
        QObject::connect(channel, &MentStockChannel::sigUpdate, &model, [&model](const MentChanges& c) { model.updateStock(c); },
                         Qt::QueuedConnection);
        mentThread.start();
        MentRows onView;
        for (int r = 0; r < 30; ++r) onView.insert(members[r].code, qMakePair(r, members[r]));
        QMetaObject::invokeMethod(channel, [channel, onView] { channel->slotStartSub(onView); }, Qt::QueuedConnection);

        std::atomic<bool> stop{false};
        std::thread books = paced(stop, 1000, [&levels](long n) {
            const DishDispData d = stallBook(int(n));
            QMetaObject::invokeMethod(&levels, [&levels, d] { levels.slotBs10Changed(300.0, d); }, Qt::QueuedConnection);
        });
        // 1,000 elements a second in pushes of 50.
        std::thread elements = paced(stop, 20, [channel](long n) {
            std::vector<Market::QuoteDef::NewSmallBasic> push;
            for (int e = 0; e < 50; ++e) {
                Market::QuoteDef::NewSmallBasic b;
                const int member = int((n * 50 + e) * 7 % 500);
                b.key = Utility::convertKey(QStringLiteral("%1").arg(member, 5, 10, QLatin1Char('0')), 7);
                b.time = int(n * 50 + e);
                b.last = 10.0 + ((n + e) % 40) * 0.001;
                b.preClose = 10.0;
                push.push_back(b);
            }
            QMetaObject::invokeMethod(channel, [channel, push] { channel->slotIndexMent(push); }, Qt::QueuedConnection);
        });
        // 500 deals a second in pushes of 10.
        std::thread dealPushes = paced(stop, 50, [&centre](long) {
            centre.appendDeals(QStringLiteral("00001"), 7, 10);
            centre.push(QStringLiteral("00001"), 7);
        });

        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longest = 0;
        long ticks = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (ticks++ > 0) longest = std::max(longest, now - last - 2000000);
            last = now;
        });
        tick.start();
        while (clock.elapsed() < seconds * 1000) app.processEvents(QEventLoop::AllEvents, 50);
        tick.stop();
        stop = true;
        books.join();
        elements.join();
        dealPushes.join();
        QMetaObject::invokeMethod(channel, [channel] { delete channel; }, Qt::BlockingQueuedConnection);
        mentThread.quit();
        mentThread.wait();
        app.processEvents();
        state.counters["stall_ms"] = double(std::max<qint64>(0, longest)) / 1e6;
        state.counters["ticks"] = double(ticks);
        state.counters["deal_rows"] = deals.getRows().size();
    }
}
BENCHMARK(BM_GuiStallWithAllFlowing)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
