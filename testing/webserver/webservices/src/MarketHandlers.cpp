#include "MarketData.h"

#include <QV/Testing/DayDeals.h>
#include <QV/Testing/DayWalk.h>
#include <QV/Testing/Universe.h>

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <unordered_map>

namespace QV {
namespace Testing {
namespace webmarket {

using Market = ServerClock::Market;
using Phase = ServerClock::Phase;

// --- instruments ------------------------------------------------------------------------------

std::uint32_t seedOf(const std::string& code)
{
    std::uint32_t h = 2166136261u; // FNV-1a
    for (unsigned char c : code) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

int lombardPercent(const std::string& code)
{
    static const int rates[] = {50, 0, 30, 70};
    return rates[seedOf(code) % 4];
}

double round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

double lastPrice(const Instrument& s)
{
    return round3(s.preClose * 1.012);
}

namespace {

bool allDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Underlying + yymmdd + C/P + eight digits of the strike in thousandths.
bool parseOption(const std::string& code, std::string& underlying, QDate& expiry, bool& call, long& strikeMilli)
{
    static const QRegularExpression form(QStringLiteral("^([A-Z][A-Z.]{0,5})(\\d{6})([CP])(\\d{8})$"));
    const QRegularExpressionMatch m = form.match(QString::fromStdString(code));
    if (!m.hasMatch())
        return false;
    underlying = m.captured(1).toStdString();
    expiry = QDate::fromString(QStringLiteral("20") + m.captured(2), QStringLiteral("yyyyMMdd"));
    call = m.captured(3) == QLatin1String("C");
    strikeMilli = m.captured(4).toLong();
    return expiry.isValid() && strikeMilli > 0;
}

} // namespace

Kind kindOf(const std::string& code, const std::string& exchange)
{
    // The shared list knows its own instruments; the code pattern serves codes it does not
    // list (an option named by a chain only).
    if (const Universe::Instrument* u = Universe::instance().find(exchange, code)) {
        switch (u->kind) {
        case Universe::Kind::Stock: return Kind::Stock;
        case Universe::Kind::Index:
        case Universe::Kind::Sector: return Kind::Index;
        case Universe::Kind::CallWarrant:
        case Universe::Kind::PutWarrant: return Kind::Warrant;
        case Universe::Kind::Bull:
        case Universe::Kind::Bear: return Kind::BullBear;
        case Universe::Kind::Option: return Kind::Option;
        }
    }
    if (code.find('@') != std::string::npos)
        return Kind::Option;
    std::string u;
    QDate e;
    bool c = false;
    long k = 0;
    if (parseOption(code, u, e, c, k))
        return Kind::Option;
    if (!code.empty() && code[0] == '.')
        return Kind::Index;
    if (exchange == "HKEX") {
        if (!allDigits(code))
            return Kind::Index;
        const long n = std::stol(code);
        if (n >= 10000 && n <= 29999)
            return Kind::Warrant;
        if (n >= 50000 && n <= 69999)
            return Kind::BullBear;
        return Kind::Stock;
    }
    if (exchange == "SESH" && code.compare(0, 3, "000") == 0)
        return Kind::Index;
    if (exchange == "SESZ" && code.compare(0, 3, "399") == 0)
        return Kind::Index;
    return Kind::Stock;
}

const Instrument* findInstrument(const std::string& code, const std::string& exchange, int* id)
{
    static const std::unordered_multimap<std::string, int> byCode = [] {
        std::unordered_multimap<std::string, int> m;
        const auto& list = WebServices::instruments();
        for (std::size_t i = 0; i < list.size(); ++i)
            m.emplace(list[i].code, static_cast<int>(i));
        return m;
    }();
    const auto& list = WebServices::instruments();
    const auto range = byCode.equal_range(code);
    int best = -1;
    for (auto it = range.first; it != range.second; ++it)
        if ((exchange.empty() || list[static_cast<std::size_t>(it->second)].exchange == exchange)
            && (best < 0 || it->second < best))
            best = it->second;
    if (best < 0)
        return nullptr;
    if (id)
        *id = best + 1;
    return &list[static_cast<std::size_t>(best)];
}

Market marketOf(const std::string& exchange)
{
    if (exchange == "HKEX")
        return Market::HongKong;
    if (exchange == "SESH" || exchange == "SESZ")
        return Market::Mainland;
    return Market::US;
}

// --- market days ------------------------------------------------------------------------------

int today(const ServerClock& clock, Market market, int* minuteOfDay)
{
    const std::int64_t local = ServerClock::localMs(market, clock.nowMs());
    const std::int64_t day = local >= 0 ? local / 86400000 : (local - 86399999) / 86400000;
    if (minuteOfDay)
        *minuteOfDay = static_cast<int>((local - day * 86400000) / 60000);
    return static_cast<int>(day);
}

bool isTradingDay(int day)
{
    const int wday = ((day % 7) + 7 + 4) % 7; // 1970-01-01 was a Thursday
    return wday != 0 && wday != 6;
}

QDate dateOf(int day)
{
    return QDate(1970, 1, 1).addDays(day);
}

int dayOf(const QDate& date)
{
    return static_cast<int>(QDate(1970, 1, 1).daysTo(date));
}

std::int64_t epochMsOf(Market market, int day, int minuteOfDay)
{
    const std::int64_t local = static_cast<std::int64_t>(day) * 86400000 + static_cast<std::int64_t>(minuteOfDay) * 60000;
    if (market != Market::US)
        return local - 8 * 3600000LL;
    for (int hours : {5, 4})
        if (ServerClock::localMs(market, local + hours * 3600000LL) == local)
            return local + hours * 3600000LL;
    return local + 5 * 3600000LL;
}

namespace {

// Weekdays before a day since the first Monday of 1970 (a steady index for price paths).
int weekdayIndex(int day)
{
    const int shifted = day - 4; // 1970-01-05 was a Monday
    const int weeks = shifted >= 0 ? shifted / 7 : (shifted - 6) / 7;
    const int rest = shifted - weeks * 7;
    return weeks * 5 + std::min(rest, 5);
}

using Sessions = DayWalk::Sessions;

// Continuous trading of a market as [from, to) minutes of the local day (the quote server's
// day runs in the same hours).
const Sessions& sessions(Market m)
{
    return DayWalk::sessionsOf(m, false);
}

// The one session of a day the calendar opens round the clock: 00:01 to 23:59, as its line reads.
const Sessions& allDaySession()
{
    return DayWalk::sessionsOf(Market::Mainland, true);
}

int minutesPerDay(const Sessions& day)
{
    int n = 0;
    for (const auto& s : day)
        n += s.second - s.first;
    return n;
}

// The closing minute (label) of the k-th trading minute of the day, 1-based: 9:31 for the first.
int minuteLabel(const Sessions& day, int k)
{
    for (const auto& s : day) {
        const int len = s.second - s.first;
        if (k <= len)
            return s.first + k;
        k -= len;
    }
    return day.back().second;
}

// Trading minutes of a market day that have closed by a minute of the day.
int minutesClosedBy(const Sessions& day, int minuteOfDay)
{
    int n = 0;
    for (const auto& s : day)
        n += std::max(0, std::min(minuteOfDay, s.second) - s.first);
    return n;
}

// One instrument's prices over the days: a smooth path through today's previous close, the
// day's minutes from the open to the close, and the corporate actions of the ex-rights modes.
// Past days keep the exchange's hours; today follows the calendar the terminal was given, so
// under a session round the clock today's minutes run from 00:02 on, as the quote server's.
// Today is the quote server's day: the path both read their prices, range and volume off.
class PricePath {
public:
    PricePath(const Instrument& s, const Request& r)
        : m_market(marketOf(s.exchange)),
          // An index takes a cent's steps, as the quote server's tape of it does.
          m_grid(kindOf(s.code, s.exchange) == Kind::Index ? Market::Mainland : m_market), m_seed(seedOf(s.code)),
          m_phase(static_cast<double>(m_seed % 6283) / 1000.0),
          m_pre(s.preClose), m_last(lastPrice(s)), m_exchangeHours(sessions(m_market)),
          m_todayHours(r.openAllDay ? allDaySession() : m_exchangeHours)
    {
        m_today = today(r.clock, m_market, &m_minute);
        m_wToday = weekdayIndex(m_today);
        // Past its last trading day an instrument trades no more, as on the quote server: its
        // history ends on that day, which closed at the previous close the quote gives it.
        if (const Universe::Instrument* listed = Universe::instance().find(s.exchange, s.code);
            listed && listed->lastTradingDay > 0) {
            const int last = listed->lastTradingDay;
            m_lastDay = std::min(m_lastDay, dayOf(QDate(last / 10000, last / 100 % 100, last % 100)));
        }
        m_wAnchor = std::min(m_wToday - 1, weekdayIndex(m_lastDay));
        // A calendar open round the clock trades today whatever the weekday.
        m_tradesToday = (r.openAllDay || isTradingDay(m_today)) && m_today <= m_lastDay;
        m_closedToday = m_tradesToday ? minutesClosedBy(m_todayHours, m_minute) : 0;
        m_msOfToday = ServerClock::localMs(m_market, r.clock.nowMs()) - static_cast<std::int64_t>(m_today) * 86400000;
        if (m_tradesToday) {
            const std::uint32_t seed = DayWalk::seedOf(s.exchange, s.code);
            const std::int64_t pre = std::llround(s.preClose * 1000.0);
            // A warrant or option follows its underlying's path, as its quote does.
            const Universe::Instrument* d = Universe::instance().find(s.exchange, s.code);
            using K = Universe::Kind;
            const bool derived = d && (d->kind == K::Option || ((d->kind == K::CallWarrant || d->kind == K::PutWarrant
                                                                || d->kind == K::Bull || d->kind == K::Bear)
                                                               && d->preClose > 0));
            const Instrument* u = derived && !d->underlying.empty()
                                      ? findInstrument(d->underlying, "")
                                      : nullptr;
            if (u) {
                const Market um = marketOf(u->exchange);
                m_walk.emplace(m_market, seed, pre, m_today, r.openAllDay, m_grid,
                               std::make_shared<const DayWalk>(um, DayWalk::seedOf(u->exchange, u->code),
                                                               std::llround(u->preClose * 1000.0), m_today,
                                                               r.openAllDay, um),
                               [d](std::int64_t spot) { return Universe::derivedPrice(*d, spot); });
            } else {
                m_walk.emplace(m_market, seed, pre, m_today, r.openAllDay, m_grid);
            }
        }
        // One stock has 8,000 days of history before today; the others between 600 and 3,000.
        const bool longest = s.code == "00001" && s.exchange == "HKEX";
        m_firstW = m_wToday - (longest ? 8000 : 600 + static_cast<int>(m_seed % 2400));
        if (s.code == "00005" && s.exchange == "HKEX") {
            // Yearly dividends of 2 % and a two-for-one split.
            for (int j = 0; j < 6; ++j)
                m_events.push_back({m_wToday - 60 - 250 * j, 0.98});
            m_events.push_back({m_wToday - 300, 0.5});
        }
    }

    Market market() const { return m_market; }
    // Down to the instrument's tick grid, as every price it traded at lies: the past days'
    // smooth path gives any value, today's path and deals are on the grid already.
    double onGrid(double price) const
    {
        return static_cast<double>(DayWalk::onGrid(m_grid, std::llround(price * 1000.0))) / 1000.0;
    }
    int todayDay() const { return m_today; }
    // The last day the instrument trades (far ahead for one without a last trading day).
    int lastDay() const { return m_lastDay; }
    int closedToday() const { return m_closedToday; }
    const Sessions& hours(int day) const { return day == m_today ? m_todayHours : m_exchangeHours; }
    int minutes(int day) const { return minutesPerDay(hours(day)); }
    int label(int day, int k) const { return minuteLabel(hours(day), k); }
    bool listed(int day) const { return weekdayIndex(day) >= m_firstW; }
    // A bar of today exists once its first minute closed.
    bool hasBars(int day) const
    {
        if (!(isTradingDay(day) || (day == m_today && m_tradesToday)) || !listed(day) || day > m_today
            || day > m_lastDay)
            return false;
        return day < m_today || m_closedToday > 0;
    }
    int closedMinutes(int day) const { return day < m_today ? minutes(day) : m_closedToday; }
    // Today's path (none on a day without trading).
    const DayWalk* walk(int day) const { return day == m_today && m_walk ? &*m_walk : nullptr; }
    // Today's range as the quote's header gives it: the path's knots passed and its price of
    // now, so the minute under way too, which no closed minute holds yet.
    bool rangeNow(double& high, double& low) const
    {
        if (!m_walk)
            return false;
        const DayWalk::Range r = m_walk->rangeAt(m_walk->minutesDoneAt(m_msOfToday));
        high = static_cast<double>(r.high) / 1000.0;
        low = static_cast<double>(r.low) / 1000.0;
        return true;
    }

    // The adjusted close of a day (forward-adjusted prices: today's prices as they are).
    double close(int day) const
    {
        if (const DayWalk* w = walk(day))
            return static_cast<double>(w->priceAt(m_closedToday)) / 1000.0;
        if (day >= m_today)
            return onGrid(m_last);
        const int w = weekdayIndex(day);
        return onGrid(m_pre * std::exp(wave(w) - wave(m_wAnchor)));
    }
    double previousClose(int day) const
    {
        int d = day - 1;
        while (!isTradingDay(d))
            --d;
        return day >= m_today ? m_pre : close(d);
    }
    double open(int day) const
    {
        if (const DayWalk* w = walk(day))
            return static_cast<double>(w->open()) / 1000.0;
        return onGrid(previousClose(day) * (1.0 + 0.003 * std::sin(weekdayIndex(day) * 1.3 + m_phase)));
    }
    // The price at the close of the k-th minute (0: the open).
    double priceAt(int day, int k) const
    {
        if (const DayWalk* w = walk(day))
            return static_cast<double>(w->priceAt(k)) / 1000.0;
        const double o = open(day), c = close(day);
        const double f = static_cast<double>(k) / minutes(day);
        return onGrid(o + (c - o) * f
                      + c * 0.004 * std::sin(k * 0.21 + weekdayIndex(day)) * std::sin(3.14159265358979 * f));
    }
    double minuteVolume(int day) const
    {
        const double lot = m_market == Market::HongKong ? 500.0 : 100.0;
        return lot * (10 + (m_seed / 7 + static_cast<std::uint32_t>(weekdayIndex(day)) * 7) % 40);
    }
    // The k-th minute's volume (1-based): today's as the path trades them, so they differ and
    // add up to the quote's volume of the day.
    double minuteVolume(int day, int k) const
    {
        if (const DayWalk* w = walk(day))
            return static_cast<double>(w->minuteVolume(k));
        return minuteVolume(day);
    }

    // The factor of a mode on a day: -1 forward (1), 0 none (actions after the day undone),
    // 1 backward (every action undone).
    double factor(int mode, int day) const
    {
        if (mode < 0 || m_events.empty())
            return 1.0;
        const int w = weekdayIndex(day);
        double f = 1.0;
        for (const auto& e : m_events)
            if (mode > 0 || e.first > w)
                f /= e.second;
        return f;
    }

private:
    double wave(int w) const
    {
        return 0.08 * std::sin(w * 0.0613 + m_phase) + 0.05 * std::sin(w * 0.2171 + 2 * m_phase)
            + 0.03 * std::sin(w * 0.0127 + 3 * m_phase);
    }

    Market m_market;
    Market m_grid;
    std::uint32_t m_seed;
    double m_phase;
    double m_pre;
    double m_last;
    const Sessions& m_exchangeHours;
    const Sessions& m_todayHours;
    int m_today = 0;
    bool m_tradesToday = false;
    int m_minute = 0;
    std::int64_t m_msOfToday = 0; // the clock, in milliseconds of today's local day
    int m_wToday = 0;
    int m_lastDay = std::numeric_limits<int>::max();
    int m_wAnchor = 0; // the weekday whose close is the previous close
    int m_closedToday = 0;
    int m_firstW = 0;
    std::vector<std::pair<int, double>> m_events; // weekday index, price factor on that day
    std::optional<DayWalk> m_walk;
};

struct Bar {
    int day = 0;
    int minute = -1; // closing minute of the day; -1 for day, week and month bars
    double pre = 0, open = 0, high = 0, low = 0, close = 0, volume = 0, value = 0;
};

// The highest and lowest deal of each minute of today, keyed by the minute's closing minute of
// the local day, as a minute bar is labelled.
using DealRanges = std::map<int, std::pair<double, double>>;

// The k-th..(k+n-1)-th minutes of a day as one bar (k 1-based); with `deals`, the bar's range
// also takes in every deal of its minutes, so a bar never sits inside the trades of its minute.
Bar minutesBar(const PricePath& p, int day, int k, int n, const DealRanges* deals = nullptr)
{
    Bar b;
    b.day = day;
    b.open = p.priceAt(day, k - 1);
    b.high = b.low = b.open;
    for (int i = k; i < k + n; ++i) {
        const double v = p.minuteVolume(day, i);
        const double px = p.priceAt(day, i);
        b.high = std::max(b.high, px);
        b.low = std::min(b.low, px);
        if (deals) {
            const auto range = deals->find(p.label(day, i));
            if (range != deals->end()) {
                b.high = std::max(b.high, range->second.first);
                b.low = std::min(b.low, range->second.second);
            }
        }
        b.close = px;
        b.volume += v;
        b.value += v * px;
    }
    b.minute = p.label(day, k + n - 1);
    return b;
}

Bar dayBar(const PricePath& p, int day, const DealRanges* deals = nullptr)
{
    const int n = p.closedMinutes(day);
    Bar b;
    if (n == p.minutes(day) && !p.walk(day)) {
        // A whole day's range covers every minute of it without walking them.
        b.day = day;
        b.open = p.priceAt(day, 0);
        b.close = p.close(day);
        // Rounded down to the grid: still no lower than the open and close, which lie on it.
        b.high = p.onGrid(std::max(b.open, b.close) + 0.004 * b.close);
        b.low = p.onGrid(std::min(b.open, b.close) - 0.004 * b.close);
        b.volume = p.minuteVolume(day) * n;
        b.value = b.volume * (b.open + b.close) / 2;
    } else {
        b = minutesBar(p, day, 1, n, deals);
        // Today's bar spans the header's range, the minute under way's prices with it.
        double high = 0, low = 0;
        if (day == p.todayDay() && p.rangeNow(high, low)) {
            b.high = std::max(b.high, high);
            b.low = std::min(b.low, low);
        }
    }
    b.minute = -1;
    b.pre = p.previousClose(day);
    return b;
}

// A bar in the prices of an ex-rights mode; as traded (`traded`), its prices on the grid the
// instrument traded by then, adjusted ones as the factor gives them.
Bar scaled(Bar b, double f, const PricePath& p, bool traded)
{
    const auto price = [&](double v) { return traded ? p.onGrid(v * f) : round3(v * f); };
    b.open = price(b.open);
    b.high = price(b.high);
    b.low = price(b.low);
    b.close = price(b.close);
    b.pre = price(b.pre);
    b.value = std::round(b.value * f);
    return b;
}

QJsonObject barJson(const Bar& b)
{
    QJsonObject o;
    o["date"] = dateOf(b.day).toString(QStringLiteral("yyyy/MM/dd"));
    o["time"] = b.minute < 0 ? QString() : QStringLiteral("%1:%2").arg(b.minute / 60, 2, 10, QChar('0')).arg(b.minute % 60, 2, 10, QChar('0'));
    o["pre_close_px"] = b.pre;
    o["open_px"] = b.open;
    o["high_px"] = b.high;
    o["low_px"] = b.low;
    o["close_px"] = b.close;
    o["total_volume_trade"] = b.volume;
    o["total_value_trade"] = b.value;
    o["rise_and_fall_value"] = round3(b.close - b.pre);
    // The service's rate text ends in its unit, as the other rates it sends and the live bars do.
    o["rise_and_fall_rate"] = b.pre > 0 ? QString::number((b.close - b.pre) / b.pre * 100.0, 'f', 2) + "%" : QStringLiteral("0.00%");
    return o;
}

// "yyyy/MM/dd" or "yyyy/MM/dd HH:mm" as (day, minute of day); an empty text is none.
enum class When { None, Ok, Bad };
When parseWhen(const QString& text, bool endOfDay, int& day, int& minute)
{
    if (text.trimmed().isEmpty())
        return When::None;
    QDateTime t = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd HH:mm"));
    t.setTimeSpec(Qt::UTC);
    if (t.isValid()) {
        day = dayOf(t.date());
        minute = t.time().hour() * 60 + t.time().minute();
        return When::Ok;
    }
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid())
        return When::Bad;
    day = dayOf(d);
    minute = endOfDay ? 24 * 60 : 0;
    return When::Ok;
}

constexpr int kMaxBars = 10000;

// Today's deals so far, the quote server's pushed trades among them, as ranges by minute.
DealRanges todaysDealRanges(const PricePath& path, const Instrument& st, const Request& r)
{
    DealRanges ranges;
    const DayWalk* walk = path.walk(path.todayDay());
    if (!walk || !r.dayDeals)
        return ranges;
    const std::int64_t perDay = DayWalk::dealsPerDay(st.exchange, st.code);
    const std::string key = st.exchange + ":" + st.code;
    const std::int64_t msOfDay = ServerClock::localMs(path.market(), r.clock.nowMs())
                                 - static_cast<std::int64_t>(path.todayDay()) * 86400000;
    std::vector<DayWalk::Deal> today;
    const std::uint32_t seed = seedOf(st.code);
    const std::int64_t count = r.dayDeals->deals(key, *walk, perDay, seed, msOfDay, 0, -1, nullptr);
    r.dayDeals->deals(key, *walk, perDay, seed, msOfDay, 1, count, &today);
    for (const DayWalk::Deal& d : today) {
        const int closing = static_cast<int>(d.msOfDay / 60000) + 1;
        const double px = static_cast<double>(d.price) / 1000.0;
        const auto [it, added] = ranges.try_emplace(closing, px, px);
        if (!added) {
            it->second.first = std::max(it->second.first, px);
            it->second.second = std::min(it->second.second, px);
        }
    }
    return ranges;
}

Reply kLine(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("code").toString().toStdString(),
                                          r.data.value("exchange").toString().toStdString());
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const QString ktype = r.data.value("ktype").toString();
    static const std::map<QString, int> periods = {{"1k", 1}, {"5k", 5}, {"15k", 15}, {"30k", 30}, {"60k", 60},
                                                   {"dk", -1}, {"wk", -2}, {"mk", -3}};
    const auto period = periods.find(ktype);
    if (period == periods.end())
        return fail(WebServices::BadRequest, "unknown K-line period");
    const int mode = r.data.value("stock_right").toInt();
    if (mode < -1 || mode > 1)
        return fail(WebServices::BadRequest, "unknown ex-rights mode");
    int count = r.data.value("kcount").toInt();
    if (count <= 0)
        count = 200; // the chart's requests without a count
    if (count > kMaxBars)
        return fail(WebServices::BadRequest, "too many bars asked");

    const PricePath path(*st, r);
    const DealRanges todaysDeals = todaysDealRanges(path, *st, r);
    const auto dealsOf = [&](int d) { return d == path.todayDay() ? &todaysDeals : nullptr; };
    int fromDay = 0, fromMinute = 0, toDay = path.todayDay(), toMinute = 24 * 60;
    const When from = parseWhen(r.data.value("strdate").toString(), false, fromDay, fromMinute);
    const When to = parseWhen(r.data.value("enddate").toString(), true, toDay, toMinute);
    if (from == When::Bad || to == When::Bad)
        return fail(WebServices::BadRequest, "unreadable date");
    const bool hasFrom = from == When::Ok;
    auto before = [](int d1, int m1, int d2, int m2) { return d1 < d2 || (d1 == d2 && m1 < m2); };

    std::vector<Bar> newestFirst;
    const int n = period->second;
    // History ends with the instrument's listing; a day without bars is skipped.
    int day = std::min(toDay, path.todayDay());
    int misses = 0;
    while (static_cast<int>(newestFirst.size()) < count && misses < 10) {
        if (!path.listed(day) && isTradingDay(day)) {
            ++misses;
            --day;
            continue;
        }
        if (hasFrom && day < fromDay)
            break;
        if (!path.hasBars(day)) {
            --day;
            continue;
        }
        if (n > 0) {
            // Minute bars, aligned to the clock hour, newest first.
            std::vector<Bar> bars;
            const int closed = path.closedMinutes(day);
            auto groupEnd = [n](int label) { return ((label + n - 1) / n) * n; };
            auto labelOf = [&path, day](int k) { return path.label(day, k); };
            for (int k = 1; k <= closed;) {
                // A bar ends at its clock boundary or at a break in trading.
                const int end = groupEnd(labelOf(k));
                int len = 1;
                while (k + len <= closed && labelOf(k + len) == labelOf(k + len - 1) + 1
                       && groupEnd(labelOf(k + len)) == end)
                    ++len;
                Bar b = minutesBar(path, day, k, len, dealsOf(day));
                b.minute = end;
                b.pre = k == 1 ? path.previousClose(day) : path.priceAt(day, k - 1);
                bars.push_back(b);
                k += len;
            }
            for (auto it = bars.rbegin(); it != bars.rend() && static_cast<int>(newestFirst.size()) < count; ++it) {
                if (before(toDay, toMinute, it->day, it->minute))
                    continue;
                if (hasFrom && before(it->day, it->minute, fromDay, fromMinute))
                    break;
                newestFirst.push_back(scaled(*it, path.factor(mode, day), path, mode == 0));
            }
            --day;
            continue;
        }
        if (n == -1) {
            newestFirst.push_back(scaled(dayBar(path, day, dealsOf(day)), path.factor(mode, day), path, mode == 0));
            --day;
            continue;
        }
        // Week or month: every trading day of the period up to this one.
        const QDate last = dateOf(day);
        Bar agg;
        bool any = false;
        int d = day;
        for (;; --d) {
            const QDate x = dateOf(d);
            const bool same = n == -2 ? (last.addDays(1 - last.dayOfWeek()) == x.addDays(1 - x.dayOfWeek()))
                                      : (x.year() == last.year() && x.month() == last.month());
            if (!same)
                break;
            if (!path.hasBars(d) || (hasFrom && d < fromDay))
                continue;
            const Bar b = scaled(dayBar(path, d, dealsOf(d)), path.factor(mode, d), path, mode == 0);
            if (!any) {
                agg = b;
                any = true;
            } else {
                agg.open = b.open;
                agg.pre = b.pre;
                agg.high = std::max(agg.high, b.high);
                agg.low = std::min(agg.low, b.low);
                agg.volume += b.volume;
                agg.value += b.value;
            }
        }
        if (any)
            newestFirst.push_back(agg);
        day = d;
    }
    QJsonArray list;
    for (auto it = newestFirst.rbegin(); it != newestFirst.rend(); ++it)
        list.append(barJson(*it));
    return ok(list);
}

// The day a time-share or deal list shows: today once it traded, else the last trading day.
int shownDay(const PricePath& p)
{
    if (p.hasBars(p.todayDay()))
        return p.todayDay();
    int d = std::min(p.todayDay() - 1, p.lastDay());
    while (!isTradingDay(d))
        --d;
    return d;
}

Reply timeShare(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("code").toString().toStdString(),
                                          r.data.value("exchange").toString().toStdString());
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const PricePath path(*st, r);
    const int day = shownDay(path);
    const QDate date = dateOf(day);
    // An expired instrument's chart of today is empty: its last trading day's minutes would
    // run on into today's live point, at the price it stands at untraded.
    const int closed = path.lastDay() < path.todayDay() ? 0 : path.closedMinutes(day);
    QJsonArray points;
    double volume = 0, value = 0;
    for (int k = 1; k <= closed; ++k) {
        const Bar b = minutesBar(path, day, k, 1);
        const double px = round3(b.close);
        volume += b.volume;
        value += b.volume * px;
        // A time-share point stands at the minute it began, as the time axis counts the
        // session's minutes and the quote server's pushes of the minute under way are filed:
        // labelled at its close, the last closed minute would take the live one's place.
        const int start = b.minute - 1;
        const QTime t(start / 60, start % 60);
        QJsonObject o;
        o["curr_time"] = QStringLiteral("%1 %2").arg(date.toString(QStringLiteral("yyyy/MM/dd")), t.toString(QStringLiteral("HH:mm")));
        o["data_time_stamp"] = date.toString(QStringLiteral("yyyyMMdd")) + t.toString(QStringLiteral("HHmmss"));
        o["last_px"] = px;
        o["avg_pirce"] = round3(value / volume);
        o["avg_px_for_chart"] = round3(value / volume);
        o["last_volume_trade"] = b.volume;
        o["last_value_trade"] = round3(b.volume * px);
        o["total_volume_trade"] = volume;
        o["total_value_trade"] = round3(value);
        points.append(o);
    }
    QJsonObject body;
    body["time"] = points;
    return ok(body);
}

constexpr int kMaxPage = 5000;

Reply deals(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("code").toString().toStdString(),
                                          r.data.value("exchange").toString().toStdString());
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const int num = r.data.value("query_num").toInt();
    if (num > kMaxPage)
        return fail(WebServices::BadRequest, "page too large");
    const PricePath path(*st, r);
    // A full day: 20,000 deals for the busiest stock, 1,000 to 5,000 for the others, spread
    // evenly over the trading seconds. Today's are the path's stamped before the clock with
    // the quote server's pushed trades among them, numbered as its pushes carry them.
    const std::uint32_t seed = seedOf(st->code);
    const long total = static_cast<long>(DayWalk::dealsPerDay(st->exchange, st->code));
    const std::string key = st->exchange + ":" + st->code;
    DayDeals pathOnly;
    DayDeals& book = r.dayDeals ? *r.dayDeals : pathOnly;
    const DayWalk* walk = path.walk(path.todayDay());
    const std::int64_t msOfDay = ServerClock::localMs(path.market(), r.clock.nowMs())
                                 - static_cast<std::int64_t>(path.todayDay()) * 86400000;
    const long todays = walk ? static_cast<long>(book.deals(key, *walk, total, seed, msOfDay, 0, -1, nullptr)) : 0;
    const int day = todays > 0 ? path.todayDay() : shownDay(path);
    const long seconds = static_cast<long>(path.minutes(day)) * 60;
    const long available = day < path.todayDay() ? total : todays;
    // Page kind 1: query_num deals from sequence number "order" on; kind 0: the newest ones,
    // ending at "order" when it is given.
    const long order = r.data.value("order").toInt();
    long first = 0, last = -1;
    if (num > 0) {
        if (r.data.value("transaction_pagetype").toInt() == 1) {
            first = std::max(1L, order);
            last = std::min(available, first + num - 1);
        } else {
            last = order > 0 ? std::min(order, available) : available;
            first = std::max(1L, last - num + 1);
        }
    }
    const QString date = dateOf(day).toString(QStringLiteral("yyyyMMdd"));
    const auto shares = [&](std::int64_t n) {
        // Mainland deals count lots of 100 shares, as the quote server's deals there do.
        return static_cast<double>(path.market() == Market::Mainland ? n / 100 : n);
    };
    QJsonArray list;
    if (day == path.todayDay() && walk) {
        std::vector<DayWalk::Deal> today;
        if (first <= last)
            book.deals(key, *walk, total, seed, msOfDay, first, last, &today);
        for (const DayWalk::Deal& t : today) {
            const long second = static_cast<long>(t.msOfDay / 1000);
            QJsonObject d;
            d["order"] = static_cast<double>(t.order);
            d["date"] = date;
            d["time"] = QString::number((second / 3600) * 10000 + (second / 60 % 60) * 100 + second % 60);
            d["price"] = static_cast<double>(t.price) / 1000.0;
            d["order_qty"] = shares(t.shares);
            d["tag"] = t.buy ? "B" : "S";
            list.append(d);
        }
    }
    for (long k = first; k <= last && day != path.todayDay(); ++k) {
        // Past days' deals trade between the minutes.
        const long second = (k - 1) * seconds / total;
        const int minuteIndex = static_cast<int>(second / 60) + 1;
        const int label = path.label(day, minuteIndex) - 1;
        const int sec = static_cast<int>(second % 60);
        const double from = path.priceAt(day, minuteIndex - 1), to = path.priceAt(day, minuteIndex);
        const double px = path.onGrid(from + (to - from) * sec / 60.0);
        QJsonObject d;
        d["order"] = static_cast<double>(k);
        d["date"] = date;
        d["time"] = QString::number((label / 60) * 10000 + (label % 60) * 100 + sec);
        d["price"] = px;
        const long lots = 1 + (k * 7 + static_cast<long>(seed % 13)) % 20;
        d["order_qty"] = shares(100 * lots);
        d["tag"] = ((static_cast<std::uint32_t>(k) * 2654435761u + seed) >> 7) % 2 ? "B" : "S";
        list.append(d);
    }
    QJsonObject body;
    body["list"] = list;
    return ok(body);
}

// --- market states ----------------------------------------------------------------------------

struct StateText {
    int status;
    const char* info;
    const char* englishInfo;
};

// The time status of a market: 0 not yet open, 1 opening auction, 2 trading, 3 lunch break,
// 5 closed, 8 US pre-market, 9 US after-hours; its text in Chinese and English.
StateText stateOf(const ServerClock& clock, Market m)
{
    switch (clock.phase(m)) {
    case Phase::PreOpen:
        return {1, "集合竞价", "Opening Auction"};
    case Phase::Continuous:
        return {2, "交易中", "Trading"};
    case Phase::Lunch:
        return {3, "午间休市", "Lunch Break"};
    case Phase::PreMarket:
        return {8, "盘前交易", "Pre-Market"};
    case Phase::AfterHours:
        return {9, "盘后交易", "After Hours"};
    case Phase::Closed:
        break;
    }
    int minute = 0;
    const int day = today(clock, m, &minute);
    if (!clock.forced(m) && isTradingDay(day) && minute < sessions(m).front().first)
        return {0, "未开盘", "Not Open"};
    return {5, "已收盘", "Closed"};
}

Reply timeStatus(const Request& r)
{
    auto node = [&r](Market m, const char* hours) {
        const StateText s = stateOf(r.clock, m);
        QJsonObject n;
        n["time"] = hours;
        n["timeStatus"] = QString::number(s.status);
        n["info"] = QString::fromUtf8(r.english ? s.englishInfo : s.info);
        return n;
    };
    QJsonObject body;
    body["A"] = node(Market::Mainland, "09:30-11:30,13:00-15:00");
    body["HK"] = node(Market::HongKong, "09:30-12:00,13:00-16:00");
    body["US"] = node(Market::US, "04:00-09:30,09:30-16:00,16:00-20:00");
    return ok(body);
}

// --- option chains ----------------------------------------------------------------------------

QStringList expiries(const ServerClock& clock, Market m)
{
    // The third Friday of each of the next four months.
    QStringList out;
    const QDate d = dateOf(today(clock, m));
    for (int k = 0; k < 4; ++k) {
        const QDate first = QDate(d.year(), d.month(), 1).addMonths(k);
        int fridays = 0;
        for (QDate x = first;; x = x.addDays(1))
            if (x.dayOfWeek() == Qt::Friday && ++fridays == 3) {
                if (x > d)
                    out << x.toString(QStringLiteral("yyyy/MM/dd"));
                break;
            }
    }
    if (out.size() < 4) {
        const QDate first = QDate(d.year(), d.month(), 1).addMonths(4);
        int fridays = 0;
        for (QDate x = first;; x = x.addDays(1))
            if (x.dayOfWeek() == Qt::Friday && ++fridays == 3) {
                out << x.toString(QStringLiteral("yyyy/MM/dd"));
                break;
            }
    }
    return out;
}

int strikeCount(const Instrument& s)
{
    // One underlying lists more strikes than a page holds.
    return s.code == "AAPL" ? 520 : 30 + static_cast<int>(seedOf(s.code) % 50);
}

double strikeStep(double spot)
{
    return spot < 25 ? 0.5 : spot < 200 ? 1.0 : spot < 1000 ? 5.0 : 10.0;
}

QString optionCode(const Instrument& u, const QDate& expiry, bool call, double strike)
{
    return QStringLiteral("%1%2%3%4")
        .arg(QString::fromStdString(u.code), expiry.toString(QStringLiteral("yyMMdd")), call ? "C" : "P")
        .arg(static_cast<qlonglong>(std::llround(strike * 1000)), 8, 10, QChar('0'));
}

// The option series the shared list carries for an underlying (the contracts the quote server
// quotes and the instrument files list): per expiry, its strikes in rising order with the call
// and the put of each. Empty for an underlying without listed options ("@" codes left out).
struct ListedStrike {
    double strike = 0;
    const Universe::Instrument* call = nullptr;
    const Universe::Instrument* put = nullptr;
};
struct ListedSeries {
    QDate expiry;
    std::vector<ListedStrike> strikes;
};

const std::vector<ListedSeries>& listedSeries(const std::string& underlying)
{
    static const std::map<std::string, std::vector<ListedSeries>> all = [] {
        std::map<std::string, std::map<int, std::map<double, ListedStrike>>> by;
        for (const Universe::Instrument& i : Universe::instance().instruments()) {
            if (i.kind != Universe::Kind::Option || i.code.find('@') != std::string::npos)
                continue;
            ListedStrike& k = by[i.underlying][i.maturity][i.strike];
            k.strike = i.strike;
            (i.type == 0x20001 ? k.call : k.put) = &i;
        }
        std::map<std::string, std::vector<ListedSeries>> out;
        for (const auto& [code, series] : by)
            for (const auto& [maturity, strikes] : series) {
                ListedSeries ls;
                ls.expiry = QDate(maturity / 10000, maturity / 100 % 100, maturity % 100);
                for (const auto& kv : strikes)
                    ls.strikes.push_back(kv.second);
                out[code].push_back(std::move(ls));
            }
        return out;
    }();
    static const std::vector<ListedSeries> none;
    const auto f = all.find(underlying);
    return f == all.end() ? none : f->second;
}

// The expiries offered for an underlying: its listed series, else the next four monthly ones.
QStringList expiriesOf(const ServerClock& clock, const Instrument& st)
{
    const auto& listed = listedSeries(st.code);
    if (listed.empty())
        return expiries(clock, marketOf(st.exchange));
    QStringList out;
    for (const ListedSeries& ls : listed)
        out << ls.expiry.toString(QStringLiteral("yyyy/MM/dd"));
    return out;
}

Reply expiryDates(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("zheng_code").toString().toStdString(), "");
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    QJsonObject body;
    body["maturity_dates"] = QJsonArray::fromStringList(expiriesOf(r.clock, *st));
    return ok(body);
}

