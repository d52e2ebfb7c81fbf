#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace QV {
namespace Base {
namespace Common {

// The wall clock of a whole run. Normally the system clock; when the environment names a
// moment in QV_CLOCK (as the local backend's --clock takes it: "2026-12-18T09:31:00+08:00",
// no zone: UTC, or milliseconds since the epoch), the program's clock reads that moment at
// its start and runs on from there by the steady clock. The test command's suites (the local
// backend and its peers, the terminal's clock readings) all go through it, so they can be run
// at a chosen hour of a chosen day; preloading a fake clock does not work under the sanitizers.
namespace WallClock {

// "2026-12-18T09:31:00+08:00", "2026-12-18T01:31Z", "2026-12-18 09:31:00.250+0800" (no zone:
// UTC) or milliseconds since the epoch; false for anything else, out untouched.
inline bool parseMoment(const std::string& text, std::int64_t& out)
{
    if (!text.empty() && text.size() <= 15 && text.find_first_not_of("0123456789") == std::string::npos) {
        const long long ms = std::strtoll(text.c_str(), nullptr, 10);
        if (ms > 253402300799999LL) return false;
        out = ms;
        return true;
    }
    auto digits = [&](size_t at, size_t n, int& v) {
        if (at + n > text.size()) return false;
        v = 0;
        for (size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milli = 0;
    if (!digits(0, 4, year) || text.size() < 16 || text[4] != '-' || !digits(5, 2, month) || text[7] != '-' ||
        !digits(8, 2, day) || (text[10] != 'T' && text[10] != ' ') || !digits(11, 2, hour) || text[13] != ':' ||
        !digits(14, 2, minute))
        return false;
    size_t at = 16;
    if (at < text.size() && text[at] == ':') {
        if (!digits(at + 1, 2, second)) return false;
        at += 3;
        if (at < text.size() && text[at] == '.') {
            size_t n = 0;
            int scale = 100;
            for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++n) {
                milli += (text[at] - '0') * scale;
                scale /= 10;
            }
            if (n == 0) return false;
        }
    }
    int offsetMinutes = 0;
    if (at < text.size()) {
        if (text[at] == 'Z' && at + 1 == text.size()) {
        } else if (text[at] == '+' || text[at] == '-') {
            int oh = 0, om = 0;
            const bool colon = at + 3 < text.size() && text[at + 3] == ':';
            if (!digits(at + 1, 2, oh) || !digits(at + (colon ? 4 : 3), 2, om) || at + (colon ? 6 : 5) != text.size() ||
                oh > 23 || om > 59)
                return false;
            offsetMinutes = (text[at] == '-' ? -1 : 1) * (oh * 60 + om);
        } else {
            return false;
        }
    }
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > days[month - 1] || (month == 2 && day == 29 && !leap) ||
        hour > 23 || minute > 59 || second > 59)
        return false;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    const std::int64_t value = static_cast<std::int64_t>(timegm(&t)) * 1000 + milli - offsetMinutes * 60000LL;
    if (value < 0) return false;
    out = value;
    return true;
}

inline std::int64_t systemMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace detail {

// What the system clock lacks of the run's moment, fixed when the program starts (every
// library of the program takes it then, so they all agree). A setting that names no moment
// stops the program: a run meant for 00:30 must not pass quietly at whatever hour it is.
inline std::int64_t offsetFromEnvironment()
{
    const char* text = std::getenv("QV_CLOCK");
    if (text == nullptr || *text == '\0') return 0;
    std::int64_t moment = 0;
    if (!parseMoment(text, moment)) {
        std::fprintf(stderr, "QV_CLOCK=\"%s\" names no moment (2026-12-18T09:31:00+08:00 or milliseconds since the epoch)\n",
                     text);
        std::abort();
    }
    return moment - systemMs();
}

inline const std::int64_t g_offsetMs = offsetFromEnvironment();

} // namespace detail

// Milliseconds since the epoch (UTC) by the run's clock.
inline std::int64_t nowMs()
{
    return systemMs() + detail::g_offsetMs;
}

// Whether QV_CLOCK moved this run's clock.
inline bool moved()
{
    return detail::g_offsetMs != 0;
}

} // namespace WallClock

} // namespace Common
} // namespace Base
} // namespace QV
