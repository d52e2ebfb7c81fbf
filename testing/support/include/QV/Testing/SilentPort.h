#pragma once

// A loopback port whose server holds its answers, as a server process that was stopped: the
// system takes each connection into the listener's queue, and nothing ever reads a request
// or answers it. A client's TCP connect succeeds; its TLS handshake, request or download then
// waits for its own limits.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace QV {
namespace Testing {

class SilentPort {
public:
    SilentPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(m_fd, 64) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~SilentPort()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // 0 when no port could be opened.
    std::uint16_t port() const { return m_port; }

    // True once a client's connection waits in the queue (it is never taken out), false when
    // none came within the limit.
    bool waitForCaller(std::chrono::milliseconds limit) const
    {
        pollfd p{m_fd, POLLIN, 0};
        return m_fd >= 0 && ::poll(&p, 1, static_cast<int>(limit.count())) == 1 && (p.revents & POLLIN);
    }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace Testing
} // namespace QV