Reply optionChain(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("zheng_code").toString().toStdString(), "");
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const QJsonValue q = r.data.value("query_num");
    const int rows = q.isString() ? q.toString().toInt() : q.toInt();
    if (rows > kMaxPage)
        return fail(WebServices::BadRequest, "page too large");
    const QString expiryText = r.data.value("enddate").toString();
    const QStringList dates = expiriesOf(r.clock, *st);
    const int series = static_cast<int>(dates.indexOf(expiryText));
    const QDate expiry = QDate::fromString(expiryText, QStringLiteral("yyyy/MM/dd"));
    QJsonArray beans;
    if (series < 0 || !expiry.isValid() || rows <= 0) {
        QJsonObject body;
        body["option_market_beans"] = beans;
        return ok(body);
    }
    const double spot = lastPrice(*st);
    const double step = strikeStep(spot);
    // Listed contracts where the shared list has them, so that the chain's codes are quoted.
    const auto& listedAll = listedSeries(st->code);
    const ListedSeries* listed = listedAll.empty() ? nullptr : &listedAll[static_cast<std::size_t>(series)];
    const int n = std::min(rows, listed ? static_cast<int>(listed->strikes.size()) : strikeCount(*st));
    double first = step * (std::round(spot / step) - n / 2);
    if (first < step)
        first = step;
    const int days = std::max(1, static_cast<int>(dateOf(today(r.clock, marketOf(st->exchange))).daysTo(expiry)));
    auto side = [&](int i, bool call) {
        const ListedStrike* l = listed ? &listed->strikes[static_cast<std::size_t>(i)] : nullptr;
        const Universe::Instrument* contract = l ? (call ? l->call : l->put) : nullptr;
        if (l && !contract)
            return QJsonObject();
        const double strike = l ? l->strike : first + step * i;
        const QString code = contract ? QString::fromStdString(contract->code) : optionCode(*st, expiry, call, strike);
        QJsonObject sym;
        sym["code"] = code;
        sym["exchange"] = QString::fromStdString(contract ? contract->exchange : st->exchange);
        sym["name"] = code;
        sym["strike"] = strike;
        sym["sub_type"] = call ? "Call" : "Put";
        sym["lot_size"] = 100;
        sym["open_interest"] = 100 + (i * 37) % 900;
        const double intrinsic = call ? std::max(0.0, spot - strike) : std::max(0.0, strike - spot);
        const double time = spot * 0.004 * std::sqrt(static_cast<double>(days));
        // A listed contract's figures start from its own close, as the quote server's do.
        const double last = contract ? round3(contract->preClose * 1.012) : round3(intrinsic + time);
        const double pre = contract ? contract->preClose : round3(intrinsic + time * 1.02);
        QJsonObject o;
        o["us_opt_symbol_info"] = sym;
        o["last_px"] = last;
        o["lclose"] = pre;
        o["rise_and_fall_value"] = round3(last - pre);
        o["rise_and_fall_rate"] = QString::number(changeRatio(last, pre) * 100.0, 'f', 2);
        o["total_volume_trade"] = 10 * (i % 13);
        o["implied_volatility"] = "0.32";
        const double moneyness = (spot - strike) / spot;
        const double delta = std::max(0.01, std::min(0.99, 0.5 + moneyness * 2.0));
        o["delta"] = QString::number(call ? delta : delta - 1.0, 'f', 2);
        o["gamma"] = "0.02";
        o["theta"] = "-0.05";
        o["premium"] = QString::number(time / spot, 'f', 4);
        o["maturity_date"] = expiryText;
        return o;
    };
    // The first two series are plain. The third lists the put first, and the puts from the
    // top strike down beside the calls from the bottom up. The fourth misses the put of every
    // fourth strike (an empty record in its place), and its ten top strikes have calls only.
    for (int i = 0; i < n; ++i) {
        QJsonArray pair;
        if (series == 2) {
            pair.append(side(n - 1 - i, false));
            pair.append(side(i, true));
        } else {
            pair.append(side(i, true));
            if (series != 3)
                pair.append(side(i, false));
            else if (i < n - 10)
                pair.append(i % 4 == 3 ? QJsonObject() : side(i, false));
        }
        QJsonObject bean;
        bean["market"] = pair;
        beans.append(bean);
    }
    QJsonObject body;
    body["option_market_beans"] = beans;
    return ok(body);
}

