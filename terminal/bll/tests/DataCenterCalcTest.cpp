#include <SarvikBLL/datacenter/ExchangeName.h>
#include <SarvikBLL/datacenter/TradingCalendar.h>
#include <SarvikBLL/datacenter/TradingSession.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <stdexcept>

using namespace Market::Quote;

TEST(ExchangeNameTest, NamesAndNumbersBothWays)
{
    for (int i = 0; i <= 22; ++i) EXPECT_EQ(nameToExchange(exchangeToName(static_cast<Exchange>(i))), i) << i;
    const struct {
        const char* name;
        int number;
    } cases[] = {{"HKEX", 7}, {"MAX", 22}, {"HuobiPro", 17}, {"NA", 0}, {"", 0},
                 {"Max", 0},  {"hkex", 0}, {"HKEX ", 0},     {"HK", 0}};
    for (const auto& c : cases) EXPECT_EQ(nameToExchange(c.name), c.number) << c.name;
    EXPECT_EQ(nameToExchange(nullptr), 0);
    EXPECT_STREQ(exchangeToName(static_cast<Exchange>(23)), "");
    EXPECT_STREQ(exchangeToName(static_cast<Exchange>(-1)), "");
    EXPECT_STREQ(exchangeToName(SZSE), "SZSE");
}

namespace {

TradingPeriod period(int sd, int st, int ed, int et)
{
    TradingPeriod p;
    p.startDate = sd;
    p.startTime = st;
    p.endDate = ed;
    p.endTime = et;
    p.kind = 1;
    return p;
}

int hm(int h, int m)
{
    return h * 10000000 + m * 100000;
}

TradingSession hongKongDay()
{
    TradingSession s;
    TradingPeriod a = period(20240528, hm(9, 30), 20240528, hm(12, 0));
    TradingPeriod b = period(20240528, hm(13, 0), 20240528, hm(16, 0));
    a.isFirst = 1;
    a.nextDate = b.startDate;
    a.nextTime = b.startTime;
    b.isLast = 1;
    s.periods = {a, b};
    return s;
}

TradingSession nightDay()
{
    TradingSession s;
    TradingPeriod p = period(20240528, hm(21, 0), 20240529, hm(2, 30));
    p.isFirst = p.isLast = 1;
    s.periods = {p};
    return s;
}

} // namespace

TEST(TsCalcTest, MinutesAcrossLunchAndMidnight)
{
    const TradingSession hk = hongKongDay();
    const TradingSession night = nightDay();
    EXPECT_EQ(TsCalc::calcPeroidEleCnt(hk.periods[0]), 150);
    EXPECT_EQ(hk.totalEleCnt(), 330);
    EXPECT_EQ(night.totalEleCnt(), 330);
    const struct {
        const TradingSession* day;
        int index;
        bool start;
        int date, time;
    } cases[] = {
        {&hk, 0, true, 20240528, hm(9, 30)},    {&hk, 149, true, 20240528, hm(11, 59)},
        {&hk, 149, false, 20240528, hm(13, 0)}, // the minute before the break ends when trading resumes
        {&hk, 150, true, 20240528, hm(13, 0)},  {&hk, 329, false, 20240528, hm(16, 0)},
        {&night, 179, true, 20240528, hm(23, 59)}, {&night, 180, true, 20240529, hm(0, 0)},
        {&night, 329, false, 20240529, hm(2, 30)},
    };
    for (const auto& c : cases) {
        TradingTimePoint p;
        ASSERT_EQ(TsCalc::calcDateTimeByIndex(*c.day, c.index, c.start, p), 0) << c.index;
        EXPECT_EQ(p.date, c.date) << c.index;
        EXPECT_EQ(p.time, c.time) << c.index;
        EXPECT_EQ(p.index, c.index);
    }
    for (int outside : {330, -1}) {
        TradingTimePoint p;
        p.date = 7;
        EXPECT_EQ(TsCalc::calcDateTimeByIndex(hk, outside, true, p), -1);
        EXPECT_EQ(p.date, 0);
        EXPECT_EQ(p.time, 0);
    }
    // Seconds do not shift the minutes.
    EXPECT_EQ(TsCalc::calcPeroidEleCnt(period(1, hm(9, 30) + 45000, 1, hm(10, 0))), 30);
}

TEST(TsCalcTest, InconsistentPeriodsThrow)
{
    TradingSession same;
    same.periods = {period(20240528, hm(9, 30), 20240528, hm(9, 30))};
    same.periods[0].isLast = 1;
    TradingTimePoint p;
    std::int32_t t = 0;
    EXPECT_THROW(TsCalc::calcPeroidEleCnt(same.periods[0]), std::logic_error);
    EXPECT_THROW(TsCalc::calcDateTimeByPeroidIdx(same.periods[0], 0, true, p, t), std::logic_error);
    EXPECT_THROW(TsCalc::calcDateTimeByIndex(same, 0, true, p), std::logic_error);
    EXPECT_THROW(TsCalc::calcPeroidEleCnt(period(20240529, hm(9, 0), 20240528, hm(10, 0))), std::logic_error);
    // A day ending at 24:00 counts, but the end of its last minute lies after midnight.
    TradingSession late;
    late.periods = {period(20240528, hm(23, 0), 20240528, hm(24, 0))};
    late.periods[0].isLast = 1;
    EXPECT_EQ(late.totalEleCnt(), 60);
    EXPECT_THROW(TsCalc::calcDateTimeByIndex(late, 59, false, p), std::logic_error);
}

