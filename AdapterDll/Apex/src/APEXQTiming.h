#pragma once

#include <chrono>
#include <cstddef>

namespace QV {
namespace Base {
namespace Adapter {

// The intervals of the Apex adapter, injectable so tests need not wait for them.
struct APEXQTiming {
    // A pushed report whose order number this adapter has not recorded waits this long for it.
    std::chrono::milliseconds pendingExpiry{std::chrono::seconds(30)};
    // How often waiting reports are looked at for expiry.
    std::chrono::milliseconds sweepInterval{std::chrono::seconds(1)};
    // Reports that may wait at once; the oldest leaves early when a new one would pass it.
    std::size_t pendingCap = 10000;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
