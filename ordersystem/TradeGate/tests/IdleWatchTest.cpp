#include "IdleWatch.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(IdleWatchTest, WatchesUntilWorkComesAndStopsWatchingWhileItKeepsMissing)
{
    QV::IdleWatch idle(20us);
    int asked = 0;
    // Work found on the third look: the watch ends there.
    EXPECT_TRUE(idle.watch([&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);

    // Misses cost more than hits gain: from a full score (one hit above is capped) four misses
    // in a row and the thread sleeps at once, without looking.
    for (int miss = 0; miss < 4; ++miss) {
        asked = 0;
        EXPECT_FALSE(idle.watch([&] { return ++asked < 0; }));
        EXPECT_GT(asked, 0) << "miss " << miss;
    }
    asked = 0;
    unsigned looked = 0;
    for (unsigned i = 1; i <= QV::IdleWatch::kTrialEvery; ++i) {
        const int before = asked;
        // A trial watch finds work and earns watching back.
        EXPECT_EQ(idle.watch([&] { return ++asked > 0; }), i == QV::IdleWatch::kTrialEvery);
        if (asked != before) ++looked;
    }
    EXPECT_EQ(looked, 1u);
    asked = 0;
    EXPECT_TRUE(idle.watch([&] { return ++asked == 2; }));
    EXPECT_EQ(asked, 2);
}

TEST(IdleWatchTest, ZeroLimitNeverWatches)
{
    QV::IdleWatch idle(0us);
    int asked = 0;
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(idle.watch([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 0);
}

} // namespace