// --- basic information ------------------------------------------------------------------------

// The related instrument's price as the quote server shows it, so that the line agrees with
// that instrument's own quote; the fixed price without a quote server.
QJsonObject relatedJson(const Instrument& s, const Request& r)
{
    QJsonObject info;
    info["code"] = QString::fromStdString(s.code);
    info["exchange"] = QString::fromStdString(s.exchange);
    double last = lastPrice(s), pre = s.preClose;
    if (r.quotes && *r.quotes) {
        const std::string key = s.exchange + ":" + s.code;
        const auto figures = (*r.quotes)({key});
        const auto q = figures.find(key);
        if (q != figures.end() && q->second.last > 0) {
            last = q->second.last;
            if (q->second.preClose > 0) pre = q->second.preClose;
        }
    }
    QJsonObject rel;
    rel["stock_info"] = info;
    rel["last_px"] = last;
    rel["rise_and_fall_value"] = round3(last - pre);
    rel["rise_and_fall_rate"] = QString::number(changeRatio(last, pre) * 100.0, 'f', 2) + "%";
    return rel;
}

// The underlying a warrant or bull/bear contract is written on: the list names none, so it is
// the Hong Kong stock its code points at.
const Instrument* derivedUnderlying(const Instrument& w)
{
    if (const Universe::Instrument* u = Universe::instance().find(w.exchange, w.code))
        if (!u->underlying.empty())
            return findInstrument(u->underlying, w.exchange);
    static const std::vector<const Instrument*> hkStocks = [] {
        std::vector<const Instrument*> out;
        for (const Instrument& s : WebServices::instruments())
            if (s.exchange == "HKEX" && kindOf(s.code, s.exchange) == Kind::Stock)
                out.push_back(&s);
        return out;
    }();
    if (hkStocks.empty() || !allDigits(w.code))
        return nullptr;
    return hkStocks[static_cast<std::size_t>(std::stol(w.code)) % hkStocks.size()];
}

