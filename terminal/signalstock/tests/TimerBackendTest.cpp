// The time-share page over the business library logged in to the in-process local backend
// with every market open all day: today's minutes lie on the page's axis.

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

class TimerBackend : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

}  // namespace

// The backend stamps today's minutes with the market's date; the calendar's day must be that
// date too, or every minute falls off the axis and only the last-price mark is drawn (the day
// of this host's zone differs from the mainland's for eight hours a day).
TEST_F(TimerBackend, TodaysNewestMinuteLiesOnThePagesAxis)
{
    ASSERT_TRUE(startBackendAndLogIn("qv-signalstock-timer", {}, {3, "00700", false}));
    TimerMainWidget page;
    page.resize(900, 600);
    page.show();
    StockSearch s = stockOf(QStringLiteral("00700"), 7);
    s.target = 1;
    page.setStock(s);
    page.setActivate(true);
    ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid(); }, 20000));
    TimerKLineSendData r;
    r.code = QStringLiteral("00700");
    r.exchange = 7;
    r.dayCount = 1;
    TimerKLineChannel::SeriesMap series;
    // The pushes of the open market bring today's minutes.
    ASSERT_TRUE(waitUntil(
        [&] {
            drainEvents(2);
            series.clear();
            bool empty = false;
            double preClose = 0;
            page.timerChannel()->getTimerData(r, series, empty, preClose);
            for (auto it = series.cbegin(); it != series.cend(); ++it)
                if (it.key().isMain && !it.value().isEmpty() && it.value().lastKey().date() == page.axisEnd().date())
                    return true;
            return false;
        },
        20000));
    std::vector<QDateTime> axis;
    page.timerChannel()->getAllTime(r, axis);
    ASSERT_FALSE(axis.empty());
    for (auto it = series.cbegin(); it != series.cend(); ++it) {
        if (!it.key().isMain) continue;
        const QDateTime newest = it.value().lastKey();
        EXPECT_TRUE(std::binary_search(axis.begin(), axis.end(), newest))
            << newest.toString(Qt::ISODate).toStdString() << " off " << axis.front().toString(Qt::ISODate).toStdString()
            << " .. " << axis.back().toString(Qt::ISODate).toStdString();
    }
    page.setActivate(false);
    drainEvents();
}
