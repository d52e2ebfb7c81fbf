#include "KLineFixture.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/StockKLineChannel.h>

#include <QSignalSpy>
#include <QThread>

#include <thread>

namespace {

StockSearch tencent()
{
    return stockOf(QStringLiteral("00700"), 7);
}

}  // namespace

TEST_F(KLineCentreTest, ControllerRequestSizesFollowTheWindowAndNothingIsAskedWithoutCode)
{
    KLineMainController c;
    QSignalSpy full(&c, &KLineMainController::sendStockChanged);
    QSignalSpy older(&c, &KLineMainController::sendDyLoadData);
    QSignalSpy news(&c, &KLineMainController::sendMineNews);
    QSignalSpy clears(&c, &KLineMainController::sendClearUI);

    // No code: nothing is asked, the out map and the request time stay untouched.
    c.setStockType(dayType());
    c.dyLoadData(QDateTime::currentDateTime(), 10);
    QMap<QDateTime, KLineData> bars;
    c.getCurrentMap(QDateTime(QDate(2023, 1, 2), QTime()), 10, bars);
    c.uiGetMinInformation({{QDateTime(QDate(2023, 1, 2), QTime()), 0}});
    EXPECT_EQ(full.count() + older.count() + news.count(), 0);
    EXPECT_TRUE(bars.isEmpty());
    c.setKLineCount(0);

    c.setCurrentStock(tencent());
    ASSERT_EQ(full.count(), 1);
    const KLineSendData first = full.at(0).at(0).value<KLineSendData>();
    EXPECT_EQ(first.count, 500);
    EXPECT_TRUE(first.latest);
    EXPECT_EQ(first.webType, QStringLiteral("dk"));
    EXPECT_EQ(first.type, 1);

    struct Case {
        int n;
        int asked;
    };
    for (const Case& k : {Case{0, 500}, Case{120, 240}, Case{1, 2}}) {
        older.clear();
        c.dyLoadData(QDateTime(QDate(2023, 6, 1), QTime()), k.n);
        ASSERT_EQ(older.count(), 1);
        EXPECT_EQ(older.at(0).at(0).value<KLineSendData>().count, k.asked) << k.n;
    }
    // The last count is the size of the next full load.
    c.dyLoadData(QDateTime(), 120);
    full.clear();
    c.setStockRight(1);
    ASSERT_EQ(full.count(), 1);
    EXPECT_EQ(full.at(0).at(0).value<KLineSendData>().count, 120);
    EXPECT_EQ(full.at(0).at(0).value<KLineSendData>().stockRight, 1);

    // The same stock under another name reloads nothing; the same period reloads.
    clears.clear();
    full.clear();
    StockSearch renamed = tencent();
    renamed.name = QStringLiteral("other");
    c.setCurrentStock(renamed);
    EXPECT_EQ(clears.count() + full.count(), 0);
    c.setStockType(dayType());
    EXPECT_EQ(clears.count(), 1);
    EXPECT_EQ(full.count(), 1);
}

TEST_F(KLineCentreTest, ControllerDropsAnswersOfAnotherStockPeriodOrMode)
{
    KLineMainController c;
    c.setStockType(dayType());
    c.setStockRight(-1);
    c.setCurrentStock(tencent());
    QSignalSpy init(&c, &KLineMainController::sendInitTimeList);
    QSignalSpy more(&c, &KLineMainController::sendDyTimeList);
    QSignalSpy news(&c, &KLineMainController::sendToUIMineNews);
    drainEvents();
    init.clear();

    KLineSendData current;
    current.code = QStringLiteral("00700");
    current.exchange = 7;
    current.type = 1;
    current.stockRight = -1;
    struct Case {
        const char* what;
        std::function<void(KLineSendData&)> change;
        bool times;  // kept for the time lists
        bool marks;  // kept for news (the mode does not count)
    };
    const Case cases[] = {
        {"current", [](KLineSendData&) {}, true, true},
        {"other code", [](KLineSendData& r) { r.code = QStringLiteral("09988"); }, false, false},
        {"other exchange", [](KLineSendData& r) { r.exchange = 5; }, false, false},
        {"other period", [](KLineSendData& r) { r.type = 2; }, false, false},
        {"other mode", [](KLineSendData& r) { r.stockRight = 1; }, false, true},
    };
    const QList<QDateTime> times{QDateTime(QDate(2023, 1, 2), QTime())};
    QMap<QDateTime, QList<InformationNewsData>> marks;
    marks[times[0]] = {{QStringLiteral("t"), QStringLiteral("https://example.com/a")}};
    for (const Case& k : cases) {
        init.clear();
        more.clear();
        news.clear();
        KLineSendData r = current;
        k.change(r);
        c.stockChangedCallback(r, times);
        c.dyLoadStockData(r, times);
        c.getMineNews(r, marks);
        EXPECT_EQ(init.count(), k.times ? 1 : 0) << k.what;
        EXPECT_EQ(more.count(), k.times ? 1 : 0) << k.what;
        EXPECT_EQ(news.count(), k.marks ? 1 : 0) << k.what;
    }
}