const char* tickClass(const std::string& underlying)
{
    static const char* classes[] = {"penny_all", "penny_3", "nickel"};
    return classes[seedOf(underlying) % 3];
}

Reply basicInfo(const Request& r)
{
    const std::string code = r.data.value("code").toString().toStdString();
    const std::string exchange = r.data.value("exchange").toString().toStdString();
    const Instrument* st = findInstrument(code, exchange);
    QJsonObject info, finance, margin, body;
    const Kind kind = kindOf(code, st ? st->exchange : exchange);
    if (kind == Kind::Option) {
        // An option need not be in the list: its code names the underlying.
        std::string underlying;
        QDate expiry;
        bool call = false;
        long strike = 0;
        const bool standard = parseOption(code, underlying, expiry, call, strike);
        if (!standard)
            underlying = code.substr(0, code.find('@'));
        const Instrument* u = findInstrument(underlying, "");
        if (!u)
            return fail(WebServices::NoSuchStock, "no such option");
        const Market m = marketOf(u->exchange);
        info["sub_type"] = "option";
        info["warrant_count"] = "0";
        info["cbbc_count"] = "0";
        info["tick_type"] = tickClass(u->code);
        info["time_status"] = stateOf(r.clock, m).status;
        info["is_support_option"] = 0;
        info["is_option"] = 1;
        info["margin"] = 0;
        // An adjusted contract (a strike with odd thousandths) is not linked to its underlying.
        if (!standard || strike % 10 == 0)
            body["related_stock"] = relatedJson(*u, r);
        const double spot = lastPrice(*u);
        const double k = standard ? strike / 1000.0 : spot;
        const double last = round3(std::max(0.0, call ? spot - k : k - spot) + spot * 0.02);
        const double pre = round3(last * 0.98);
        body["stock_info"] = info;
        body["finance_info"] = finance;
        body["margin_info"] = margin;
        body["last_px"] = last;
        body["pre_close_px"] = pre;
        body["rise_and_fall_value"] = round3(last - pre);
        body["rise_and_fall_rate"] = QString::number(changeRatio(last, pre) * 100.0, 'f', 2) + "%";
        return ok(body);
    }
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const bool hk = st->exchange == "HKEX";
    const bool us = marketOf(st->exchange) == Market::US;
    const std::uint32_t seed = seedOf(st->code);
    const Kind k = kindOf(st->code, st->exchange);
    // The A share of an H share's pair: the order book's A+H line.
    const Universe::Instrument* twin = hk && k == Kind::Stock ? Universe::instance().twinOf(st->exchange, st->code) : nullptr;
    info["sub_type"] = k == Kind::Warrant ? "war" : k == Kind::BullBear ? "cbbc" : twin ? "ah" : "";
    // The order book's lending line shows these two texts as they come: a Hong Kong stock's
    // shares available to borrow (whole lots) and its lending fee rate, the rate with its unit.
    if (k == Kind::Stock && hk) {
        const Universe::Instrument* u = Universe::instance().find(st->exchange, st->code);
        const int lot = u && u->lotSize > 0 ? u->lotSize : 100;
        info["warrant_count"] = QString::number(lot * (10 + static_cast<int>((seed / 8) % 490)));
        info["cbbc_count"] = QString::number(0.5 + static_cast<int>((seed / 8) % 15) * 0.25, 'f', 2) + "%";
    } else {
        info["warrant_count"] = "";
        info["cbbc_count"] = "";
    }
    info["tick_type"] = us ? "penny_all" : "penny_3";
    info["time_status"] = stateOf(r.clock, marketOf(st->exchange)).status;
    info["is_support_option"] = us && k == Kind::Stock ? 1 : 0;
    info["is_option"] = 0;
    const bool lendable = (hk || us) && k == Kind::Stock;
    info["margin"] = lendable ? 1 : 0;
    if (lendable) {
        // Lending terms vary by stock: a lombard rate of 0 to 70 %, and a locate fee that
        // is free, unquoted or 1 cent with a minimum of 5. The rate texts carry their unit,
        // as the pages show them unchanged; the numbers are bare.
        static const char* fee[] = {"0.05", "0", "--", "0.01"};
        const QString l = QString::number(lombardPercent(st->code));
        finance["impawn_rate"] = l;
        margin["lombard_rate"] = l + "%";
        margin["impawn_rate"] = l;
        margin["locate_fee"] = us ? fee[(seed / 4) % 4] : "0.05";
        margin["min_locate_fee"] = us && (seed / 4) % 4 == 3 ? "5" : "1.00";
        body["lombard_rate"] = l + "%";
    }
    if (k == Kind::Warrant || k == Kind::BullBear) {
        if (const Instrument* u = derivedUnderlying(*st))
            body["related_stock"] = relatedJson(*u, r);
    } else if (twin) {
        // Its mainland twin, for the A+H relation.
        if (const Instrument* a = findInstrument(twin->code, twin->exchange))
            body["related_stock"] = relatedJson(*a, r);
    }
    const double last = lastPrice(*st);
    body["stock_info"] = info;
    body["finance_info"] = finance;
    body["margin_info"] = margin;
    body["last_px"] = last;
    body["pre_close_px"] = st->preClose;
    body["rise_and_fall_value"] = round3(last - st->preClose);
    body["rise_and_fall_rate"] = QString::number(changeRatio(last, st->preClose) * 100.0, 'f', 2) + "%";
    return ok(body);
}

