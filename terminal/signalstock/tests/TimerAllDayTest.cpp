// The time-share page against the local backend open round the clock, early in the morning
// with pushes on: today's minutes from the session's first one lie on the page's axis, and no
// minute's volume bar carries the day's whole volume.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "TimerMainWidget.h"

#include <QV/Testing/Backend.h>

#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/TimerKLineSendData.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Wednesday 16 December 2026, 06:15 in Hong Kong and on the mainland.
const std::int64_t kMorning = QDateTime(QDate(2026, 12, 15), QTime(22, 15), Qt::UTC).toMSecsSinceEpoch();

class TimerAllDay : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.timeShare = 20;
        options.clockMs = kMorning;
        clock->set(kMorning);
        ASSERT_TRUE(startBackendAndLogIn("qv-timer-allday", options, {3, "00700", false}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

} // namespace

TEST_F(TimerAllDay, TodaysHistoryLiesOnTheAxisWithMinuteVolumes)
{
    for (const auto& stock : {std::make_pair(QStringLiteral("00700"), 7), std::make_pair(QStringLiteral("600000"), 5),
                              std::make_pair(QStringLiteral("AAPL"), 9)}) {
        SCOPED_TRACE(stock.first.toStdString());
        TimerMainWidget page;
        page.resize(900, 600);
        page.show();
        StockSearch s = stockOf(stock.first, stock.second);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }, 20000));
        TimerKLineSendData r;
        r.code = stock.first;
        r.exchange = stock.second;
        r.dayCount = 1;
        std::vector<QDateTime> axis;
        page.timerChannel()->getAllTime(r, axis);
        ASSERT_FALSE(axis.empty());
        QMap<QDateTime, TimerData> prices;
        ASSERT_TRUE(waitUntil([&] {
            drainEvents(2);
            TimerKLineChannel::SeriesMap series;
            bool empty = false;
            double preClose = 0;
            page.timerChannel()->getTimerData(r, series, empty, preClose);
            for (auto it = series.cbegin(); it != series.cend(); ++it)
                if (it.key().isMain) prices = it.value();
            return prices.size() > 300;
        }, 20000)) << prices.size() << " points; axis " << axis.front().toString(Qt::ISODate).toStdString() << " .. "
                   << axis.back().toString(Qt::ISODate).toStdString()
                   << (prices.isEmpty() ? std::string() : "; points " + prices.firstKey().toString(Qt::ISODate).toStdString()
                                                             + " .. " + prices.lastKey().toString(Qt::ISODate).toStdString());
        // From the session's first minute, each on the axis.
        EXPECT_LE(prices.firstKey(), axis[1]);
        for (auto it = prices.cbegin(); it != prices.cend(); ++it)
            ASSERT_TRUE(std::binary_search(axis.begin(), axis.end(), it.key())) << it.key().toString(Qt::ISODate).toStdString() << " axis " << axis.front().toString(Qt::ISODate).toStdString() << " .. " << axis.back().toString(Qt::ISODate).toStdString() << " first point " << prices.firstKey().toString(Qt::ISODate).toStdString() << " last " << prices.lastKey().toString(Qt::ISODate).toStdString();
        // Minute volumes: none near the day's total.
        QList<MapTargetData> bars;
        page.timerChannel()->getTarget(r, bars);
        ASSERT_FALSE(bars.isEmpty());
        double total = 0, largest = 0;
        for (auto it = bars.front().getlistData().begin(); it != bars.front().getlistData().end(); ++it) {
            total += it->value;
            largest = std::max(largest, it->value);
        }
        EXPECT_GT(total, 0);
        EXPECT_LT(largest, total / 20) << "one minute holds " << largest << " of " << total;
        page.setActivate(false);
        drainEvents();
    }
}
