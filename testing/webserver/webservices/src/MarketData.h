#pragma once

// The market side of the loopback web services: K-lines, time-share, deals, option chains,
// basic information, sorted lists, event calendars, market states and news. Every figure is
// arithmetic on the instrument's code and price and on the server clock, so two answers about
// one instrument agree and a test can predict them.

#include <QV/Testing/ServerClock.h>
#include <QV/Testing/WebServices.h>

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QV {
namespace Testing {
namespace webmarket {

struct Request {
    const QJsonObject& data;
    const ServerClock& clock;
    bool english = false; // the header's client description asks for "en_US"
    bool openAllDay = false; // today's calendar opens every market round the clock
    // The quote server's figures, when the backend gives them (asked only where an answer
    // shows another instrument's price).
    const WebServices::QuoteFiguresSource* quotes = nullptr;
    // The day's deals with the quote server's pushed trades, when the backend gives them.
    DayDeals* dayDeals = nullptr;
};

// A market answer: code 0 with its data, or an error code and why.
struct Reply {
    int code = 0;
    std::string message;
    QJsonValue data;
};

inline Reply ok(QJsonValue data)
{
    Reply r;
    r.data = std::move(data);
    return r;
}

inline Reply fail(int code, std::string why)
{
    Reply r;
    r.code = code;
    r.message = std::move(why);
    return r;
}

using Handler = std::function<Reply(const Request&)>;
using Handlers = std::map<std::string, Handler>;

// Registered by WebServices behind the session check (MarketHandlers.cpp, NewsHandlers.cpp).
void addMarketHandlers(Handlers& out);
// The block list (counted from 0) or the constituent list (from 1), ranked by the quote
// figures when there are any (keyed "EXCHANGE:code"), else by the fixed prices.
Reply sortedList(const Request& r, bool oneBased, const std::map<std::string, WebServices::QuoteFigures>* quotes);
void addNewsHandlers(Handlers& out);
// The company-profile (F10) page of an instrument as HTML, in English or Chinese; false for an
// instrument the list does not hold.
bool f10Page(const std::string& exchange, const std::string& code, bool english, std::string& html);

using Instrument = WebServices::Instrument;

// What an instrument is, read from its code: the list carries no kind yet. HKEX codes 10000 to
// 29999 are warrants, 50000 to 69999 bull/bear contracts; a code with "@" or of the form
// underlying + yymmdd + C/P + eight strike digits is an option; ".DJI", "HSI" (letters on
// HKEX), SSE "000xxx" and SZSE "399xxx" are indices; everything else is a stock.
enum class Kind { Stock, Index, Warrant, BullBear, Option };
Kind kindOf(const std::string& code, const std::string& exchange);

// The instrument of a code (and exchange, when not empty); its 1-based place in the list.
const Instrument* findInstrument(const std::string& code, const std::string& exchange, int* id = nullptr);
ServerClock::Market marketOf(const std::string& exchange);
std::uint32_t seedOf(const std::string& code);
double round3(double v);
// The lombard rate of a lendable stock in percent: the lending list and the stock's own
// information give one figure, as the lending page shows both.
int lombardPercent(const std::string& code);
double lastPrice(const Instrument& s);
// The change from pre to last as a share of pre; 0 for a contract that never traded (pre 0).
inline double changeRatio(double last, double pre) { return pre > 0.0 ? (last - pre) / pre : 0.0; }

// Market days: days since 1970-01-01 of the market's local date; Monday to Friday trade.
int today(const ServerClock& clock, ServerClock::Market market, int* minuteOfDay = nullptr);
bool isTradingDay(int day);
QDate dateOf(int day);
int dayOf(const QDate& date);
// Local milliseconds since the epoch of a market day and minute, turned back into UTC.
std::int64_t epochMsOf(ServerClock::Market market, int day, int minuteOfDay);

} // namespace webmarket
} // namespace Testing
} // namespace QV
