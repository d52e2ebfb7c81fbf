// The pacer of panel refreshes: the first request of a quiet spell refreshes at once, those
// within the interval fold into one refresh at its end, and a steady stream refreshes once an
// interval.

#include <SarvikChartLib/RefreshPacer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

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
    pacer.request();
    EXPECT_EQ(refreshes, 3) << "after a quiet interval the next request refreshes at once";
}

} // namespace
