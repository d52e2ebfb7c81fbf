#pragma once

#include <QV/Testing/ServerClock.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV::Testing {

// Today's trading of one instrument as both market peers of the backend show it: the quote
// server's price, range and volume of the moment and the web's time-share, day bar and deals
// of today are read off this one path. The path is worked out from the instrument, the day
// and the time alone (knots every few minutes from seeded noise, straight between them), so
// nothing has to tick while nobody watches, any reader gets any moment for a few arithmetic
// steps, and two readers at one instant see one price. Prices in thousandths on the market's
// tick grid; times as trading minutes done since the open (fractional within a minute).
// Immutable once made: any thread.
class DayWalk {
public:
    using Market = ServerClock::Market;
    // Continuous trading as [from, to) minutes of the local day.
    using Sessions = std::vector<std::pair<int, int>>;

    // The knots' spacing in trading minutes; between knots the path runs straight, so a
    // stretch's extremes are at its knots and ends.
    static constexpr int kKnotMinutes = 3;

    static const Sessions& sessionsOf(Market m, bool openAllDay)
    {
        static const Sessions mainland{{570, 690}, {780, 900}};
        static const Sessions hongKong{{570, 720}, {780, 960}};
        static const Sessions us{{570, 960}};
        // A calendar open round the clock: one session from 00:01 to 23:59.
        static const Sessions allDay{{1, 1439}};
        if (openAllDay) return allDay;
        return m == Market::Mainland ? mainland : m == Market::HongKong ? hongKong : us;
    }

    // Monday to Friday trade (days since 1970-01-01, a Thursday).
    static bool isWeekday(int day)
    {
        const int w = ((day % 7) + 7 + 4) % 7; // 0 Sunday
        return w != 0 && w != 6;
    }

    // Hong Kong steps by spread table A; elsewhere a cent, a tenth of one below a dollar.
    static std::int64_t tickOf(Market market, std::int64_t price)
    {
        if (market == Market::HongKong) {
            if (price < 250) return 1;
            if (price < 500) return 5;
            if (price < 10000) return 10;
            if (price < 20000) return 20;
            if (price < 100000) return 50;
            if (price < 200000) return 100;
            if (price < 500000) return 200;
            if (price < 1000000) return 500;
            if (price < 2000000) return 1000;
            if (price < 5000000) return 2000;
            return 5000;
        }
        return price < 1000 ? 1 : 10;
    }

    // Down to the grid of the price's band (a band's lower bound is on the grid of the band).
    static std::int64_t onGrid(Market market, std::int64_t price)
    {
        if (price <= 0) return price;
        return price - price % tickOf(market, price);
    }

    static std::uint32_t seedOf(const std::string& exchange, const std::string& code)
    {
        std::uint32_t h = 2166136261u;
        for (const std::string* part : {&exchange, &code}) {
            for (char c : *part) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
            if (part == &exchange) h = (h ^ static_cast<unsigned char>(':')) * 16777619u;
        }
        return h ? h : 1u;
    }

    // `preClose` in thousandths; `day` the market's local date as days since 1970-01-01.
    // `grid`: the market whose price steps the path takes, its own unless told (an index moves
    // by hundredths of a point, not by the spread table of the stocks beside it).
    DayWalk(Market market, std::uint32_t seed, std::int64_t preClose, int day, bool openAllDay)
        : DayWalk(market, seed, preClose, day, openAllDay, market)
    {
    }
    DayWalk(Market market, std::uint32_t seed, std::int64_t preClose, int day, bool openAllDay, Market grid)
        : m_market(market), m_grid(grid), m_seed(seed), m_day(day), m_sessions(&sessionsOf(market, openAllDay)),
          m_trades(openAllDay || isWeekday(day))
    {
        for (const auto& s : *m_sessions) m_minutes += s.second - s.first;
        m_pre = std::max<std::int64_t>(1, preClose);
        m_limitUp = m_pre + m_pre / 10;
        m_limitDown = std::max<std::int64_t>(1, m_pre - m_pre / 10);
        const std::int64_t tick = tickOf(grid, m_pre);
        const std::int64_t open = m_pre + tick * (static_cast<std::int64_t>(hash(0x6f70656eu) % 7) - 3);
        m_open = onGrid(grid, std::clamp(open, m_limitDown, m_limitUp));
        m_noise0 = noise(0.0);
        const std::int64_t lot = market == Market::HongKong ? 500 : 100;
        m_lot = lot;
        m_lotsPerMinute = 10 + static_cast<int>((m_seed / 7 + static_cast<std::uint32_t>(day) * 7u) % 40u);
    }

