#pragma once

// The minute arithmetic of a trading day: a day is a list of trading periods, each period a
// number of one-minute elements; an element index of the day maps to the date and time of its
// minute across lunch breaks and midnight. Plain integers only (dates yyyyMMdd, times
// HHMMSSmmm, of which only hours and minutes count); no clock, no allocation. Inconsistent
// periods throw std::logic_error. Stateless: any thread.

#include <SarvikBLL/Export.h>

#include <cstdint>
#include <string>
#include <vector>

struct TradingPeriod {
    std::int32_t prevDate = 0;
    std::int32_t prevTime = 0;
    std::int32_t startDate = 0;
    std::int32_t startTime = 0;
    std::int32_t endDate = 0;
    std::int32_t endTime = 0;
    std::int32_t nextDate = 0;
    std::int32_t nextTime = 0;
    std::int8_t isFirst = 0;
    std::int8_t isMiddle = 0;
    std::int8_t isLast = 0;
    std::int32_t kind = 0;
};

struct TradingTimePoint {
    std::int32_t date = 0;
    std::int32_t time = 0;
    std::int32_t index = 0;
};

// One calendar line: a market (and possibly a trade-time rule or one instrument) on one
// trading day, with every period of the line and the linked trading periods (kind > 0).
struct SARVIKBLL_API TradingSession {
    std::int32_t exchange = 0;
    std::string rule;
    std::string code;
    std::string note;
    std::int32_t tradingDay = 0;
    std::vector<TradingPeriod> allPeriods;
    std::vector<TradingPeriod> periods;

    // Sum of the trading periods' element counts.
    int totalEleCnt() const;
    // The start (or end) of the minute of a day index; 0, or -1 outside the periods.
    int calcDateTimeByIndexStart(int index, TradingTimePoint& point) const;
    int calcDateTimeByIndexEnd(int index, TradingTimePoint& point) const;
};

// The calendar list keeps its lines in this type, with the line's minute starts worked out
// once, so every instrument that shares the line copies them instead of computing them.
struct SARVIKBLL_API TradingSessionEx : TradingSession {
    TradingSessionEx() = default;
    explicit TradingSessionEx(const TradingSession& s);

    // The start of every trading minute of the day, at most 1440 (filled by the constructor).
    std::vector<TradingTimePoint> minuteStarts;
};

class SARVIKBLL_API TsCalc {
public:
    TsCalc() = delete;

    // Minutes since midnight of a HHMMSSmmm time (seconds ignored).
    static int minutesOf(std::int32_t time) { return (time / 10000000) * 60 + (time % 10000000) / 100000; }

    static int calcPeroidEleCnt(const TradingPeriod& period);
    // start true: the minute's start; false: its end (at a break, the next period's start).
    static int calcDateTimeByPeroidIdx(const TradingPeriod& period, int index, bool start, TradingTimePoint& point,
                                       std::int32_t& time);
    static int calcDateTimeByIndex(const TradingSession& day, int index, bool start, TradingTimePoint& point);
};
