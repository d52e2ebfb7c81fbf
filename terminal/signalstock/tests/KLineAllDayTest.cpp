// The K-line page against the local backend as the run script starts it (every market open
// round the clock), early in the morning: the day K-line ends with today's bar with pushes off
// and on, and the minute K-lines never end with an empty bar; a minute K-line runs to the
// market's own clock, not the machine's.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "KLineMainWidget.h"

#include <SarvikSignalStock/KLineMainController.h>
#include <SarvikSignalStock/KStockTypeWidget.h>

#include <QV/Testing/Backend.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/TargetArgCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// Wednesday 16 December 2026, 06:15 in Hong Kong and on the mainland.
const std::int64_t kEarly = QDateTime(QDate(2026, 12, 15), QTime(22, 15), Qt::UTC).toMSecsSinceEpoch();
const QDate kToday(2026, 12, 16);

class KLineAllDay : public ::testing::TestWithParam<bool>, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        if (GetParam()) options.rates.bars = 20;
        options.clockMs = kEarly;
        clock->set(kEarly);
        ASSERT_TRUE(startBackendAndLogIn("qv-kline-allday", options, {3, "00700", true, 0, false}));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

struct Page {
    Page(const QString& code, int exchange, int type)
    {
        page.resize(1000, 640);
        page.show();
        QObject::connect(page.dataController(), &KLineMainController::sendInitTimeList, &page,
                         [this](const QList<QDateTime>& t) { add(t), ++loads; });
        QObject::connect(page.dataController(), &KLineMainController::sendDyTimeList, &page,
                         [this](const QList<QDateTime>& t) { add(t), ++updates; });
        KStockTypeWidget periods;
        periods.setType(type);
        page.setKLineType(periods.getSelectedType().kLineType);
        page.setStockRight(0);
        StockSearch s = stockOf(code, exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
    }
    void add(const QList<QDateTime>& list)
    {
        for (const QDateTime& t : list) times.insert(t);
    }
    QMap<QDateTime, KLineData> shown()
    {
        QMap<QDateTime, KLineData> bars;
        const QDateTime from = *std::next(times.rbegin(), std::min<int>(99, int(times.size()) - 1));
        page.dataController()->getCurrentMap(from, 100, bars);
        return bars;
    }
    KLineMainWidget page;
    std::set<QDateTime> times;
    int loads = 0;
    int updates = 0;
};

} // namespace

TEST_P(KLineAllDay, TheDayKLineEndsWithTodaysBar)
{
    const bool pushes = GetParam();
    for (const auto& stock : {std::make_pair(QStringLiteral("00700"), 7), std::make_pair(QStringLiteral("600000"), 5)}) {
        SCOPED_TRACE(stock.first.toStdString());
        Page open(stock.first, stock.second, 6);
        ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
        if (pushes) ASSERT_TRUE(waitUntil([&] { return open.updates >= 5; }, 30000));
        drainEvents();
        ASSERT_EQ(open.page.dataController()->getKLineType().sendType, int(KLineDay));
        EXPECT_EQ(*open.times.rbegin(), QDateTime(kToday, QTime(0, 0)));
        const QMap<QDateTime, KLineData> bars = open.shown();
        ASSERT_TRUE(bars.contains(QDateTime(kToday, QTime(0, 0))));
        const KLineData& today = bars.value(QDateTime(kToday, QTime(0, 0)));
        EXPECT_GT(today.low, 0.0);
        EXPECT_GE(today.high, today.close);
    }
}

TEST_P(KLineAllDay, MinuteKLinesEndWithABarOfPrices)
{
    // The 5, 15, 30 and 60-minute entries of the period selector.
    for (int type : {1, 3, 4, 5}) {
        SCOPED_TRACE(type);
        Page open(QStringLiteral("600000"), 5, type);
        ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
        if (GetParam()) ASSERT_TRUE(waitUntil([&] { return open.updates >= 5; }, 30000));
        drainEvents();
        const QMap<QDateTime, KLineData> bars = open.shown();
        ASSERT_FALSE(bars.isEmpty());
        EXPECT_EQ(bars.lastKey().date(), kToday);
        for (auto it = bars.begin(); it != bars.end(); ++it) {
            ASSERT_GT(it->low, 0.0) << it.key().toString(Qt::ISODate).toStdString();
            ASSERT_GT(it->close, 0.0) << it.key().toString(Qt::ISODate).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PushesOffAndOn, KLineAllDay, ::testing::Bool());

namespace {

// Wednesday 16 December 2026, 16:16 in Hong Kong and on the mainland, 08:16 UTC.
const std::int64_t kAfternoon = QDateTime(QDate(2026, 12, 16), QTime(8, 16), Qt::UTC).toMSecsSinceEpoch();

class KLineMarketClock : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.clockMs = kAfternoon;
        clock->set(kAfternoon);
        ASSERT_TRUE(startBackendAndLogIn("qv-kline-clock", options, {3, "00700", true, 0, false}));
        LocalMemoryCache::getInstance()->getTargetCache()->loadData();
        // The machine's clock and zone are not the markets': the K-line loads read this one.
        centre->setUtcClock([] { return kAfternoon; });
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

} // namespace

TEST_F(KLineMarketClock, FiveMinuteDayEndsAtTheMarketsClock)
{
    for (const auto& stock : {std::make_pair(QStringLiteral("00001"), 7), std::make_pair(QStringLiteral("600000"), 5)}) {
        SCOPED_TRACE(stock.first.toStdString());
        Page open(stock.first, stock.second, 1);
        ASSERT_TRUE(waitUntil([&] { return open.loads > 0 && !open.times.empty(); }, 30000));
        drainEvents();
        const QDateTime last = *open.times.rbegin();
        EXPECT_GE(last, QDateTime(kToday, QTime(16, 10))) << last.toString(Qt::ISODate).toStdString();
        EXPECT_LE(last, QDateTime(kToday, QTime(16, 20))) << last.toString(Qt::ISODate).toStdString();
        const QMap<QDateTime, KLineData> bars = open.shown();
        ASSERT_TRUE(bars.contains(QDateTime(kToday, QTime(14, 0))));
        EXPECT_GT(bars.value(QDateTime(kToday, QTime(14, 0))).close, 0.0);
    }
}