// --- sorted lists -----------------------------------------------------------------------------

// The figure a sort name stands for, of one instrument: the quote server's figure when known,
// else one made from its fixed price.
bool quoteFigure(int column, const WebServices::QuoteFigures& q, double& out)
{
    switch (column) {
    case 0: out = q.last; return true;
    case 1: out = q.last - q.preClose; return true;
    case 2: out = changeRatio(q.last, q.preClose) + q.preClose * 1e-9; return true; // ties by price
    case 3: out = q.bid; return true;
    case 4: out = q.ask; return true;
    case 5: out = q.bidQty; return true;
    case 6: out = q.askQty; return true;
    case 7: out = q.volume; return true;
    case 8: out = q.turnover; return true;
    case 9: out = q.open; return true;
    case 10: out = q.high; return true;
    case 11: out = q.low; return true;
    case 12: out = q.preClose; return true;
    default: return false;
    }
}

bool sortFigure(const QString& field, const Instrument& s, double& out,
                const std::map<std::string, WebServices::QuoteFigures>* quotes = nullptr)
{
    const std::uint32_t seed = seedOf(s.code);
    const double last = lastPrice(s), pre = s.preClose;
    const double tick = pre < 10 ? 0.01 : 0.05;
    const double volume = 1000.0 * (1 + seed % 997);
    static const QStringList names = {"CLOSEPX",     "RISEANDFALLVALUE", "RISEANDFALLRATE", "BUYPRICE",
                                      "SELLPRICE",   "BUYORDERQTY",      "SELLORDERQTY",    "TOTALVOLUMETRADE",
                                      "TOTALVALUETRADE", "OPENPX",       "HIGHPX",          "LOWPX",
                                      "PRECLOSEPX"};
    QString f = field.toUpper();
    if (f == QLatin1String("RISE"))
        f = QStringLiteral("RISEANDFALLRATE"); // the older short name
    if (quotes) {
        auto q = quotes->find(s.exchange + ":" + s.code);
        if (q != quotes->end()) return quoteFigure(names.indexOf(f), q->second, out);
    }
    switch (names.indexOf(f)) {
    case 0: out = last; return true;
    case 1: out = last - pre; return true;
    case 2: out = changeRatio(last, pre) + pre * 1e-9; return true; // ties by price, not list order
    case 3: out = last - tick; return true;
    case 4: out = last + tick; return true;
    case 5: out = 100.0 * (1 + seed % 89); return true;
    case 6: out = 100.0 * (1 + (seed / 89) % 97); return true;
    case 7: out = volume; return true;
    case 8: out = volume * last; return true;
    case 9: out = pre * (1.0 + 0.001 * (seed % 11)); return true;
    case 10: out = std::max(last, pre) * (1.0 + 0.001 * (seed % 17)); return true;
    case 11: out = std::min(last, pre) * (1.0 - 0.001 * (seed % 13)); return true;
    case 12: out = pre; return true;
    default: return false;
    }
}

