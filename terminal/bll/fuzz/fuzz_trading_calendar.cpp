// The trading calendar text, then the trade-time lookup over what it kept.
#include <SarvikBLL/datacenter/TradingCalendar.h>

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<TradingSession> lines;
    parseTradingCalendar(text, lines);
    TradingCalendarList calendar;
    for (const TradingSession& s : lines) calendar.push_back(boost::make_shared<TradingSessionEx>(s));
    std::vector<TradingTimePoint> points;
    for (const auto& line : calendar) {
        // Every kept line can be asked for, and answers at most a day of minutes.
        if (getTradeTimeList(calendar, line->exchange, line->rule, line->code, points) != 0) __builtin_trap();
        if (points.size() > 1440) __builtin_trap();
    }
    return 0;
}
