// The pacer of panel refreshes: the first request of a quiet spell refreshes at once, those
// within the interval fold into one refresh at its end, and a steady stream refreshes once an
// interval.

#include <SarvikChartLib/RefreshPacer.h>

#include <SarvikBLL/HandOverTick.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

TEST(RefreshPacer, FoldsRequestsWithinAnIntervalIntoOneRefreshAtItsEnd)
{
    QObject owner;
    int refreshes = 0;
    RefreshPacer pacer([&] { ++refreshes; }, &owner, 60 * 60 * 1000);
    EXPECT_EQ(pacer.interval(), 60 * 60 * 1000);
    pacer.request();
    EXPECT_EQ(refreshes, 1) << "a quiet spell refreshes at once";
    for (int i = 0; i < 100; ++i) pacer.request();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(pacer.pending());
    pacer.flush();
    EXPECT_EQ(refreshes, 2);
    EXPECT_FALSE(pacer.pending());
    EXPECT_TRUE(pacer.timer()->isActive()) << "the folded refresh opens the next interval";
    pacer.flush();
    EXPECT_EQ(refreshes, 2) << "nothing folded, nothing refreshed";
    pacer.request();
    pacer.cancel();
    pacer.flush();
    EXPECT_EQ(refreshes, 2) << "a cancelled request is dropped";
}

TEST(RefreshPacer, TheIntervalsEndRunsTheFoldedRefreshAndAQuietOneStops)
{
    QObject owner;
    int refreshes = 0;
    RefreshPacer pacer([&] { ++refreshes; }, &owner, 5);
    pacer.request();
    pacer.request();
    QElapsedTimer t;
    t.start();
    while (refreshes < 2 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(refreshes, 2);
    while (pacer.timer()->isActive() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(pacer.timer()->isActive());
    EXPECT_EQ(refreshes, 2);
    // Soon after the last refresh a request waits for the grid's next tick, as the channels'
    // hand-overs do; only after a quiet spell of several intervals does one go at once.
    pacer.request();
    EXPECT_EQ(refreshes, 2) << "a request soon after a refresh waits for the tick";
    while (refreshes < 3 && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    EXPECT_EQ(refreshes, 3);
    const qint64 quietUntil = HandOverTick::nowMs() + HandOverTick::kQuietIntervals * 5 + 5;
    while (HandOverTick::nowMs() < quietUntil) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    pacer.request();
    EXPECT_EQ(refreshes, 4) << "after a quiet spell the next request refreshes at once";
}

// Two panels of one stock opened at different moments (a time-share and a deal table) under
// one stream of pushes: once folding, they refresh on one tick, not each on its own phase.
TEST(RefreshPacer, PanelsOpenedApartRefreshOnOneTick)
{
    constexpr int interval = 200;
    QObject owner;
    std::vector<qint64> times[2];
    RefreshPacer a([&] { times[0].push_back(HandOverTick::nowMs()); }, &owner, interval);
    RefreshPacer b([&] { times[1].push_back(HandOverTick::nowMs()); }, &owner, interval);
    auto stream = [&](int ms, bool both) {
        const qint64 until = HandOverTick::nowMs() + ms;
        while (HandOverTick::nowMs() < until) {
            a.request();
            if (both) b.request();
            const qint64 next = HandOverTick::nowMs() + 15;
            while (HandOverTick::nowMs() < next) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    stream(interval / 2, false);
    stream(8 * interval, true);
    ASSERT_FALSE(times[1].empty());
    const qint64 settled = times[1].front() + 2 * interval + 50;
    int compared = 0;
    for (qint64 t : times[1]) {
        if (t < settled || t > times[0].back()) continue;
        const bool near = std::any_of(times[0].begin(), times[0].end(), [t](qint64 o) { return std::abs(o - t) <= 20; });
        EXPECT_TRUE(near) << "a refresh at " << t << " has none of the other panel on its tick";
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

} // namespace
