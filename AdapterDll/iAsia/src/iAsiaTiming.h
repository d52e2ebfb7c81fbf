#pragma once

#include <chrono>

namespace QV {
namespace Base {
namespace Adapter {

// The adapter's intervals; tests shorten them.
struct iAsiaTiming {
    std::chrono::milliseconds reconnectDelay{5000};
    std::chrono::milliseconds heartbeat{3000};
    // The broker wants a pause between connecting and signing on.
    std::chrono::milliseconds signOnDelay{1000};
    std::chrono::milliseconds pushSignOnDelay{5000};
    // The funds query's second line goes when the currency answer came, or after this pause.
    std::chrono::milliseconds fundsPause{1000};
    // A query the broker has not ended by then ends with a failure.
    std::chrono::milliseconds queryTimeout{30000};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