    // A warrant's or option's day: its price at every moment is `price` of its underlying's
    // path then (both in thousandths), so its header, deals, time-share and bars move with the
    // underlying as one; its volume and deals are its own.
    using PriceOf = std::function<std::int64_t(std::int64_t)>;
    DayWalk(Market market, std::uint32_t seed, std::int64_t preClose, int day, bool openAllDay, Market grid,
            std::shared_ptr<const DayWalk> underlying, PriceOf price)
        : DayWalk(market, seed, preClose, day, openAllDay, grid)
    {
        m_underlying = std::move(underlying);
        m_priceOf = std::move(price);
        if (m_underlying && m_priceOf) m_open = followed(m_underlying->open());
        else m_underlying.reset();
    }

    Market market() const { return m_market; }
    int day() const { return m_day; }
    bool trades() const { return m_trades; }
    const Sessions& sessions() const { return *m_sessions; }
    // Trading minutes of the whole day.
    int minutes() const { return m_minutes; }
    std::int64_t preClose() const { return m_pre; }
    std::int64_t open() const { return m_open; }
    std::int64_t limitUp() const { return m_limitUp; }
    std::int64_t limitDown() const { return m_limitDown; }

    // Trading minutes done by a moment of the local day (milliseconds since local midnight);
    // none on a day that does not trade.
    double minutesDoneAt(std::int64_t localMsOfDay) const
    {
        if (!m_trades) return 0.0;
        const double m = static_cast<double>(localMsOfDay) / 60000.0;
        double n = 0;
        for (const auto& s : *m_sessions)
            n += std::clamp(m - s.first, 0.0, static_cast<double>(s.second - s.first));
        return n;
    }

    // The closing minute of the day (local minutes) of the k-th trading minute, 1-based.
    int label(int k) const
    {
        for (const auto& s : *m_sessions) {
            const int len = s.second - s.first;
            if (k <= len) return s.first + k;
            k -= len;
        }
        return m_sessions->back().second;
    }

    // Trading milliseconds done by a moment of the local day (none on a day without trading).
    std::int64_t msDoneAt(std::int64_t localMsOfDay) const
    {
        if (!m_trades) return 0;
        std::int64_t n = 0;
        for (const auto& s : *m_sessions)
            n += std::clamp<std::int64_t>(localMsOfDay - s.first * 60000LL, 0, (s.second - s.first) * 60000LL);
        return n;
    }

    // The day's deals of the path, which both peers number alike: the busiest stock trades
    // 20,000 times a day, the others 1,000 to 5,000 times, evenly over the trading seconds
    // (the n-th, 1-based, in trading second (n - 1) * seconds / deals). The quote server's
    // pushed trades come between them (DayDeals).
    struct Deal {
        std::int64_t order = 0;
        std::int64_t msOfDay = 0; // local time
        std::int64_t price = 0;   // thousandths
        std::int64_t shares = 0;
        bool buy = true;
    };
    // The hash of a code the deals' sizes and sides are drawn from.
    static std::uint32_t codeSeed(const std::string& code)
    {
        std::uint32_t h = 2166136261u; // FNV-1a
        for (unsigned char c : code) h = (h ^ c) * 16777619u;
        return h;
    }
    static std::int64_t dealsPerDay(const std::string& exchange, const std::string& code)
    {
        if (code == "00001" && exchange == "HKEX") return 20000;
        return 1000 + static_cast<std::int64_t>(codeSeed(code) % 4000u);
    }
    // Deals of a day of `perDay` stamped before `tradingMs` trading milliseconds: those of
    // the trading seconds begun by then (a deal's second is its time stamp).
    std::int64_t dealsBy(std::int64_t tradingMs, std::int64_t perDay) const
    {
        if (!m_trades || tradingMs <= 0 || perDay <= 0) return 0;
        const std::int64_t seconds = static_cast<std::int64_t>(m_minutes) * 60;
        const std::int64_t begun = std::min(seconds, (tradingMs + 999) / 1000);
        return std::min(perDay, (begun * perDay + seconds - 1) / seconds);
    }
    // The n-th (1-based) of a day of `perDay` deals, traded on the path at its second.
    Deal deal(std::int64_t n, std::int64_t perDay, std::uint32_t seedOfCode) const
    {
        const std::int64_t seconds = static_cast<std::int64_t>(m_minutes) * 60;
        const std::int64_t second = perDay > 0 ? (n - 1) * seconds / perDay : 0;
        const int minute = static_cast<int>(second / 60);
        const int sec = static_cast<int>(second % 60);
        Deal d;
        d.order = n;
        d.msOfDay = (static_cast<std::int64_t>(label(minute + 1) - 1) * 60 + sec) * 1000;
        d.price = priceAt(minute + sec / 60.0);
        d.shares = 100 * (1 + (n * 7 + static_cast<std::int64_t>(seedOfCode % 13u)) % 20);
        d.buy = ((static_cast<std::uint32_t>(n) * 2654435761u + seedOfCode) >> 7) % 2 != 0;
        return d;
    }

