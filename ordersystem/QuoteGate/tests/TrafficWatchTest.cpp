#include "utils/TrafficWatch.h"

#include <gtest/gtest.h>

namespace {

using utils::TrafficStat;
using utils::TrafficWatch;

TrafficStat statOf(double periodBytes, double totalBytes, double periodPackages, double totalPackages)
{
    TrafficStat s;
    s.periodBytes = periodBytes;
    s.totalBytes = totalBytes;
    s.periodPackages = periodPackages;
    s.totalPackages = totalPackages;
    return s;
}

TEST(TrafficWatch, FormatsRatesAndTotalsAtTheirUnitBoundaries)
{
    struct Case {
        double elapsed;
        TrafficStat stat;
        const char* text;
    };
    const Case cases[] = {
        {10, statOf(2000, 2000, 4, 4), "0.20K/s[1.95K], 0.40pkg/s[4.00pkg], 500.00B/pkg"},
        {1, statOf(102.4, 102.4, 1, 1), "0.10K/s[0.10K], 1.00pkg/s[1.00pkg], 102.40B/pkg"},
        {1, statOf(102.3, 102.3, 1, 1), "102.30B/s[102.30B], 1.00pkg/s[1.00pkg], 102.30B/pkg"},
        {0, statOf(10, 104857.6, 1, 2), "0.00B/s[0.10M], 0.00pkg/s[2.00pkg], 52428.80B/pkg"},
        {0, statOf(10, 104857.5, 1, 1), "0.00B/s[102.40K], 0.00pkg/s[1.00pkg], 104857.50B/pkg"},
        {0, statOf(0, 2048, 0, 2048), "0.00B/s[2.00K], 0.00pkg/s[2.00Kpkg], 1.00B/pkg"},
    };
    for (const Case& c : cases) EXPECT_EQ(TrafficWatch::formatStat(c.elapsed, c.stat), c.text);
}

TEST(TrafficWatch, ReportRestartsThePeriodAndCancelForgetsTheKey)
{
    boost::asio::io_context io;
    auto watch = std::make_shared<TrafficWatch>(io, std::string(), 0);
    int32_t now = 1000;
    watch->setClock([&] { return now; });
    watch->cancel("never counted");
    watch->add("(1.2.3.4:5)RECV", 100);
    watch->add("(1.2.3.4:5)RECV", 300);
    now = 1010;
    watch->report({});
    TrafficStat s = watch->stat("(1.2.3.4:5)RECV");
    EXPECT_EQ(s.periodStart, 1010);
    EXPECT_EQ(s.periodBytes, 0);
    EXPECT_EQ(s.totalBytes, 400);
    EXPECT_EQ(s.totalPackages, 2);
    watch->cancel("(1.2.3.4:5)RECV");
    watch->add("(1.2.3.4:5)RECV", 7);
    EXPECT_EQ(watch->stat("(1.2.3.4:5)RECV").totalBytes, 7) << "a cancelled key starts afresh";
    EXPECT_EQ(io.run_for(std::chrono::milliseconds(1)), 0u) << "interval 0 arms no timer";
}

// A receiver's counter counts under its key without a look-up, and is what the key reports.
TEST(TrafficWatch, CounterOfAKeyCountsUnderThatKey)
{
    boost::asio::io_context io;
    auto watch = std::make_shared<TrafficWatch>(io, std::string(), 0);
    watch->setClock([] { return 2000; });
    auto counter = watch->counter("(1.2.3.4:5)RECV");
    counter->addFromOneThread(488);
    counter->addFromOneThread(12);
    watch->add("(1.2.3.4:5)RECV", 500);
    EXPECT_EQ(watch->counter("(1.2.3.4:5)RECV"), counter);
    TrafficStat s = watch->stat("(1.2.3.4:5)RECV");
    EXPECT_EQ(s.totalBytes, 1000);
    EXPECT_EQ(s.totalPackages, 3);
    EXPECT_EQ(s.periodBytes, 1000);
    EXPECT_EQ(s.periodStart, 2000);
    watch->cancel("(1.2.3.4:5)RECV");
    counter->addFromOneThread(1);
    EXPECT_EQ(watch->stat("(1.2.3.4:5)RECV").totalPackages, 0) << "counts after the cancellation are not reported";
}

} // namespace
