#pragma once

// A loopback port whose server holds its answers, as a server process that was stopped: the
// system takes each connection into the listener's queue, and nothing ever reads a request
// or answers it. A client's TCP connect succeeds; its TLS handshake, request or download then
// waits for its own limits.

#include <QV/Testing/LoopbackPort.h>

#include <poll.h>

#include <chrono>

namespace QV {
namespace Testing {

class SilentPort : public LoopbackPort {
public:
    SilentPort() : LoopbackPort(true) {}

    // True once a client's connection waits in the queue (it is never taken out), false when
    // none came within the limit.
    bool waitForCaller(std::chrono::milliseconds limit) const
    {
        pollfd p{fd(), POLLIN, 0};
        return fd() >= 0 && ::poll(&p, 1, static_cast<int>(limit.count())) == 1 && (p.revents & POLLIN);
    }
};

} // namespace Testing
} // namespace QV
