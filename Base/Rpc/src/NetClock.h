#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

// Wall-clock seconds only go into texts and heartbeat ids; intervals run on a NetTimeSource.
class NetClock {
public:
    // Seconds since 1970 UTC, low 32 bits as the wire and the log lines carry them.
    static std::int32_t wallSeconds();
    // "YYYYMMDDhhmmss" of the instant plus 8 hours.
    static std::string beiJingText(std::int64_t seconds);
};

} // namespace Rpc
} // namespace Base
} // namespace QV
