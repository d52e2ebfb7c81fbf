#include <QV/Base/Common/UTC.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>

using QV::Base::Common::UTC;

namespace {

struct FormCase {
    int64_t value;
    const char* utc;
    const char* beijing;
    const char* beijing1;
    int64_t beijing2;
    const char* beijing3;
};

TEST(UTCTest, PrintsEveryFormInUtcAndBeijingTime)
{
    const FormCase cases[] = {
        {0, "1970-01-01 00:00:00.000000", "1970-01-01 08:00:00.000000", "19700101080000", 19700101080000000LL,
         "19700101 080000.000000"},
        {1706664615123456LL, "2024-01-31 01:30:15.123456", "2024-01-31 09:30:15.123456", "20240131093015",
         20240131093015123LL, "20240131 093015.123456"},
        // 16:00 UTC is midnight in Beijing: every Beijing form moves to the next day (and year).
        {1704038400000000LL, "2023-12-31 16:00:00.000000", "2024-01-01 00:00:00.000000", "20240101000000",
         20240101000000000LL, "20240101 000000.000000"},
        // Milliseconds are cut, not rounded.
        {999999, "1970-01-01 00:00:00.999999", "1970-01-01 08:00:00.999999", "19700101080000", 19700101080000999LL,
         "19700101 080000.999999"},
        // Leap day.
        {1709222399000001LL, "2024-02-29 15:59:59.000001", "2024-02-29 23:59:59.000001", "20240229235959",
         20240229235959000LL, "20240229 235959.000001"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.utc);
        const UTC t(c.value);
        EXPECT_EQ(c.utc, t.toString());
        EXPECT_EQ(c.beijing, t.toBeiJing());
        EXPECT_EQ(c.beijing1, t.toBeiJing1());
        EXPECT_EQ(c.beijing2, t.toBeiJing2());
        EXPECT_EQ(c.beijing3, t.toBeiJing3());
    }
}

TEST(UTCTest, NegativeAndExtremeValuesFormatWithoutOverflow)
{
    // Fractions stay within 0..999999 before the epoch.
    EXPECT_EQ("1969-12-31 23:59:59.999999", UTC(-1).toString());
    // The Beijing shift must not overflow near the ends of the range.
    EXPECT_EQ(26u, UTC(INT64_MAX).toBeiJing().size());
    EXPECT_EQ(14u, UTC(INT64_MIN).toBeiJing1().size());
    EXPECT_NE(0, UTC(INT64_MAX).toBeiJing2());
}

TEST(UTCTest, ParsesDateTimeText)
{
    const struct {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"2024-01-31 01:30:15.5", 1706664615500000LL},
        {"2024-01-31 01:30:15.123456789", 1706664615123456LL},
        {"2024-01-31 01:30:15", 1706664615000000LL},
        {"1970-01-01 00:00:00", 0},
        {"2024-01-31", 0},          // no time of day
        {"2024-01-31 ", 0},         // empty time of day
        {"not a date", 0},
        {"2024-02-30 00:00:00", 0}, // no such day
        {"", 0},
        // Overlong fields are refused before they reach the field readers.
        {"2024-01-31 09:30:07x12601", 0},
        {"2024-01-31 00:123456:00", 0},
        {"120240-01-31 00:00:00", 0},
        {"2024-Jan-31 01:30:15", 1706664615000000LL},
        {"2024-January-31 01:30:15", 1706664615000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.expected, UTC(std::string(c.text)).microseconds());
    }
}

TEST(UTCTest, TextBeforeEpochThrowsOutOfRangeButParseTextReportsIt)
{
    EXPECT_THROW(UTC(std::string("1969-12-31 23:59:59")), std::out_of_range);
    int64_t value = 42;
    EXPECT_EQ(UTC::PARSE_BEFORE_EPOCH, UTC::parseText("1969-12-31 23:59:59", value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(UTC::PARSE_INVALID, UTC::parseText("garbage", value));
    EXPECT_EQ(UTC::PARSE_OK, UTC::parseText("2024-01-31 01:30:15.123456", value));
    EXPECT_EQ(1706664615123456LL, value);
}

TEST(UTCTest, NowIsRealTimeUtcEvenWithDaylightSavingZone)
{
    // The current time must not depend on the local zone (nor its daylight-saving rules).
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "America/New_York", 1);
    ::tzset();
    // Bounds read from the precise real-time clock: time() reads a coarse clock that can
    // still show the previous second just after a second has turned.
    const auto realMicros = [] {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
    };
    const int64_t before = realMicros();
    const UTC t;
    const int64_t after = realMicros();
    if (old) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
    EXPECT_GE(t.microseconds(), before);
    EXPECT_LE(t.microseconds(), after);

    UTC u(0);
    EXPECT_EQ(&u, &u.now());
    EXPECT_GE(u.microseconds(), t.microseconds());
}

TEST(UTCTest, NanoSecsMeasuresSteadySeconds)
{
    EXPECT_EQ(0, UTC::init());
    const double a = UTC::getNanoSecs();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double d = UTC::getNanoSecs() - a;
    EXPECT_GE(d, 0.0095);
    EXPECT_LT(d, 1.0);
}

} // namespace
