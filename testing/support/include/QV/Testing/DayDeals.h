#pragma once

#include <QV/Testing/DayWalk.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace QV::Testing {

// The day's deals of each instrument as both market peers of the backend number them: the
// path's deals (DayWalk::deal) and, among them, the trades the quote server pushed, each
// numbered after every deal stamped before it. A push at a moment with W of the path's deals
// behind it and P pushes before it is deal W + P + 1; the web's list of today holds the path's
// deals stamped by its clock and every push, under the same numbers, so a deal window that
// loads the day and then takes pushes sees one run of numbers, none twice, times never back.
// The quote server keeps it and the web service reads it (the backend hands it over). Every
// method is safe from any thread.
class DayDeals {
public:
    using Deal = DayWalk::Deal;

    // Keeps every pushed trade in the file at `path` too, first taking those it holds (each
    // instrument's latest day), so a backend started again on the same file numbers its pushes
    // on after the ones a running terminal already holds and lists the earlier ones under
    // theirs. False when the file cannot be written.
    bool keepIn(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        {
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream s(line);
                int day = 0, minutes = 0, buy = 0;
                Pushed p;
                std::string key;
                if (!(s >> day >> minutes >> p.walkBefore >> p.msOfDay >> p.price >> p.shares >> buy)) continue;
                s >> std::ws;
                if (!std::getline(s, key) || key.empty()) continue; // a line cut by a kill
                p.buy = buy != 0;
                Day& d = m_days[key];
                if (d.day != day || d.minutes != minutes) {
                    d = Day();
                    d.day = day;
                    d.minutes = minutes;
                }
                if (!d.pushed.empty() && p.walkBefore < d.pushed.back().walkBefore) continue;
                d.walkSeen = std::max<std::int64_t>(d.walkSeen, p.walkBefore);
                d.pushed.push_back(p);
            }
        }
        // Written again with only what was taken: earlier days and cut lines go.
        m_file.close();
        m_file.open(path, std::ios::out | std::ios::trunc);
        for (const auto& [key, d] : m_days)
            for (const Pushed& p : d.pushed) write(key, d, p);
        m_file.flush();
        return m_file.good();
    }

    // The quote server's trade of the moment (`msOfDay` local time): its number, and its time,
    // which never stands before a deal numbered ahead of it.
    Deal add(const std::string& key, const DayWalk& walk, std::int64_t perDay, std::int64_t msOfDay,
             std::int64_t price, std::int64_t shares, bool buy)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Day& d = m_days[key];
        if (d.day != walk.day() || d.minutes != walk.minutes()) {
            d = Day();
            d.day = walk.day();
            d.minutes = walk.minutes();
        }
        d.walkSeen = std::max(d.walkSeen, walk.dealsBy(walk.msDoneAt(msOfDay), perDay));
        if (d.walkSeen > 0) msOfDay = std::max(msOfDay, walk.deal(d.walkSeen, perDay, 0).msOfDay);
        if (!d.pushed.empty()) msOfDay = std::max<std::int64_t>(msOfDay, d.pushed.back().msOfDay);
        Pushed p;
        p.walkBefore = static_cast<std::int32_t>(d.walkSeen);
        p.msOfDay = static_cast<std::int32_t>(msOfDay);
        p.price = static_cast<std::int32_t>(price);
        p.shares = static_cast<std::int32_t>(shares);
        p.buy = buy;
        d.pushed.push_back(p);
        if (m_file.is_open()) {
            write(key, d, p);
            m_file.flush(); // a killed backend keeps it
        }
        return dealOf(p, d.pushed.size() - 1);
    }

    // The day's deals by a moment of the web's (or the quote server's) clock, and those numbered
    // `first` to `last` of them (clipped to the day's; none when first > last). A deal of the
    // path counted once is never numbered after a push that comes later.
    std::int64_t deals(const std::string& key, const DayWalk& walk, std::int64_t perDay, std::uint32_t seedOfCode,
                       std::int64_t msOfDay, std::int64_t first, std::int64_t last, std::vector<Deal>* out)
    {
        const std::int64_t byClock = walk.dealsBy(walk.msDoneAt(msOfDay), perDay);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_days.find(key);
        Day* d = it != m_days.end() && it->second.day == walk.day() && it->second.minutes == walk.minutes()
                     ? &it->second
                     : nullptr;
        if (d) d->walkSeen = std::max(d->walkSeen, byClock);
        const std::int64_t pushes = d ? static_cast<std::int64_t>(d->pushed.size()) : 0;
        const std::int64_t count = (d ? d->walkSeen : byClock) + pushes;
        if (!out) return count;
        first = std::max<std::int64_t>(1, first);
        last = std::min(last, count);
        for (std::int64_t n = first; n <= last; ++n) {
            // The pushes numbered below n; the others below it are the path's.
            std::size_t below = 0;
            if (d) {
                auto lo = std::lower_bound(d->pushed.begin(), d->pushed.end(), n, [&](const Pushed& p, std::int64_t v) {
                    return orderOf(p, static_cast<std::size_t>(&p - d->pushed.data())) < v;
                });
                below = static_cast<std::size_t>(lo - d->pushed.begin());
                if (lo != d->pushed.end() && orderOf(*lo, below) == n) {
                    out->push_back(dealOf(*lo, below));
                    continue;
                }
            }
            out->push_back(walk.deal(n - static_cast<std::int64_t>(below), perDay, seedOfCode));
            out->back().order = n;
        }
        return count;
    }

private:
    // Packed: a busy day holds a push for every few hundred milliseconds of it.
    struct Pushed {
        std::int32_t walkBefore = 0;
        std::int32_t msOfDay = 0;
        std::int32_t price = 0;
        std::int32_t shares = 0;
        bool buy = true;
    };
    struct Day {
        int day = -1;
        int minutes = 0;
        std::int64_t walkSeen = 0; // the path's deals counted so far
        std::vector<Pushed> pushed;
    };
    void write(const std::string& key, const Day& d, const Pushed& p)
    {
        m_file << d.day << ' ' << d.minutes << ' ' << p.walkBefore << ' ' << p.msOfDay << ' ' << p.price << ' '
               << p.shares << ' ' << (p.buy ? 1 : 0) << ' ' << key << '\n';
    }
    static std::int64_t orderOf(const Pushed& p, std::size_t index)
    {
        return static_cast<std::int64_t>(p.walkBefore) + static_cast<std::int64_t>(index) + 1;
    }
    static Deal dealOf(const Pushed& p, std::size_t index)
    {
        Deal d;
        d.order = orderOf(p, index);
        d.msOfDay = p.msOfDay;
        d.price = p.price;
        d.shares = p.shares;
        d.buy = p.buy;
        return d;
    }

    std::mutex m_mutex;
    std::map<std::string, Day> m_days;
    std::ofstream m_file; // with keepIn
};

} // namespace QV::Testing
