#pragma once

#include <chrono>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {
class NetTimeSource;
}
} // namespace Base

// The protocol's intervals and the dispatch thread's watch. Tests shorten them; the library
// itself never changes them.
struct TradeGateTimings {
    // Given to every new connection by the communicator.
    std::chrono::milliseconds heartbeatInterval{10000};
    std::chrono::milliseconds timeoutInterval{300000};
    // Wait between a loss (or a failed attempt) and the next connect.
    std::chrono::milliseconds reconnectDelay{5000};
    // How long at most the dispatch thread watches for more events after a batch before it
    // sleeps, while events usually follow within it: a report that comes meanwhile costs no
    // wake-up. Zero: it sleeps at once. It covers a round trip to a server nearby, so that the
    // report of an order sent from a callback finds the thread awake.
    std::chrono::microseconds dispatchSpin{100};
    // The same for the network thread after its handlers (a request just written, a package
    // just read): the server's answer that comes meanwhile is read without a wake-up.
    std::chrono::microseconds networkSpin{100};
    // The clock of the heartbeat and time-out checks; empty: the steady clock.
    std::shared_ptr<Base::Rpc::NetTimeSource> timeSource;
};

} // namespace QV