TEST_F(KLineCentreTest, RepeatedNewsRequestForTheSameWindowIsSkippedOnlyAfterMarkers)
{
    KLineMainController c;
    c.setStockType(dayType());
    c.setCurrentStock(tencent());
    QSignalSpy asked(&c, &KLineMainController::sendMineNews);
    const QDateTime d0(QDate(2023, 1, 2), QTime());
    const std::map<QDateTime, int> window{{d0, 0}, {d0.addDays(1), 1}};
    KLineSendData r;
    r.code = QStringLiteral("00700");
    r.exchange = 7;
    r.type = 1;

    c.uiGetMinInformation(window);
    c.getMineNews(r, {});  // an answer without markers
    c.uiGetMinInformation(window);
    EXPECT_EQ(asked.count(), 2);
    QMap<QDateTime, QList<InformationNewsData>> marks;
    marks[d0] = {{QStringLiteral("t"), QStringLiteral("https://example.com")}};
    c.getMineNews(r, marks);
    c.uiGetMinInformation(window);
    EXPECT_EQ(asked.count(), 2);
    c.uiGetMinInformation({{d0.addDays(5), 0}, {d0.addDays(6), 1}});
    EXPECT_EQ(asked.count(), 3);
    EXPECT_TRUE(c.newsChanged(QStringLiteral("00700.7")));
    EXPECT_FALSE(c.newsChanged(QStringLiteral("00700.5")));
}

TEST_F(KLineCentreTest, LoadsBarsHidesAndShowsAgainWithBalancedSubscriptions)
{
    auto c = std::make_unique<KLineMainController>();
    QList<QDateTime> got;
    QObject::connect(c.get(), &KLineMainController::sendInitTimeList, c.get(),
                     [&](const QList<QDateTime>& t) { got = t; });
    c->setStockType(dayType());
    c->setCurrentStock(tencent());
    ASSERT_TRUE(waitUntil([&] { return got.size() == 300; }));
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 1);
    QMap<QDateTime, KLineData> bars;
    c->getCurrentMap(got[10], 50, bars);
    EXPECT_EQ(bars.size(), 50);
    QList<MapTargetData> ma;
    c->getTarget(TargetMA, got[10], 50, ma);
    EXPECT_FALSE(ma.isEmpty());

    // Hidden: the push ends. Shown with the same stock: loaded and subscribed again.
    c->unSubCurrentStock();
    ASSERT_TRUE(waitUntil([&] { return centre->klineSubs(QStringLiteral("00700"), 7) == 0; }));
    got.clear();
    c->setCurrentStock(tencent());
    ASSERT_TRUE(waitUntil([&] { return got.size() == 300; }));
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 1);

    // Another stock and period in quick succession, then the controller goes.
    c->setCurrentStock(stockOf(QStringLiteral("09988"), 7));
    c->setStockType(weekType());
    c->setStockRight(0);
    c.reset();
    EXPECT_EQ(centre->klineSubs(QStringLiteral("00700"), 7), 0);
    EXPECT_EQ(centre->klineSubs(QStringLiteral("09988"), 7), 0);
}

TEST_F(KLineCentreTest, StationStateReloadsOnTheGuiThreadAndNeverReachesAGoneController)
{
    auto c = std::make_unique<KLineMainController>();
    c->setStockType(dayType());
    c->setCurrentStock(tencent());
    QThread* gui = QThread::currentThread();
    int reloads = 0;
    bool onGui = true;
    QObject::connect(c.get(), &KLineMainController::sendStockChanged, c.get(), [&](KLineSendData r) {
        ++reloads;
        onGui = onGui && QThread::currentThread() == gui;
        EXPECT_EQ(r.code, QStringLiteral("00700"));
    }, Qt::DirectConnection);
    struct Case {
        int kind, state;
        int reloads;
    };
    for (const Case& k : {Case{0, 1, 0}, Case{1, 0, 0}, Case{-1, 3, 0}, Case{0, 0, 1}}) {
        reloads = 0;
        std::thread([&] { StockDataCenter::getInstance()->sigLoadMessage(k.kind, k.state, QString()); }).join();
        drainEvents();
        EXPECT_EQ(reloads, k.reloads) << k.kind << "," << k.state;
    }
    EXPECT_TRUE(onGui);
    // A notice raised while the controller goes, and after it went.
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        while (!stop) StockDataCenter::getInstance()->sigLoadMessage(0, 0, QString());
    });
    c.reset();
    stop = true;
    raiser.join();
    drainEvents();
}
