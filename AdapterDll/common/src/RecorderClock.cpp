#include <QV/AdapterDll/Common/RecorderClock.h>

#include <QV/Base/Common/UTC.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace QV {
namespace AdapterDll {

std::string RecorderClock::hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return "unknown";
    return name;
}

std::string RecorderClock::beijingDay(int64_t utcMicroseconds)
{
    return Base::Common::UTC(utcMicroseconds).toBeiJing1().substr(0, 8);
}

std::string RecorderClock::beijingText(int64_t utcMicroseconds)
{
    return Base::Common::UTC(utcMicroseconds).toBeiJing();
}

int64_t RecorderClock::nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void RecorderClock::localDateTime(int64_t utcMicroseconds, int32_t& date, int32_t& time)
{
    if (utcMicroseconds == 0) utcMicroseconds = nowMicroseconds();
    const std::time_t seconds = static_cast<std::time_t>(utcMicroseconds / 1000000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    time = tm.tm_hour * 10000000 + tm.tm_min * 100000 + tm.tm_sec * 1000 +
           static_cast<int32_t>((utcMicroseconds % 1000000) / 1000);
}

void RecorderClock::appendClock(std::string& out, int32_t t)
{
    if (t < 0) t = 0;
    // "%02d:%02d:%02d.%03d000" written by hand: one line of every recorded record carries it.
    auto padded = [&out](int v, std::size_t width) {
        char text[16];
        const auto r = std::to_chars(text, text + sizeof text, v);
        const std::size_t n = static_cast<std::size_t>(r.ptr - text);
        if (n < width) out.append(width - n, '0');
        out.append(text, n);
    };
    padded(t / 10000000, 2);
    out += ':';
    padded((t % 10000000) / 100000, 2);
    out += ':';
    padded((t % 100000) / 1000, 2);
    out += '.';
    padded(t % 1000, 3);
    out += "000";
}

} // namespace AdapterDll
} // namespace QV