    // What a reader that comes again keeps of its last look, so that the next one works out
    // only what changed: the knots around it and the volumes of its minute.
    struct Cursor {
        std::int64_t segment = -1;
        double from = 0, to = 0;
        int minute = -1;
        std::int64_t volumeFrom = 0, volumeTo = 0;
        int valueMinutes = 0; // whole minutes valueThrough holds
        double valueThrough = 0;
    };

    // The price after k trading minutes (0: the open).
    std::int64_t priceAt(double k) const
    {
        Cursor c;
        return priceAt(k, c);
    }
    std::int64_t priceAt(double k, Cursor& c) const
    {
        if (m_underlying) return followed(m_underlying->priceAt(k, c));
        k = std::clamp(k, 0.0, static_cast<double>(m_minutes));
        const double n = k / kKnotMinutes;
        const double i = std::floor(n);
        const auto segment = static_cast<std::int64_t>(i);
        if (segment != c.segment) {
            Lattice near;
            c.segment = segment;
            c.from = knot(i, near);
            c.to = knot(i + 1, near);
        }
        return onGrid(m_grid, clampToLimits(c.from + (c.to - c.from) * (n - i)));
    }

    // Shares traded after k trading minutes: the opening auction's (two minutes' worth, which
    // the first minute's bar carries), then every minute 0.4 to 1.6 times the day's pace in
    // whole lots, so the minutes differ and always add up to the day's figure; within a minute
    // the minute's share of its time.
    std::int64_t volumeAt(double k) const
    {
        Cursor c;
        return volumeAt(k, c);
    }
    std::int64_t volumeAt(double k, Cursor& c) const
    {
        k = std::clamp(k, 0.0, static_cast<double>(m_minutes));
        const double whole = std::floor(k);
        const int minute = static_cast<int>(whole);
        if (minute != c.minute) {
            c.minute = minute;
            c.volumeFrom = minute == 0 ? auctionVolume() : volumeAtMinute(minute);
            c.volumeTo = volumeAtMinute(minute + 1);
        }
        const double done = static_cast<double>(c.volumeTo - c.volumeFrom) * (k - whole);
        // The mainland trades whole lots only: within the minute too its volume is never a
        // fraction of one (odd lots trade in Hong Kong and the US).
        if (m_market == Market::Mainland)
            return c.volumeFrom + m_lot * static_cast<std::int64_t>(std::floor(done / static_cast<double>(m_lot)));
        return c.volumeFrom + static_cast<std::int64_t>(done);
    }
    std::int64_t minuteVolume(int k) const { return volumeAtMinute(k) - volumeAtMinute(k - 1); }

    // The day's turnover after k trading minutes, added up as the web's time-share does: each
    // whole minute's shares at its closing price, then the minute under way's shares at the
    // price of now. So the average a quote carries is the history's at the same minute.
    double valueAt(double k) const
    {
        Cursor c;
        return valueAt(k, c);
    }
    double valueAt(double k, Cursor& c) const
    {
        k = std::clamp(k, 0.0, static_cast<double>(m_minutes));
        const int whole = static_cast<int>(std::floor(k));
        if (c.valueMinutes > whole) {
            c.valueMinutes = 0;
            c.valueThrough = 0;
        }
        Cursor closes; // the minutes' own knots, apart from the reader's place on the path
        for (int j = c.valueMinutes + 1; j <= whole; ++j)
            c.valueThrough += static_cast<double>(minuteVolume(j)) * (static_cast<double>(priceAt(j, closes)) / 1000.0);
        c.valueMinutes = whole;
        const auto under = static_cast<double>(volumeAt(k, c) - volumeAtMinute(whole));
        return c.valueThrough + under * (static_cast<double>(priceAt(k, c)) / 1000.0);
    }

