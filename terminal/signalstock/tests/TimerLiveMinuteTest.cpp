// The time-share page against the local backend open round the clock, its clock standing half
// way through a minute: the live minute the pushes build holds only that half minute's volume,
// and the minute before it the history's own minute, in every market.

#include "LoggedInCentre.h"
#include "SignalStockFakes.h"

#include "TimerMainWidget.h"

#include <QV/Testing/Backend.h>
#include <QV/Testing/DayWalk.h>

#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/TimerKLineSendData.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace timer_live_minute {

using QV::Testing::DayWalk;
using QV::Testing::ServerClock;

// Wednesday 16 December 2026, 10:15:30 in Hong Kong and on the mainland (21:15:30 of the 15th
// in New York).
const std::int64_t kHalfMinute = QDateTime(QDate(2026, 12, 16), QTime(2, 15, 30), Qt::UTC).toMSecsSinceEpoch();

class TimerLiveMinute : public ::testing::Test, protected QV::Testing::LoggedInCentre {
protected:
    void SetUp() override
    {
        QV::Testing::Backend::Options options;
        options.rates.timeShare = 20;
        options.clockMs = kHalfMinute;
        options.clockFrozen = true;
        clock->set(kHalfMinute, false);
        ASSERT_TRUE(startBackendAndLogIn("qv-timer-live-minute", options, {3, "00700", false}));
    }
    void TearDown() override
    {
        drainEvents();
        logOutAndStopBackend();
    }
};

struct LiveMarket {
    const char* code;
    int exchange;
    const char* webExchange;
    ServerClock::Market market;
};

// The volume bars of the page's stock, by minute.
TargetSeries volumeBars(TimerMainWidget& page, const TimerKLineSendData& r)
{
    QList<MapTargetData> bars;
    page.timerChannel()->getTarget(r, bars);
    return bars.isEmpty() ? TargetSeries() : bars.front().getlistData();
}


TEST_F(TimerLiveMinute, LiveMinuteHoldsItsOwnVolumeBesideTheHistorysMinutes)
{
    const LiveMarket markets[] = {{"00700", 7, "HKEX", ServerClock::Market::HongKong},
                              {"AAPL", 9, "NASDAQ", ServerClock::Market::US},
                              {"600000", 5, "SESH", ServerClock::Market::Mainland}};
    for (const LiveMarket& m : markets) {
        SCOPED_TRACE(m.code);
        const std::int64_t local = ServerClock::localMs(m.market, kHalfMinute);
        const int day = static_cast<int>(local / 86400000);
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(local, Qt::UTC);
        // The path of the day both peers read; a session round the clock opens at 00:01.
        const DayWalk walk(m.market, DayWalk::seedOf(m.webExchange, m.code), 1000, day, true);
        const double done = walk.minutesDoneAt(local % 86400000);
        const int closed = static_cast<int>(std::floor(done));
        const QDateTime liveMinute(at.date(), QTime(at.time().hour(), at.time().minute()));
        const QDateTime lastClosed = liveMinute.addSecs(-60);

        TimerMainWidget page;
        page.resize(900, 600);
        page.show();
        QSignalSpy pushes(page.timerChannel(), &TimerKLineChannel::sendTimerDataChanged);
        StockSearch s = stockOf(QString::fromLatin1(m.code), m.exchange);
        s.target = 1;
        page.setStock(s);
        page.setActivate(true);
        ASSERT_TRUE(waitUntil([&] { return page.axisEnd().isValid() && pushes.count() > 0; }, 20000));
        drainEvents();
        TimerKLineSendData r;
        r.code = QString::fromLatin1(m.code);
        r.exchange = m.exchange;
        r.dayCount = 1;
        const TargetSeries bars = volumeBars(page, r);
        ASSERT_TRUE(bars.contains(liveMinute)) << liveMinute.toString(Qt::ISODate).toStdString();
        // Half of the minute under way, and the whole of the one before it.
        EXPECT_EQ(bars.value(liveMinute).value, double(walk.volumeAt(done) - walk.volumeAt(closed)));
        EXPECT_EQ(bars.value(lastClosed).value, double(walk.minuteVolume(closed)));
        EXPECT_FALSE(bars.contains(liveMinute.addSecs(60)));
        page.setActivate(false);
        drainEvents();
    }
}

} // namespace timer_live_minute
