#include <SarvikBLL/datacenter/TradingSession.h>

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void fail(const char* where, const char* operation)
{
    throw std::logic_error(std::string(where) + ", " + operation);
}

#define TS_WHERE __FILE__ ":" TS_STR(__LINE__)
#define TS_STR(x) TS_STR2(x)
#define TS_STR2(x) #x

} // namespace

int TsCalc::calcPeroidEleCnt(const TradingPeriod& p)
{
    static const char* const op = "TsCalc::calcPeroidEleCnt";
    if (p.endDate < p.startDate) fail(TS_WHERE, op);
    if (p.endDate == p.startDate) {
        if (p.startTime >= p.endTime) fail(TS_WHERE, op);
        return minutesOf(p.endTime) - minutesOf(p.startTime);
    }
    if (p.endTime >= p.startTime) fail(TS_WHERE, op);
    return minutesOf(p.endTime) + 24 * 60 - minutesOf(p.startTime);
}

int TsCalc::calcDateTimeByPeroidIdx(const TradingPeriod& p, int i, bool start, TradingTimePoint& point,
                                    std::int32_t& time)
{
    static const char* const op = "TsCalc::calcDateTimeByPeroidIdx";
    if (p.endDate < p.startDate) fail(TS_WHERE, op);
    const int s = minutesOf(p.startTime);
    const int e = minutesOf(p.endTime);
    const int k = start ? s + i : s + i + 1;
    const int bigH = k / 60;
    const int h = bigH - (k / 1440) * 24;
    if (p.endDate == p.startDate) {
        if (p.startTime >= p.endTime) fail(TS_WHERE, op);
        if (s + i >= e) return -1;
        time = (h * 100 + k % 60) * 100000;
        if (bigH != h) fail(TS_WHERE, op);
        point.date = p.startDate;
    } else {
        if (p.endTime >= p.startTime) fail(TS_WHERE, op);
        if (s + i >= e + 1440) return -1;
        time = (h * 100 + k % 60) * 100000;
        point.date = bigH == h ? p.startDate : p.endDate;
    }
    // The last minute before a break carries the time trading resumes.
    if (!start && !p.isLast && p.endTime == time) {
        point.date = p.nextDate;
        time = p.nextTime;
    }
    return 0;
}

int TsCalc::calcDateTimeByIndex(const TradingSession& day, int i, bool start, TradingTimePoint& point)
{
    point = TradingTimePoint();
    int b = 0;
    for (const TradingPeriod& p : day.periods) {
        const int c = calcPeroidEleCnt(p);
        if (b <= i && i < b + c) {
            if (calcDateTimeByPeroidIdx(p, i - b, start, point, point.time) == -1)
                fail(TS_WHERE, "TsCalc::calcDateTimeByIndex");
            point.index = i;
            return 0;
        }
        b += c;
    }
    return -1;
}

int TradingSession::totalEleCnt() const
{
    int n = 0;
    for (const TradingPeriod& p : periods) n += TsCalc::calcPeroidEleCnt(p);
    return n;
}

int TradingSession::calcDateTimeByIndexStart(int index, TradingTimePoint& point) const
{
    return TsCalc::calcDateTimeByIndex(*this, index, true, point);
}

int TradingSession::calcDateTimeByIndexEnd(int index, TradingTimePoint& point) const
{
    return TsCalc::calcDateTimeByIndex(*this, index, false, point);
}
