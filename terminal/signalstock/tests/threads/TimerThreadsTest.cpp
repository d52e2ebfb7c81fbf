// The time-share page and the four-chart window while the centre pushes from a thread of its
// own: the GUI thread turns days, switches stocks, overlays and indicators, activates and
// destroys the page, and the channel's pushes keep coming. Run under ThreadSanitizer, this
// shows any state the GUI thread's direct reads share with the push and channel threads
// unguarded; everywhere it checks that the subscriptions stay balanced.

#include "SignalStockFakes.h"
#include "TimerPageInput.h"

#include "FakeQuoteCentre.h"

#include "GroupTimerWidget.h"
#include "TargetWidget.h"
#include "TimerMainWidget.h"

#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <QCursor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int kMinutes = 60;
// Three stocks to switch between and one to overlay.
const char* const kCodes[] = {"600000", "600036", "601318", "600519"};

Market::QuoteDef::TimeLine minutePoint(int date, int minute, double price)
{
    Market::QuoteDef::TimeLine p;
    p.date = date;
    const int ofDay = 9 * 60 + 30 + minute;
    p.time = (ofDay / 60 * 100 + ofDay % 60) * 100000;
    p.price = price;
    p.avgPrice = price;
    p.volume = 100 + minute;
    p.highPrice = price + 0.1;
    p.lowPrice = price - 0.1;
    return p;
}

KlineInner minuteBar(int minute)
{
    KlineInner b;
    b.time = QDateTime(QDate(2024, 5, 28), QTime(9, 30).addSecs(60 * minute));
    b.date = 20240528;
    b.open = b.close = 10 + minute * 0.01f;
    b.high = b.close + 0.05f;
    b.low = b.close - 0.05f;
    b.volume = 1000 + minute;
    return b;
}

// The tests' centre with its served points behind a lock of its own: the push thread moves
// minutes while the GUI thread reads them, as the real centre's producer does.
class PushingCentre : public FakeQuoteCentre {
public:
    PushingCentre()
    {
        for (const char* code : kCodes) {
            const QString c = QString::fromLatin1(code);
            addInstrument(c, 5, 10, 2);
            const std::string key = keyText(Utility::convertKey(c, 5));
            auto& p = points[key];
            for (int d = 0; d < 2; ++d)
                for (int m = 0; m < kMinutes; ++m) p.push_back(minutePoint(20240527 + d, m, 10 + m * 0.01 + d * 0.1));
            timeLineChanged(key, p.size());
            auto& b = bars[key];
            for (int m = 0; m < kMinutes; ++m) b.push_back(minuteBar(m));
        }
        for (int m = 0; m < 2 * kMinutes; ++m)
            axis.push_back(QDateTime(QDate(2024, 5, 27 + m / kMinutes), QTime(9, 30).addSecs(60 * (m % kMinutes))));
    }
    ~PushingCentre() override { install(nullptr); }

    // One minute of the stock moves (now and then a new one begins) and the centre says so,
    // from the calling thread.
    void push(int stock, int step)
    {
        const Key key = Utility::convertKey(QString::fromLatin1(kCodes[stock]), 5);
        {
            std::lock_guard<std::recursive_mutex> lock(data);
            const std::string k = keyText(key);
            auto& p = points[k];
            if (step % 40 == 0 && p.size() < 4 * kMinutes) {
                p.push_back(minutePoint(20240528, int(p.size()) % kMinutes, 10));
            }
            p.back().price = 10 + (step % 16) * 0.02;
            timeLineChanged(k, p.size() - 1);
        }
        sigTimeLineChanged(key);
        if (step % 8 == 0) sigKLineChanged(key, kMinutes);
        // A server refresh of the exchange makes the channel ask again on its thread.
        if (step % 97 == 0) sigBasicInfoRefresh(5);
        // The terminal centre's station-state and calendar notices come from its loading
        // threads as well.
        if (step % 13 == 0) StockDataCenter::getInstance()->sigCalendarLoaded();
        if (step % 29 == 0) StockDataCenter::getInstance()->sigLoadMessage(0, 0, QString());
    }
    int timeShare(int stock) const
    {
        return count(Utility::convertKey(QString::fromLatin1(kCodes[stock]), 5), SubTimeLine);
    }
    int allTimeShares() const
    {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += timeShare(i);
        return n;
    }

