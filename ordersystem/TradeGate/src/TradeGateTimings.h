#pragma once

#include <chrono>

namespace QV {

// The protocol's intervals. Tests shorten them; the library itself never changes them.
struct TradeGateTimings {
    // Given to every new connection by the communicator.
    std::chrono::milliseconds heartbeatInterval{10000};
    std::chrono::milliseconds timeoutInterval{300000};
    // Wait between a loss (or a failed attempt) and the next connect.
    std::chrono::milliseconds reconnectDelay{5000};
};

} // namespace QV
