#pragma once

#include <QV/Base/Common/Export.h>

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Common {

// A point in time: microseconds since 1970-01-01 00:00:00 UTC. Every printed form except
// toString is Beijing time (UTC+8, no daylight saving). A plain value; one thread at a time.
class QV_COMMON_API UTC {
public:
    // Outcome of parseText.
    enum ParseResult {
        PARSE_OK = 0,
        PARSE_INVALID = -1,      // not a readable date and time
        PARSE_BEFORE_EPOCH = -2, // readable, but earlier than 1970-01-01 00:00:00 UTC
    };

    // The current time.
    UTC();
    explicit UTC(int64_t microseconds);
    // "2024-01-31 01:30:15.5" and what Boost.Date_Time's date and time-of-day readers accept,
    // taken as UTC. Unreadable text gives 0; a time before 1970 throws std::out_of_range.
    // parseText is the form that never throws.
    explicit UTC(const std::string& text);

    // Reads the real-time clock.
    UTC& now();

    int64_t microseconds() const { return m_time; }
    void setMicroseconds(int64_t microseconds) { m_time = microseconds; }

    // "yyyy-mm-dd hh:mm:ss.uuuuuu" in UTC.
    std::string toString() const;
    // "yyyy-mm-dd hh:mm:ss.uuuuuu" in Beijing time.
    std::string toBeiJing() const;
    // "yyyymmddhhmmss" in Beijing time.
    std::string toBeiJing1() const;
    // yyyymmddhhmmssmmm in Beijing time, milliseconds cut (not rounded).
    int64_t toBeiJing2() const;
    // "yyyymmdd hhmmss.uuuuuu" in Beijing time.
    std::string toBeiJing3() const;

    // Reads the performance-counter frequency into the process-wide value; always 0.
    static int init();
    // Performance counter over its frequency: seconds since an arbitrary start, steady, for
    // measuring intervals only. Reads the frequency itself if nothing has yet.
    static double getNanoSecs();

    // Never throws: PARSE_OK and the value in `microseconds`, or an error and 0.
    static ParseResult parseText(const std::string& text, int64_t& microseconds);

    static constexpr int64_t BEIJING_SHIFT = 28800000000LL;

    friend bool operator==(const UTC& a, const UTC& b) { return a.m_time == b.m_time; }
    friend bool operator!=(const UTC& a, const UTC& b) { return a.m_time != b.m_time; }
    friend bool operator<(const UTC& a, const UTC& b) { return a.m_time < b.m_time; }
    friend bool operator>(const UTC& a, const UTC& b) { return a.m_time > b.m_time; }
    friend bool operator<=(const UTC& a, const UTC& b) { return a.m_time <= b.m_time; }
    friend bool operator>=(const UTC& a, const UTC& b) { return a.m_time >= b.m_time; }

private:
    int64_t m_time;
};

} // namespace Common
} // namespace Base
} // namespace QV
