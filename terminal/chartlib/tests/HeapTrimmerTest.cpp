#include <SarvikChartLib/HeapTrimmer.h>

#include <QtTest/QTest>

#include <gtest/gtest.h>

TEST(HeapTrimmer, TrimsOnceAnIntervalUntilItGoes)
{
    int trims = 0;
    {
        HeapTrimmer trimmer(30, [&] { ++trims; });
        EXPECT_EQ(trims, 0) << "not at once";
        ASSERT_TRUE(QTest::qWaitFor([&] { return trims >= 2; }, 5000));
        EXPECT_EQ(trimmer.trimsDone(), trims);
    }
    const int atEnd = trims;
    QTest::qWait(100);
    EXPECT_EQ(trims, atEnd);
    HeapTrimmer real(20); // the C library's own trim runs without harm
    EXPECT_TRUE(QTest::qWaitFor([&] { return real.trimsDone() > 0; }, 5000));
}