    void getTimerAllTime(const TimerKLineSendData& request, std::vector<QDateTime>& out) override
    {
        std::lock_guard<std::recursive_mutex> lock(data);
        FakeQuoteCentre::getTimerAllTime(request, out);
    }
    void getTimerLine(const TimerKLineSendData& request, std::vector<Market::QuoteDef::TimeLine>& out, int n,
                      double& preClose, bool& hasAverage) override
    {
        std::lock_guard<std::recursive_mutex> lock(data);
        FakeQuoteCentre::getTimerLine(request, out, n, preClose, hasAverage);
    }
    void getTimerLineChanges(const TimerKLineSendData& request, int perDay, TimeLineChanges& changes) override
    {
        std::lock_guard<std::recursive_mutex> lock(data);
        FakeQuoteCentre::getTimerLineChanges(request, perDay, changes);
    }
    bool getTodayTimerLine(const Key& key, std::vector<Market::QuoteDef::TimeLine>& out, double& preClose) override
    {
        std::lock_guard<std::recursive_mutex> lock(data);
        return FakeQuoteCentre::getTodayTimerLine(key, out, preClose);
    }
    void getKLineTarget(const KLineSendData& request, std::vector<KlineInner>& out) override
    {
        std::lock_guard<std::recursive_mutex> lock(data);
        FakeQuoteCentre::getKLineTarget(request, out);
    }

private:
    // Recursive: the base class's change reads come back through getTimerLine.
    std::recursive_mutex data;
};

// Raises pushes from a thread of its own as fast as the GUI thread lets it: each step of the
// GUI thread adds to a budget, so the page's queue stays bounded while both run at once.
class Pusher {
public:
    explicit Pusher(PushingCentre& c) : centre(c), worker([this] { run(); }) {}
    ~Pusher() { stop(); }
    void allow(int n) { budget += n; }
    void stop()
    {
        done = true;
        if (worker.joinable()) worker.join();
    }
    int pushes() const { return raised.load(); }

private:
    void run()
    {
        for (int step = 0; !done;) {
            if (budget.load() <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            --budget;
            centre.push(step % 4, step);
            raised = ++step;
        }
    }

    PushingCentre& centre;
    std::atomic<bool> done{false};
    std::atomic<int> budget{0};
    std::atomic<int> raised{0};
    std::thread worker;
};

StockSearch chosen(int stock)
{
    StockSearch s = stockOf(QString::fromLatin1(kCodes[stock]), 5);
    s.target = 1;
    return s;
}

void configureMaxDay(int days)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[Setting]\nTimerMaxDay=" + QByteArray::number(days) + "\n");
    f.close();
    SystemSingleton::getInstance()->loadConfig(path);
}

class TimerThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = StockDataCenter::getInstance();
        centre = std::make_unique<PushingCentre>();
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
        configureMaxDay(5);
    }
    void TearDown() override
    {
        LocalMemoryCache::getInstance()->getOverlyingStockCache()->clearKeys();
        drainEvents();
        std::string why;
        EXPECT_TRUE(centre->balanced(&why)) << why;
        centre.reset();
        IQuoteDataCenter::install(previous);
    }
    std::unique_ptr<PushingCentre> centre;
    IQuoteDataCenter* previous = nullptr;
};

}  // namespace

TEST_F(TimerThreads, PageTakesPushesWhileDaysStocksOverlaysAndIndicatorsChange)
{
    auto page = std::make_unique<TimerMainWidget>();
    page->resize(800, 600);
    page->show();
    page->setActivate(true);
    page->setStock(chosen(0));
    ASSERT_TRUE(waitUntil([&] { return page->axisEnd().isValid(); }));
    OverlyingStockCache* overlays = LocalMemoryCache::getInstance()->getOverlyingStockCache();
    const int kinds[] = {4, 5, 3, 6, 0};
    int stock = 0;
    {
        Pusher pusher(*centre);
        for (int i = 0; i < 120; ++i) {
            pusher.allow(16);
            // Five days up, five down, and again.
            ctrlWheel(*page, (i / 5) % 2 ? 120 : -120);
            if (i % 9 == 4) {
                stock = (stock + 1) % 3;
                page->setStock(chosen(stock));
            }
            if (i % 11 == 5) overlays->addKey(QString::fromLatin1(kCodes[3]), 5);
            if (i % 11 == 10) overlays->clearKeys();
            if (i % 7 == 3) emit page->selector()->sendCurrentTargetType(indicator(kinds[(i / 7) % 5]));
            if (i % 23 == 20) page->setActivate(false);
            if (i % 23 == 22) page->setActivate(true);
            // Hidden, the page takes the calendar notices by reading a new axis.
            if (i % 17 == 8) page->hide();
            if (i % 17 == 12) page->show();
            // The whole series as a host reads them.
            TimerKLineChannel::SeriesMap series;
            bool empty = false;
            double preClose = 0;
            TimerKLineSendData request;
            request.code = page->stock().code;
            request.exchange = 5;
            request.dayCount = page->days();
            page->timerChannel()->getTimerData(request, series, empty, preClose);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        page->show();
        page->setActivate(true);
        const int before = pusher.pushes();
        // Settled: the one stock shown holds the one time-share subscription.
        pusher.allow(200);
        ASSERT_TRUE(waitUntil([&] { return pusher.pushes() >= before + 200; }));
        pusher.stop();
        EXPECT_TRUE(waitUntil([&] { return centre->timeShare(stock) == 1 && centre->allTimeShares() == 1; }))
            << centre->allTimeShares();
    }
    EXPECT_GE(page->days(), 1);
    EXPECT_LE(page->days(), 5);
}

TEST_F(TimerThreads, PageGoesWhilePushesStillArrive)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto page = std::make_unique<TimerMainWidget>();
        page->resize(600, 400);
        page->show();
        page->setActivate(true);
        page->setStock(chosen(round % 3));
        emit page->selector()->sendCurrentTargetType(indicator(4));
        Pusher pusher(*centre);
        ASSERT_TRUE(waitUntil([&] {
            pusher.allow(4);
            return centre->timeShare(round % 3) == 1 && pusher.pushes() > 50;
        }));
        for (int i = 0; i < 4; ++i) {
            pusher.allow(16);
            ctrlWheel(*page, -120);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Destroyed mid-stream: the channel's push handlers must be done with it before it
        // goes. Unpaced now: what is still queued to the page goes with it.
        pusher.allow(1 << 20);
        page.reset();
        const int after = pusher.pushes();
        ASSERT_TRUE(waitUntil([&] { return pusher.pushes() > after + 50; }));
        pusher.stop();
        drainEvents();
        EXPECT_EQ(centre->allTimeShares(), 0);
    }
}

