#pragma once

// The trading calendar text (instrument file kind 6) and the trade-time lookup. Lines are
// "exchange,rule,code,note,yyyyMMdd[,start,end,kind]..." with start and end as
// "yyyyMMdd HH:mm". Reentrant: any thread (callers guard the shared calendar list).

#include <SarvikBLL/Export.h>
#include <SarvikBLL/datacenter/TradingSession.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

using TradingCalendarList = std::vector<boost::shared_ptr<TradingSessionEx>>;

// Appends every good line of the text to `out` in text order. A malformed line, or one whose
// periods the calculator rejects, is skipped and logged; the others are kept. 0 when every
// line was good, -1 when at least one was skipped.
SARVIKBLL_API int parseTradingCalendar(const std::string& text, std::vector<TradingSession>& out);

// The trading minutes of an instrument: its own line, else its rule's line, else its market's
// line without rule. 0 with `out` replaced; -1 (out untouched) when no line matches.
SARVIKBLL_API int getTradeTimeList(const TradingCalendarList& calendar, int exchange, const std::string& rule,
                                   const std::string& code, std::vector<TradingTimePoint>& out);
// The matching line itself (null when none), for callers that need only part of the minutes.
SARVIKBLL_API const TradingSessionEx* findTradeTimeLine(const TradingCalendarList& calendar, int exchange,
                                                        const std::string& rule, const std::string& code);