// The block of the market overview that a sort names: the names of its path from the market
// down, run together without the bars (Chinese or English, in either tree version); null when
// no block has that path.
const Universe::Block* blockAt(const Universe::Block& node, const std::string& prefix, const std::string& wanted,
                               bool english)
{
    for (const Universe::Block& child : node.children) {
        const std::string path = prefix + (english ? child.englishName : child.name);
        if (path == wanted) return &child;
        if (wanted.compare(0, path.size(), path) == 0)
            if (const Universe::Block* found = blockAt(child, path, wanted, english)) return found;
    }
    return nullptr;
}

const Universe::Block* namedBlock(const std::string& wanted)
{
    static const Universe::Block trees[] = {Universe::instance().blockTree(1), Universe::instance().blockTree(2)};
    if (wanted.empty()) return nullptr;
    for (const Universe::Block& tree : trees)
        for (bool english : {false, true})
            if (const Universe::Block* b = blockAt(tree, std::string(), wanted, english)) return b;
    return nullptr;
}

} // namespace

Reply sortedList(const Request& r, bool oneBased, const std::map<std::string, WebServices::QuoteFigures>* quotes)
{
    const QString field = r.data.value("sort_field").toString();
    const QString order = r.data.value("sort_order").toString();
    int direction = 0; // 1 ascending, -1 descending, 0 the list's order
    if (order == QLatin1String("1") || order == QLatin1String("asc"))
        direction = 1;
    else if (order == QLatin1String("0") || order == QLatin1String("desc"))
        direction = -1;
    else if (order != QLatin1String("-1") && !order.isEmpty())
        return fail(WebServices::BadRequest, "unknown sort order");
    double probe = 0;
    const auto& all = WebServices::instruments();
    if (direction != 0 && (all.empty() || !sortFigure(field, all.front(), probe)))
        return fail(WebServices::BadRequest, "unknown sort field");
    const int count = r.data.value("query_num").toInt();
    if (count > kMaxPage)
        return fail(WebServices::BadRequest, "page too large");
    const std::string exchange = r.data.value("exchange").toString().toStdString();
    // The constituents of an index or sector are its members only ("block_name" names it); a
    // name without members has none.
    std::set<std::pair<std::string, std::string>> members;
    if (oneBased) {
        const Universe::Members* m = Universe::instance().membersOf(r.data.value("block_name").toString().toStdString());
        if (!m)
            return ok(QJsonArray());
        for (std::size_t n : m->members) {
            const Universe::Instrument& i = Universe::instance().instruments()[n];
            members.emplace(i.exchange, i.code);
        }
    }
    // A block list sorts the named block's members; a name that is no block sorts the exchange.
    bool inBlock = false;
    if (!oneBased) {
        if (const Universe::Block* block = namedBlock(r.data.value("block_name").toString().toStdString())) {
            inBlock = true;
            for (std::size_t n : block->contracts) {
                const Universe::Instrument& i = Universe::instance().instruments()[n];
                members.emplace(i.exchange, i.code);
            }
        }
    }
    std::vector<std::pair<double, int>> rows;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if ((oneBased || inBlock) ? !members.count({all[i].exchange, all[i].code})
                                  : !exchange.empty() && all[i].exchange != exchange)
            continue;
        const Kind k = kindOf(all[i].code, all[i].exchange);
        if (k == Kind::Index || k == Kind::Option)
            continue;
        double v = 0;
        if (direction != 0)
            sortFigure(field, all[i], v, quotes);
        rows.emplace_back(v, static_cast<int>(i));
    }
    std::stable_sort(rows.begin(), rows.end(), [direction](const auto& a, const auto& b) {
        return direction > 0 ? a.first < b.first : direction < 0 ? a.first > b.first : false;
    });
    // The block list counts rows from 0, the constituent list from 1.
    const int start = r.data.value("start_num").toInt() - (oneBased ? 1 : 0);
    QJsonArray list;
    for (int i = std::max(0, start); i < static_cast<int>(rows.size()) && i < start + count; ++i) {
        const Instrument& s = all[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)].second)];
        QJsonObject o;
        o["order"] = i + 1;
        o["code"] = QString::fromStdString(s.code);
        o["exchange"] = QString::fromStdString(s.exchange);
        list.append(o);
    }
    return ok(list);
}

