#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// Intervals run on the steady clock; wall-clock seconds only go into texts and heartbeat ids.
class NetClock {
public:
    static std::int64_t steadyMs();
    // Seconds since 1970 UTC, low 32 bits as the wire and the log lines carry them.
    static std::int32_t wallSeconds();
    // The wall-clock second at which a steady stamp was taken.
    static std::int32_t wallSecondsAt(std::int64_t steadyStampMs);
    // "YYYYMMDDhhmmss" of the instant plus 8 hours.
    static std::string beiJingText(std::int64_t seconds);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
