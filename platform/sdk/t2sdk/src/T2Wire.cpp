#include "T2Wire.h"

#include "T2Pack.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace t2_standin {

bool sendFrame(int fd, const std::string& body)
{
    std::string out;
    out.reserve(body.size() + 4);
    putU32(out, static_cast<uint32_t>(body.size()));
    out += body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return true;
}

namespace {
bool readAll(int fd, char* to, std::size_t size, std::chrono::steady_clock::time_point deadline, bool limited,
             bool& timedOut)
{
    std::size_t got = 0;
    while (got < size) {
        int wait = -1;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                return false;
            }
            wait = static_cast<int>(left);
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) continue; // the deadline check above ends the wait
        const ssize_t n = ::recv(fd, to + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
    }
    return true;
}
} // namespace

bool recvFrame(int fd, std::string& body, int timeoutMs, bool& timedOut)
{
    timedOut = false;
    const bool limited = timeoutMs >= 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    unsigned char head[4];
    if (!readAll(fd, reinterpret_cast<char*>(head), 4, deadline, limited, timedOut)) return false;
    const uint32_t size = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    if (size > kMaxFrame) return false;
    // The body grows as its bytes come: a length that lies costs no more memory than the
    // bytes that really arrived. A frame that has begun and does not end within the limit
    // leaves the link out of step: that is a failure, not a time-out to wait again after.
    body.clear();
    std::size_t got = 0;
    while (got < size) {
        const std::size_t step = std::min<std::size_t>(size - got, 65536);
        body.resize(got + step);
        if (!readAll(fd, &body[got], step, deadline, limited, timedOut)) {
            timedOut = false;
            return false;
        }
        got += step;
    }
    return true;
}

bool FrameReader::next(int fd, std::string& body, int timeoutMs, bool& timedOut)
{
    const char* data = nullptr;
    std::size_t size = 0;
    if (!nextView(fd, data, size, timeoutMs, timedOut)) return false;
    body.assign(data, size);
    return true;
}

bool FrameReader::nextView(int fd, const char*& body, std::size_t& size, int timeoutMs, bool& timedOut)
{
    timedOut = false;
    const bool limited = timeoutMs >= 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limited ? timeoutMs : 0);
    if (m_broken) return false;
    // The frame handed out last time is done with: its bytes may go now.
    m_at += m_taken;
    m_taken = 0;
    if (m_at == m_end) {
        m_at = 0;
        m_end = 0;
    }
    for (;;) {
        const std::size_t held = m_end - m_at;
        if (held >= 4) {
            const auto* h = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_at);
            const uint32_t frame = uint32_t(h[0]) | uint32_t(h[1]) << 8 | uint32_t(h[2]) << 16 | uint32_t(h[3]) << 24;
            if (frame > kMaxFrame) return false;
            if (held - 4 >= frame) {
                body = m_buffer.data() + m_at + 4;
                size = frame;
                m_taken = 4 + std::size_t(frame);
                return true;
            }
        }
        if (m_at > 0 && m_at * 2 >= m_end) { // keep the bytes from moving ever further in
            std::memmove(&m_buffer[0], &m_buffer[m_at], m_end - m_at);
            m_end -= m_at;
            m_at = 0;
        }
        // A frame that has begun and does not end within the limit leaves the link out of
        // step: it is not waited for any longer, and the link reads as closed from then on.
        const bool begun = m_end > m_at;
        int wait = -1;
        if (limited) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                if (begun) {
                    m_broken = true;
                    return false;
                }
                timedOut = true;
                return false;
            }
            wait = static_cast<int>(left);
        }
        if (limited) { // without a limit the read itself waits: one call per burst, not two
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, wait);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) continue; // the deadline check above ends the wait
        }
        // Room for a read after the held bytes; the buffer only grows, so its bytes are
        // cleared once when it does, not on every read.
        if (m_buffer.size() < m_end + 65536) m_buffer.resize(m_end + 65536);
        const ssize_t n = ::recv(fd, &m_buffer[m_end], 65536, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        m_end += std::size_t(n);
    }
}

int connectTo(const std::string& hostPort, int timeoutMs)
{
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos) return -1;
    const std::string host = hostPort.substr(0, colon);
    const std::string port = hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ::freeaddrinfo(res);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int r = ::connect(fd, res->ai_addr, res->ai_addrlen);
    ::freeaddrinfo(res);
    if (r < 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        r = ::poll(&p, 1, timeoutMs);
        int err = 0;
        socklen_t len = sizeof err;
        if (r == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
        else r = -1;
    }
    if (r < 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, flags);
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace t2_standin
