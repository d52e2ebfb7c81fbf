#pragma once

#include <chrono>

namespace kelmos {

// The intervals of a quote interface's link. The defaults are the service's; a caller that
// needs others (tests shorten them) passes them to QuoteGate::createApi.
struct QuoteGateTimings {
    // Wait between a loss (or a failed attempt) and the next connect.
    std::chrono::milliseconds reconnectDelay{5000};
    // A heartbeat leaves once nothing was written for this long, so the service does not take
    // a quiet but live link for dead.
    std::chrono::milliseconds heartbeatInterval{10000};
    // Nothing received from the service (no package, no heartbeat) for longer than this ends
    // the link, which is then reconnected like any lost one. The silence is checked twelve
    // times per time-out, so a silent link ends within 1/12 of the time-out after it: 60 to
    // 65 seconds after the service's last package with the defaults. 0: no receive time-out.
    std::chrono::milliseconds receiveTimeout{60000};
};

} // namespace kelmos