TEST_F(TimerThreads, FourChartWindowTakesPushesWhileTheActiveChartChanges)
{
    auto group = std::make_unique<GroupTimerWidget>();
    group->resize(900, 600);
    group->show();
    group->setStock(chosen(0));
    ASSERT_TRUE(waitUntil([&] { return centre->timeShare(0) == 1; }));
    const QPoint charts[] = {{10, 10}, {460, 10}, {10, 310}, {460, 310}};
    Pusher pusher(*centre);
    for (int i = 0; i < 60; ++i) {
        pusher.allow(16);
        if (i % 5 == 0) {
            const QPoint at = charts[(i / 5) % 4];
            QCursor::setPos(group->mapToGlobal(at));
            QTest::mouseClick(group.get(), Qt::LeftButton, Qt::NoModifier, at);
        }
        if (i % 5 == 2) FrameManager::getInstance()->FrameManagerSendMessage(chosen((i / 5) % 3));
        ctrlWheel(*group->chart((i / 5) % 4), i % 2 ? 120 : -120);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Only the active chart holds its stock; the window goes with pushes still arriving.
    EXPECT_TRUE(waitUntil([&] { return centre->allTimeShares() == 1; })) << centre->allTimeShares();
    pusher.allow(1 << 20);
    group.reset();
    const int after = pusher.pushes();
    ASSERT_TRUE(waitUntil([&] { return pusher.pushes() > after + 50; }));
    pusher.stop();
    drainEvents();
    EXPECT_EQ(centre->allTimeShares(), 0);
}

TEST_F(TimerThreads, ChannelGoesOnlyOnceThePushItHandlesIsDone)
{
    auto* channel = new TimerKLineChannel(nullptr);
    QThread thread;
    channel->moveToThread(&thread);
    thread.start();
    TimerKLineSendData request;
    request.code = QString::fromLatin1(kCodes[0]);
    request.exchange = 5;
    request.dayCount = 1;
    QMetaObject::invokeMethod(channel, [channel, request] { channel->asynGetAllTime(request); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return centre->timeShare(0) == 1; }));

    // A receiver on the centre's thread holds the push's notice until the channel is being
    // destroyed, then a little longer.
    std::atomic<bool> entered{false}, destroying{false}, returned{false};
    QObject receiver;
    QObject::connect(channel, &TimerKLineChannel::sendTimerDataChanged, &receiver, [&](TimerKLineSendData) {
        if (entered.exchange(true)) return;
        QElapsedTimer held;
        held.start();
        while (!destroying && held.elapsed() < 10000) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        returned = true;
    }, Qt::DirectConnection);
    std::thread producer([&] { centre->sigTimeLineChanged(Utility::convertKey(request.code, 5)); });
    ASSERT_TRUE(waitUntil([&] { return entered.load(); }));
    thread.quit();
    thread.wait();
    destroying = true;
    delete channel;
    EXPECT_TRUE(returned) << "the channel went while its push handler still ran";
    producer.join();
}
