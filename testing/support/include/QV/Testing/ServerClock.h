#pragma once

#include <QV/Base/Common/WallClock.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace QV::Testing {

// The one clock every loopback peer of the backend reads: push time stamps, the web's server
// time, news and calendar dates, and the trading phase of each market. By default it is the
// wall clock; a test or the program sets it to a moment, from which it runs on (by the steady
// clock) or stands still, and may force a market's phase whatever the time says. Shared by
// std::shared_ptr; every method is safe from any thread.
class ServerClock {
public:
    enum class Market { Mainland, HongKong, US };
    // Closed covers nights, weekends and the time between the closing auction and the next
    // pre-open. PreMarket and AfterHours are the US extended sessions.
    enum class Phase { Closed, PreOpen, Continuous, Lunch, PreMarket, AfterHours };

    // Milliseconds since the epoch (UTC).
    std::int64_t nowMs() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return nowLocked();
    }

    // From now on the clock reads epochMs, and runs on from there unless frozen.
    void set(std::int64_t epochMs, bool running = true)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fixed = true;
        m_running = running;
        m_base = epochMs;
        m_steadyBase = std::chrono::steady_clock::now();
    }
    // Moves the clock by ms (set or not).
    void advance(std::int64_t ms)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::int64_t now = nowLocked();
        m_fixed = true;
        m_base = now + ms;
        m_steadyBase = std::chrono::steady_clock::now();
    }
    // Back to the wall clock; forced phases stay.
    void useWallClock()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fixed = false;
    }

    // A forced phase holds whatever the clock says until cleared.
    void forcePhase(Market market, Phase phase)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_forced[market] = phase;
    }
    void clearForcedPhase(Market market)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_forced.erase(market);
    }
    bool forced(Market market) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_forced.count(market) != 0;
    }

    Phase phase(Market market) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto f = m_forced.find(market);
        return f != m_forced.end() ? f->second : phaseAt(market, nowLocked());
    }

    // The exchange's local time of an instant, as minutes since the epoch of that local time
    // (Hong Kong and the mainland UTC+8; New York UTC-5, UTC-4 from the second Sunday of March
    // 2:00 to the first Sunday of November 2:00).
    static std::int64_t localMs(Market market, std::int64_t epochMs)
    {
        if (market != Market::US) return epochMs + 8 * 3600000LL;
        const std::int64_t standard = epochMs - 5 * 3600000LL;
        const int year = civil(standard).tm_year + 1900;
        const std::int64_t dstStart = nthSunday(year, 3, 2) + 2 * 3600000LL;   // local standard time
        const std::int64_t dstEnd = nthSunday(year, 11, 1) + 1 * 3600000LL;    // 2:00 daylight = 1:00 standard
        return (standard >= dstStart && standard < dstEnd) ? standard + 3600000LL : standard;
    }

    // The phase a market is in at an instant, by its trading hours (weekends closed):
    // mainland pre-open 9:15, continuous 9:30-11:30 and 13:00-15:00; Hong Kong pre-open 9:00,
    // continuous 9:30-12:00 and 13:00-16:10 (the closing auction counted in); US pre-market
    // 4:00, regular 9:30-16:00, after hours to 20:00.
    static Phase phaseAt(Market market, std::int64_t epochMs)
    {
        const std::int64_t local = localMs(market, epochMs);
        const std::tm t = civil(local);
        if (t.tm_wday == 0 || t.tm_wday == 6) return Phase::Closed;
        const int m = t.tm_hour * 60 + t.tm_min;
        auto in = [m](int fromH, int fromM, int toH, int toM) { return m >= fromH * 60 + fromM && m < toH * 60 + toM; };
        switch (market) {
        case Market::Mainland:
            if (in(9, 15, 9, 30)) return Phase::PreOpen;
            if (in(9, 30, 11, 30) || in(13, 0, 15, 0)) return Phase::Continuous;
            if (in(11, 30, 13, 0)) return Phase::Lunch;
            return Phase::Closed;
        case Market::HongKong:
            if (in(9, 0, 9, 30)) return Phase::PreOpen;
            if (in(9, 30, 12, 0) || in(13, 0, 16, 10)) return Phase::Continuous;
            if (in(12, 0, 13, 0)) return Phase::Lunch;
            return Phase::Closed;
        case Market::US:
            if (in(4, 0, 9, 30)) return Phase::PreMarket;
            if (in(9, 30, 16, 0)) return Phase::Continuous;
            if (in(16, 0, 20, 0)) return Phase::AfterHours;
            return Phase::Closed;
        }
        return Phase::Closed;
    }

    // The market's local date now, as yyyymmdd.
    int localDate(Market market) const
    {
        const std::tm t = civil(localMs(market, nowMs()));
        return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
    }

    // "mainland", "hk", "us" and "closed", "preopen", "continuous", "lunch", "pre", "after"
    // (the program's words); false for an unknown word.
    static bool marketByName(const std::string& word, Market& out)
    {
        static const std::map<std::string, Market> names = {
            {"mainland", Market::Mainland}, {"cn", Market::Mainland}, {"hk", Market::HongKong}, {"us", Market::US}};
        const auto f = names.find(word);
        if (f == names.end()) return false;
        out = f->second;
        return true;
    }
    static bool phaseByName(const std::string& word, Phase& out)
    {
        static const std::map<std::string, Phase> names = {
            {"closed", Phase::Closed},       {"preopen", Phase::PreOpen}, {"continuous", Phase::Continuous},
            {"lunch", Phase::Lunch},         {"pre", Phase::PreMarket},   {"after", Phase::AfterHours}};
        const auto f = names.find(word);
        if (f == names.end()) return false;
        out = f->second;
        return true;
    }

    // A civil date and time of a millisecond count (UTC fields; local times are passed in
    // already shifted).
    static std::tm civil(std::int64_t ms)
    {
        const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
        std::tm t{};
        gmtime_r(&seconds, &t);
        return t;
    }

private:
    std::int64_t nowLocked() const
    {
        if (!m_fixed) return QV::Base::Common::WallClock::nowMs();
        if (!m_running) return m_base;
        return m_base + std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - m_steadyBase)
                            .count();
    }

    // Midnight (as ms of the shifted local time) of the n-th Sunday of a month.
    static std::int64_t nthSunday(int year, int month, int n)
    {
        std::tm first{};
        first.tm_year = year - 1900;
        first.tm_mon = month - 1;
        first.tm_mday = 1;
        const std::int64_t day1 = static_cast<std::int64_t>(timegm(&first)) * 1000;
        const int wday = civil(day1).tm_wday;
        const int offset = (7 - wday) % 7 + (n - 1) * 7;
        return day1 + offset * 86400000LL;
    }

    mutable std::mutex m_mutex;
    bool m_fixed = false;
    bool m_running = true;
    std::int64_t m_base = 0;
    std::chrono::steady_clock::time_point m_steadyBase;
    std::map<Market, Phase> m_forced;
};

} // namespace QV::Testing
