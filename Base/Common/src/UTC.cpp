#include <QV/Base/Common/UTC.h>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace QV {
namespace Base {
namespace Common {

namespace {

// Counts per second of the performance counter; written at start-up, read afterwards.
std::atomic<int64_t> g_counterFrequency{0};

int64_t readCounter()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct Fields {
    int64_t year;
    int month, day, hour, minute, second;
    int64_t micros;
};

// Proleptic Gregorian calendar from days since 1970-01-01, in UTC; valid over the whole
// range of the 64-bit microsecond count, where gmtime would fail for far dates.
Fields fieldsOf(int64_t microseconds, int64_t shiftSeconds)
{
    Fields f{};
    int64_t secs = floorDiv(microseconds, 1000000) + shiftSeconds;
    f.micros = microseconds % 1000000;
    if (f.micros < 0) f.micros += 1000000;
    int64_t days = floorDiv(secs, 86400);
    int64_t sod = secs - days * 86400;
    f.hour = static_cast<int>(sod / 3600);
    f.minute = static_cast<int>(sod % 3600 / 60);
    f.second = static_cast<int>(sod % 60);

    days += 719468; // shift the epoch to 0000-03-01
    const int64_t era = floorDiv(days, 146097);
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    f.year = yoe + era * 400 + (f.month <= 2 ? 1 : 0);
    return f;
}

std::string cut(const char* buffer, int written, size_t length)
{
    if (written < 0) return std::string();
    return std::string(buffer, std::min(static_cast<size_t>(written), length));
}

std::string formatLong(int64_t microseconds, int64_t shiftSeconds)
{
    const Fields f = fieldsOf(microseconds, shiftSeconds);
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02d %02d:%02d:%02d.%06lld",
                          static_cast<long long>(f.year), f.month, f.day, f.hour, f.minute, f.second,
                          static_cast<long long>(f.micros));
    return cut(buffer, std::min(n, static_cast<int>(sizeof buffer) - 1), 26);
}

const int64_t kBeijingSeconds = UTC::BEIJING_SHIFT / 1000000;

// Boost's readers convert these fields to unsigned short and overflow (undefined behaviour)
// on long runs of characters; no valid field is longer than 4, so such text is rejected
// before it reaches them. `checked` marks the field positions converted that way.
bool fieldsFit(const std::string& text, const char* separators, const bool (&checked)[3], bool skipNames)
{
    size_t field = 0;
    std::string::size_type pos = 0;
    while (pos < text.size() && field < 3) {
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string::npos) break;
        std::string::size_type end = text.find_first_of(separators, pos);
        if (end == std::string::npos) end = text.size();
        const bool name = skipNames && field == 1 && !(text[pos] >= '0' && text[pos] <= '9');
        if (checked[field] && !name && end - pos > 4) return false;
        ++field;
        pos = end;
    }
    return true;
}

} // namespace

UTC::UTC()
    : m_time(0)
{
    now();
}

UTC::UTC(int64_t microseconds)
    : m_time(microseconds)
{
}

UTC::UTC(const std::string& text)
    : m_time(0)
{
    int64_t value = 0;
    if (parseText(text, value) == PARSE_BEFORE_EPOCH) {
        throw std::out_of_range("UTC: time before 1970-01-01 00:00:00");
    }
    m_time = value;
}

UTC& UTC::now()
{
    // The real-time clock is UTC already; no local-time round trip (which breaks on
    // daylight-saving days).
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    m_time = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    return *this;
}

std::string UTC::toString() const
{
    return formatLong(m_time, 0);
}

std::string UTC::toBeiJing() const
{
    return formatLong(m_time, kBeijingSeconds);
}

std::string UTC::toBeiJing1() const
{
    const Fields f = fieldsOf(m_time, kBeijingSeconds);
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%04lld%02d%02d%02d%02d%02d", static_cast<long long>(f.year),
                          f.month, f.day, f.hour, f.minute, f.second);
    return cut(buffer, std::min(n, static_cast<int>(sizeof buffer) - 1), 14);
}

int64_t UTC::toBeiJing2() const
{
    const Fields f = fieldsOf(m_time, kBeijingSeconds);
    return (f.year * 100 + f.month) * 100000000000LL + f.day * 1000000000LL + f.hour * 10000000LL +
           f.minute * 100000LL + f.second * 1000LL + f.micros / 1000;
}

std::string UTC::toBeiJing3() const
{
    const Fields f = fieldsOf(m_time, kBeijingSeconds);
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%04lld%02d%02d %02d%02d%02d.%06lld",
                          static_cast<long long>(f.year), f.month, f.day, f.hour, f.minute, f.second,
                          static_cast<long long>(f.micros));
    return cut(buffer, std::min(n, static_cast<int>(sizeof buffer) - 1), 22);
}

int UTC::init()
{
    // CLOCK_MONOTONIC counts nanoseconds.
    g_counterFrequency.store(1000000000LL);
    return 0;
}

double UTC::getNanoSecs()
{
    int64_t frequency = g_counterFrequency.load();
    if (frequency <= 0) {
        init();
        frequency = g_counterFrequency.load();
    }
    return static_cast<double>(readCounter()) / static_cast<double>(frequency);
}

UTC::ParseResult UTC::parseText(const std::string& text, int64_t& microseconds)
{
    microseconds = 0;
    const std::string::size_type blank = text.find(' ');
    if (blank == std::string::npos) return PARSE_INVALID;
    const std::string timePart = text.substr(blank + 1);
    // The time-of-day reader would take an empty text as midnight; a date alone is no time.
    if (timePart.empty()) return PARSE_INVALID;
    static const bool kDateFields[3] = {true, true, true};
    static const bool kTimeFields[3] = {false, true, true}; // hours are read as int
    if (!fieldsFit(text.substr(0, blank), ",-. /", kDateFields, true) || !fieldsFit(timePart, "-:,.", kTimeFields, false)) {
        return PARSE_INVALID;
    }
    try {
        const boost::gregorian::date day = boost::gregorian::from_simple_string(text.substr(0, blank));
        const boost::posix_time::time_duration tod = boost::posix_time::duration_from_string(timePart);
        if (day.is_special() || tod.is_special()) return PARSE_INVALID;
        const boost::posix_time::ptime t(day, tod);
        const boost::posix_time::ptime epoch(boost::gregorian::date(1970, 1, 1));
        if (t.is_special()) return PARSE_INVALID;
        const int64_t value = (t - epoch).total_microseconds();
        if (value < 0) return PARSE_BEFORE_EPOCH;
        microseconds = value;
        return PARSE_OK;
    } catch (...) {
        return PARSE_INVALID;
    }
}

} // namespace Common
} // namespace Base
} // namespace QV
