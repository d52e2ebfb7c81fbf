#include "NetClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace QV {
namespace Base {
namespace Rpc {

std::int32_t NetClock::wallSeconds()
{
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                       .count();
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(s));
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
