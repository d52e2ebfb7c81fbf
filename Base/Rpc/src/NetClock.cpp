#include "NetClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace QV {
namespace Base {
namespace Rpc {

std::int64_t NetClock::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int32_t NetClock::wallSeconds()
{
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(s));
}

std::int32_t NetClock::wallSecondsAt(std::int64_t steadyStampMs)
{
    if (steadyStampMs == 0) return 0;
    const std::int64_t ageMs = steadyMs() - steadyStampMs;
    return static_cast<std::int32_t>(wallSeconds() - static_cast<std::int32_t>(ageMs / 1000));
}

std::string NetClock::beiJingText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds + 8 * 3600);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

} // namespace Rpc
} // namespace Base
} // namespace QV
