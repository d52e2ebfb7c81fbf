#include "AppStockPanelRules.h"
#include "ServerTimeSchedule.h"

#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/Utility.h>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QPixmap>

#include <limits>
#include <vector>

namespace {

double localMs(int h, int m, int s, int dayOffset = 0)
{
    return static_cast<double>(QDateTime(QDate(2026, 3, 10).addDays(dayOffset), QTime(h, m, s), Qt::LocalTime).toMSecsSinceEpoch());
}

} // namespace

TEST(AppStockPanelRules, DealTableByRightKindAndMarket)
{
    using D = AppStockPanelRules::DealTable;
    struct Case {
        int right, kind, exchange;
        D expected;
    };
    const std::vector<Case> cases = {
        {0, 4, 7, D::Hide},           {0, 4, 9, D::Hide},           {1, 4, 1, D::Hide},
        {0, 0, 7, D::ShowWithoutTotal}, {0, 0, 9, D::Hide},         {0, 0, 10, D::Hide},
        {0, 0, 11, D::Hide},          {0, 0, 12, D::Hide},          {0, 0, 13, D::ShowWithTotal},
        {0, 0, 5, D::ShowWithTotal},  {1, 0, 9, D::ShowWithTotal},  {1, 0, 7, D::ShowWithTotal},
        {1, 0x20000, 10, D::ShowWithTotal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppStockPanelRules::dealTable(c.right, c.kind, c.exchange), c.expected)
            << c.right << " " << c.kind << " " << c.exchange;
}

TEST(AppStockPanelRules, TitlesAndMarks)
{
    StockSearch s;
    s.name = QStringLiteral("Tencent");
    s.code = QStringLiteral("00700");
    s.exchange = 7;
    EXPECT_EQ(AppStockPanelRules::title(s), QStringLiteral("Tencent  00700.") + Utility::exchangeIntToShortName(7));
    s.instrumentType = 0x20000;
    s.code = QStringLiteral("AAPL260320C200");
    EXPECT_EQ(AppStockPanelRules::title(s), QStringLiteral("Tencent  AAPL260320C200"));

    using M = AppStockPanelRules::Mark;
    EXPECT_EQ(AppStockPanelRules::mark(true, 1), M::Halted);
    EXPECT_EQ(AppStockPanelRules::mark(true, 4), M::Delisted);
    EXPECT_EQ(AppStockPanelRules::mark(true, 0), M::None);
    EXPECT_EQ(AppStockPanelRules::mark(true, 2), M::None);
    EXPECT_EQ(AppStockPanelRules::mark(false, 1), M::Unchanged);
    EXPECT_EQ(AppStockPanelRules::markWidth(M::Halted), 30);
    EXPECT_EQ(AppStockPanelRules::markWidth(M::Delisted), 40);
    for (M m : {M::Halted, M::Delisted})
        EXPECT_FALSE(QPixmap(AppStockPanelRules::markImage(m)).isNull()) << AppStockPanelRules::markImage(m).toStdString();
}

TEST(ServerTimeSchedule, ClockCodesCountMidnightAsTwentyFour)
{
    EXPECT_EQ(ServerTimeSchedule::clockCode(localMs(8, 44, 59)), 84459);
    EXPECT_EQ(ServerTimeSchedule::clockCode(localMs(21, 18, 0)), 211800);
    EXPECT_EQ(ServerTimeSchedule::clockCode(localMs(0, 59, 59)), 245959);
    EXPECT_EQ(ServerTimeSchedule::clockCode(localMs(1, 0, 0)), 10000);
    // Milliseconds are cut, not rounded.
    EXPECT_EQ(ServerTimeSchedule::clockCode(localMs(9, 8, 0) + 999), 90800);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0, 1e300})
        EXPECT_EQ(ServerTimeSchedule::clockCode(bad), -1) << bad;
}

TEST(ServerTimeSchedule, ASimulatedDay)
{
    struct Tick {
        int h, m, s;
        bool refresh;
        int interval; // 0: unchanged
        int day = 0;
    };
    const int fast = ServerTimeSchedule::kFastMs, slow = ServerTimeSchedule::kSlowMs;
    const std::vector<Tick> day = {
        {8, 44, 59, false, 0}, {8, 45, 0, true, 0},     {8, 45, 30, true, 0},  {9, 7, 59, true, 0},
        {9, 8, 0, true, slow}, {12, 0, 0, true, 0},     {21, 9, 59, true, 0},  {21, 10, 0, true, fast},
        {21, 15, 0, true, 0},  {21, 17, 59, true, 0},   {21, 18, 0, true, slow}, {23, 59, 59, true, 0},
        {0, 30, 0, true, 0, 1}, {0, 59, 59, true, 0, 1}, {1, 0, 0, false, 0, 1}, {8, 44, 59, false, 0, 1},
        // The next morning the 5-minute poll is still on until 08:45, then back to 30 s.
        {8, 45, 0, true, fast, 1}, {9, 8, 0, true, slow, 1},
    };
    ServerTimeSchedule schedule;
    for (const Tick& t : day) {
        const auto step = schedule.onServerTime(localMs(t.h, t.m, t.s, t.day));
        EXPECT_EQ(step.refresh, t.refresh) << t.h << ":" << t.m << ":" << t.s;
        EXPECT_EQ(step.intervalMs, t.interval) << t.h << ":" << t.m << ":" << t.s;
        if (step.refresh) schedule.refreshFinished();
    }
}

TEST(ServerTimeSchedule, OneRefreshAtATimeAndBadTimesChangeNothing)
{
    ServerTimeSchedule schedule;
    EXPECT_TRUE(schedule.onServerTime(localMs(8, 45, 0)).refresh);
    // Answers every 30 s while the download still runs start no second one.
    EXPECT_FALSE(schedule.onServerTime(localMs(8, 45, 30)).refresh);
    const auto slowStep = schedule.onServerTime(localMs(9, 10, 0));
    EXPECT_FALSE(slowStep.refresh);
    EXPECT_EQ(slowStep.intervalMs, ServerTimeSchedule::kSlowMs); // the poll still follows the clock
    schedule.refreshFinished();
    EXPECT_TRUE(schedule.onServerTime(localMs(9, 15, 0)).refresh);
    schedule.refreshFinished();

    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -5.0, 1e300}) {
        const auto step = schedule.onServerTime(bad);
        EXPECT_FALSE(step.refresh);
        EXPECT_EQ(step.intervalMs, 0);
    }
    EXPECT_TRUE(schedule.slow());
    // A time years ahead is still read by its time of day.
    const auto future = schedule.onServerTime(localMs(21, 12, 0, 365 * 30));
    EXPECT_EQ(future.intervalMs, ServerTimeSchedule::kFastMs);
}