namespace {

// --- event calendar ---------------------------------------------------------------------------

Reply events(const Request& r)
{
    const Instrument* st = findInstrument(r.data.value("code").toString().toStdString(),
                                          r.data.value("exchange").toString().toStdString());
    if (!st)
        return fail(WebServices::NoSuchStock, "no such stock");
    const std::uint32_t seed = seedOf(st->code);
    // Up to five events around today; some stocks have none; one text is empty and one long.
    // An index pays no dividend, reports no earnings and holds no meeting: it has none.
    // A warrant's or contract's last trading day belongs to it alone: a stock's calendar holds
    // the stock's own events, a warrant's its last trading day (and maybe a suspension).
    // An option has no dividend, report or meeting of its own either: its last trading day only.
    const Kind kind = kindOf(st->code, st->exchange);
    const bool warrant = kind == Kind::Warrant || kind == Kind::BullBear;
    const int n = kind == Kind::Index    ? 0
                  : kind == Kind::Option ? 1
                  : warrant              ? 1 + static_cast<int>(seed % 2)
                  : st->code == "00001" ? 4
                                         : std::min(4, static_cast<int>(seed % 6));
    const QDate now = dateOf(today(r.clock, marketOf(st->exchange)));
    // The kinds are the service's own words, whatever the language; the contents are in the
    // caller's.
    struct E {
        const char* kind;
        const char* text;
        const char* englishText;
        const char* when;
    };
    static const E stockKinds[] = {{"除权除息", "每股派息0.50元", "Dividend of 0.50 per share", ""},
                                   {"财报", "", "", "after-hours"},
                                   {"股东大会", nullptr, nullptr, ""},
                                   {"停牌", "因重大事项停牌", "Suspended pending an announcement", ""}};
    static const E warrantKinds[] = {
        {"最后交易日", "认股证最后交易日", "Last trading day of the warrant", "pre-market"},
        {"停牌", "因重大事项停牌", "Suspended pending an announcement", ""}};
    static const E contractKinds[] = {
        {"最后交易日", "牛熊证最后交易日", "Last trading day of the contract", "pre-market"},
        {"停牌", "因重大事项停牌", "Suspended pending an announcement", ""}};
    static const E optionKinds[] = {{"最后交易日", "期权最后交易日", "Last trading day of the option", "pre-market"}};
    const E* kinds = kind == Kind::Warrant    ? warrantKinds
                     : kind == Kind::BullBear ? contractKinds
                     : kind == Kind::Option   ? optionKinds
                                              : stockKinds;
    // A derivative's last trading day is its own, as the instrument list gives it.
    const Universe::Instrument* listed = Universe::instance().find(st->exchange, st->code);
    const QDate lastTradingDay = listed && listed->lastTradingDay > 0
                                     ? QDate(listed->lastTradingDay / 10000, listed->lastTradingDay / 100 % 100,
                                             listed->lastTradingDay % 100)
                                     : QDate();
    QString longText;
    while (longText.size() < 2000)
        longText += r.english ? QStringLiteral("The board calls the annual general meeting to approve the annual report, "
                                               "the dividend and the election of directors; ")
                              : QString::fromUtf8("本公司董事会宣布召开股东周年大会，审议年度报告、利润分配方案及董事选举等事项；");
    QJsonArray list;
    for (int j = 0; j < n; ++j) {
        const E& e = kinds[j];
        QJsonObject o;
        const bool own = j == 0 && kind != Kind::Stock && lastTradingDay.isValid();
        o["event_date_str"] = (own ? lastTradingDay : now.addDays(-30 + j * 19 + static_cast<int>(seed % 5)))
                                  .toString(QStringLiteral("yyyy/MM/dd"));
        o["remote_event_date"] = now.toString(QStringLiteral("yyyy/MM/dd"));
        o["notce_type"] = QString::fromUtf8(e.kind);
        o["contnt"] = e.text ? QString::fromUtf8(r.english ? e.englishText : e.text) : longText;
        o["ann_time"] = e.when;
        list.append(o);
    }
    // The calendar's body is an object holding the event list under a second "response_data".
    QJsonObject body;
    body["response_data"] = list;
    return ok(body);
}

} // namespace

void addMarketHandlers(Handlers& out)
{
    out["/TorvexStock/stock/getStockKLine"] = kLine;
    out["/TorvexStock/stock/getStockTimerNew"] = timeShare;
    out["/TorvexStock/stock/getStockTimeTransaction"] = deals;
    out["/TorvexStock/stock/getStockTimeStatus"] = timeStatus;
    out["/TorvexStock/stock/getOptionMarketExpireDateForPC"] = expiryDates;
    out["/TorvexStock/stock/getOptionMarketList"] = optionChain;
    out["/TorvexStock/stock/getStockBasicInfo"] = basicInfo;
    out["/TorvexStock/stock/getBlockOrderPC"] = [](const Request& r) { return sortedList(r, false, nullptr); };
    out["/TorvexStock/stock/getComponentOrderPC"] = [](const Request& r) { return sortedList(r, true, nullptr); };
    out["/TorvexStock/stock/getRwEventLst"] = events;
}

} // namespace webmarket
} // namespace Testing
} // namespace QV