namespace {

TradingCalendarList calendarOf(const std::string& text, int* result = nullptr)
{
    std::vector<TradingSession> lines;
    const int r = parseTradingCalendar(text, lines);
    if (result) *result = r;
    TradingCalendarList out;
    for (const auto& l : lines) out.push_back(boost::make_shared<TradingSessionEx>(l));
    return out;
}

} // namespace

TEST(TradingCalendarTest, ParsesLinesAndFindsTheMostSpecificLine)
{
    const std::string text = "HKEX,,08888,grey,20240528\n"
                             "HKEX,,,,20240528,20240528 09:30,20240528 12:00,1,20240528 12:00,20240528 13:00,0,"
                             "20240528 13:00,20240528 16:00,1\r\n\r\n"
                             "HKEX,R1,,,20240528,20240528 10:00,20240528 11:00,1\n"
                             "HKEX,R1,00700,,20240528,20240528 14:00,20240528 14:30,1\n"
                             "NASDAQ , , , ,20240528,20240528 21:00,20240529 02:30,1\n";
    int result = 1;
    const TradingCalendarList cal = calendarOf(text, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(cal.size(), 5u);
    EXPECT_EQ(cal[0]->code, "08888");
    EXPECT_TRUE(cal[0]->periods.empty());
    EXPECT_EQ(cal[1]->allPeriods.size(), 3u);
    ASSERT_EQ(cal[1]->periods.size(), 2u);
    // The break period is skipped: the first period's next boundary is the afternoon start.
    EXPECT_EQ(cal[1]->periods[0].nextTime, hm(13, 0));
    EXPECT_EQ(cal[4]->exchange, NASDAQ);

    const struct {
        int exchange;
        const char* rule;
        const char* code;
        std::size_t count;
        int firstTime;
    } cases[] = {
        {HKEX, "", "00005", 330, hm(9, 30)},   // the market line
        {HKEX, "R1", "00005", 60, hm(10, 0)},  // the rule's line
        {HKEX, "R1", "00700", 30, hm(14, 0)},  // the instrument's own line wins
        {HKEX, "R2", "00005", 330, hm(9, 30)}, // an unknown rule falls back to the market
        {NASDAQ, "", "AAPL", 330, hm(21, 0)},
    };
    for (const auto& c : cases) {
        std::vector<TradingTimePoint> points;
        ASSERT_EQ(getTradeTimeList(cal, c.exchange, c.rule, c.code, points), 0) << c.code;
        ASSERT_EQ(points.size(), c.count) << c.code;
        EXPECT_EQ(points.front().time, c.firstTime) << c.code;
    }
    std::vector<TradingTimePoint> points;
    ASSERT_EQ(getTradeTimeList(cal, HKEX, "", "00005", points), 0);
    EXPECT_EQ(points[150].time, hm(13, 0));
    EXPECT_EQ(points.back().time, hm(15, 59));
    ASSERT_EQ(getTradeTimeList(cal, NASDAQ, "", "AAPL", points), 0);
    EXPECT_EQ(points[180].date, 20240529);
    std::vector<TradingTimePoint> untouched(3);
    EXPECT_EQ(getTradeTimeList(cal, SSE, "", "600000", untouched), -1);
    EXPECT_EQ(untouched.size(), 3u);
}

TEST(TradingCalendarTest, ABadLineIsSkippedNotTheWholeCalendar)
{
    const char* bad[] = {
        "HKEX,,,,20240528,20240528 09:30",                     // 6 fields
        "HKEX,,,,20240528,20240528 09:30,20240528 12:00",      // 7 fields
        "HKEX,,,,20241328",                                    // month 13
        "HKEX,,,,20240528,20240528 25:00,20240528 26:00,1",    // hour 25
        "HKEX,,,,20240528,20240528 12:00,20240528 09:30,1",    // ends before it starts
        "HKEX,,,,20240528,20240528 23:00,20240528 24:00,1",    // last minute ends after midnight
        "HKEX,,,,20240528,junk,20240528 10:00,1",
    };
    for (const char* line : bad) {
        int result = 0;
        const TradingCalendarList cal =
            calendarOf(std::string("SSE,,,,20240528,20240528 09:30,20240528 11:30,1\n") + line + "\nSZSE,,,,20240528\n",
                       &result);
        EXPECT_EQ(result, -1) << line;
        ASSERT_EQ(cal.size(), 2u) << line;
        EXPECT_EQ(cal[0]->exchange, SSE);
        EXPECT_EQ(cal[1]->exchange, SZSE);
    }
}
