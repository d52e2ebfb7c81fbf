#pragma once

#include <chrono>

namespace kelmos {

// The link's intervals. Tests shorten them; the library itself never changes them.
struct QuoteGateTimings {
    // Wait between a loss (or a failed attempt) and the next connect.
    std::chrono::milliseconds reconnectDelay{5000};
    // A heartbeat leaves after this long without a write, so a live but quiet link is not
    // taken for dead by either side.
    std::chrono::milliseconds heartbeatInterval{10000};
    // Silence from the service for more than two of these ends a half-open connection.
    std::chrono::milliseconds timeoutInterval{60000};
};

} // namespace kelmos