    // The day's highest and lowest price so far, kept as the knots passed, so a reader that
    // comes again works out only the knots since its last look.
    struct Range {
        int knots = -1; // knots taken in (-1: none yet)
        std::int64_t high = 0, low = 0;
    };
    // The range after k trading minutes, whose price is `now`, from `r` as a reader kept it
    // (one of an earlier k of this day, or a fresh one).
    void extend(Range& r, double k, std::int64_t now) const
    {
        k = std::clamp(k, 0.0, static_cast<double>(m_minutes));
        const int passed = static_cast<int>(std::floor(k / kKnotMinutes));
        if (r.knots > passed || r.knots < 0) r = Range{0, m_open, m_open};
        Lattice near;
        for (int i = r.knots + 1; i <= passed; ++i) {
            // A followed path is a rising or falling function of one that runs straight between
            // knots, so its extremes lie at the same knots.
            const std::int64_t p = m_underlying ? followed(m_underlying->priceAt(static_cast<double>(i) * kKnotMinutes))
                                                : onGrid(m_grid, clampToLimits(knot(i, near)));
            r.high = std::max(r.high, p);
            r.low = std::min(r.low, p);
        }
        r.knots = passed;
        r.high = std::max(r.high, now);
        r.low = std::min(r.low, now);
    }
    void extend(Range& r, double k) const { extend(r, k, priceAt(k)); }
    Range rangeAt(double k) const
    {
        Range r;
        extend(r, k);
        return r;
    }

private:
    static std::uint32_t mix(std::uint32_t h)
    {
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        h *= 0x846ca68bu;
        h ^= h >> 16;
        return h;
    }
    std::uint32_t hash(std::uint32_t salt) const
    {
        return mix(m_seed ^ mix(static_cast<std::uint32_t>(m_day) * 0x9e3779b9u ^ salt));
    }
    // A lattice value in [-1, 1].
    double lattice(std::uint32_t octave, std::int64_t i) const
    {
        const std::uint32_t h = hash(mix(octave * 0x85ebca6bu ^ static_cast<std::uint32_t>(i)));
        return static_cast<double>(h % 20001u) / 10000.0 - 1.0;
    }
    // The lattice values of each octave around the last knot worked out: a run of knots shares
    // them, the slow octaves for dozens of knots.
    struct Lattice {
        std::int64_t at[3] = {-1, -1, -1};
        double from[3] = {0, 0, 0}, to[3] = {0, 0, 0};
    };
    // Smooth noise of a few octaves: hours-long swings, half-hour moves and a ripple of
    // minutes; a fraction of the price, within about 2.4 % either way.
    double noise(double n, Lattice& near) const
    {
        static constexpr struct {
            double knots, amplitude;
        } octaves[] = {{40.0, 0.015}, {10.0, 0.006}, {2.0, 0.0025}};
        double sum = 0;
        for (std::uint32_t o = 0; o < 3; ++o) {
            const double x = n / octaves[o].knots;
            const double f = std::floor(x);
            const double t = x - f;
            const double s = t * t * (3.0 - 2.0 * t);
            const auto at = static_cast<std::int64_t>(f);
            if (near.at[o] != at) {
                near.from[o] = near.at[o] == at - 1 ? near.to[o] : lattice(o + 1, at);
                near.to[o] = lattice(o + 1, at + 1);
                near.at[o] = at;
            }
            sum += octaves[o].amplitude * (near.from[o] + (near.to[o] - near.from[o]) * s);
        }
        return sum;
    }
    double noise(double n) const
    {
        Lattice near;
        return noise(n, near);
    }
    // The level of the n-th knot in thousandths (the 0-th is the open).
    double knot(double n, Lattice& near) const
    {
        return static_cast<double>(m_open) + static_cast<double>(m_open) * (noise(n, near) - m_noise0);
    }
    std::int64_t clampToLimits(double level) const
    {
        return std::clamp(static_cast<std::int64_t>(std::llround(level)), m_limitDown, m_limitUp);
    }
    std::int64_t followed(std::int64_t underlyingPrice) const
    {
        return std::max<std::int64_t>(1, onGrid(m_grid, m_priceOf(underlyingPrice)));
    }
    std::int64_t auctionVolume() const { return m_lot * 2 * m_lotsPerMinute; }
    // Shares after k whole trading minutes (the first minute's bar holds the auction's).
    std::int64_t volumeAtMinute(int k) const
    {
        if (k <= 0) return 0;
        k = std::min(k, m_minutes);
        const auto share = [this](int j) {
            return static_cast<double>(mix(m_seed ^ mix(static_cast<std::uint32_t>(j) * 0x27d4eb2du ^
                                                        static_cast<std::uint32_t>(m_day))) % 1000u) / 999.0 - 0.5;
        };
        const double lots = m_lotsPerMinute * (k + 0.6 * (share(k) - share(0)));
        return auctionVolume() + m_lot * static_cast<std::int64_t>(std::floor(lots));
    }

    Market m_market;
    Market m_grid;
    std::uint32_t m_seed;
    int m_day;
    const Sessions* m_sessions;
    bool m_trades;
    int m_minutes = 0;
    std::int64_t m_pre = 1, m_open = 1, m_limitUp = 1, m_limitDown = 1;
    double m_noise0 = 0;
    std::int64_t m_lot = 100;
    int m_lotsPerMinute = 10;
    std::shared_ptr<const DayWalk> m_underlying;
    PriceOf m_priceOf;
};

} // namespace QV::Testing
