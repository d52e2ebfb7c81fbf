#pragma once

// The feed benchmarks' two ends of one loopback TCP stream of framework packages, written
// with plain sockets: a server that writes bytes prepared before the clock starts (so the
// sender is never what is measured), and a plain reader that cuts the same stream into
// package bodies, the baseline a feed client is measured against. Header only; the
// framework's 10-byte package header is written here from its own description.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace QV {
namespace Testing {

// Appends one package: big-endian total length (header included), id 0, type 0, no
// compression, then the body.
inline void appendPackage(std::string& out, const void* body, std::size_t length)
{
    const std::uint32_t total = static_cast<std::uint32_t>(length + 10);
    const unsigned char head[10] = {static_cast<unsigned char>(total >> 24), static_cast<unsigned char>(total >> 16),
                                    static_cast<unsigned char>(total >> 8),  static_cast<unsigned char>(total),
                                    0, 0, 0, 0, 0, 0};
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out.append(static_cast<const char*>(body), length);
}

// Accepts one client at a time on 127.0.0.1 and an ephemeral port; what the client sends
// is read and dropped. One thread drives it.
class RawStreamServer {
public:
    RawStreamServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 4) != 0)
            return;
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
    }
    ~RawStreamServer()
    {
        closeClient();
        if (m_listen >= 0) ::close(m_listen);
    }
    RawStreamServer(const RawStreamServer&) = delete;
    RawStreamServer& operator=(const RawStreamServer&) = delete;

    int port() const { return m_port; }
    std::string address() const { return "tcp://127.0.0.1:" + std::to_string(m_port); }

    // Waits for the next client (at most `timeout`).
    bool accept(std::chrono::milliseconds timeout = std::chrono::seconds(30))
    {
        closeClient();
        timeval tv{static_cast<time_t>(timeout.count() / 1000), static_cast<suseconds_t>(timeout.count() % 1000 * 1000)};
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        m_client = ::accept(m_listen, nullptr, nullptr);
        if (m_client < 0) return false;
        const int one = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int fd = m_client;
        m_drain = std::thread([fd] {
            char sink[4096];
            while (::recv(fd, sink, sizeof sink, 0) > 0) {
            }
        });
        return true;
    }
    bool send(const std::string& bytes)
    {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(m_client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }
    void closeClient()
    {
        if (m_client >= 0) {
            ::shutdown(m_client, SHUT_RDWR);
            if (m_drain.joinable()) m_drain.join();
            ::close(m_client);
            m_client = -1;
        }
    }

private:
    int m_listen = -1;
    int m_port = 0;
    int m_client = -1;
    std::thread m_drain;
};

// Connects to the server and hands every package body to `onBody` on a thread of its own,
// straight from its receive buffer.
class PlainPackageReader {
public:
    using OnBody = std::function<void(const char* body, std::size_t length)>;

    PlainPackageReader(int port, OnBody onBody) : m_onBody(std::move(onBody))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        m_thread = std::thread([this] { run(); });
    }
    ~PlainPackageReader()
    {
        if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) ::close(m_fd);
    }
    PlainPackageReader(const PlainPackageReader&) = delete;
    PlainPackageReader& operator=(const PlainPackageReader&) = delete;

private:
    void run()
    {
        std::vector<char> buffer(1 << 20);
        std::size_t have = 0;
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer.data() + have, buffer.size() - have, 0);
            if (n <= 0) return;
            have += static_cast<std::size_t>(n);
            std::size_t at = 0;
            while (have - at >= 10) {
                const auto* p = reinterpret_cast<const unsigned char*>(buffer.data() + at);
                const std::size_t total = (std::size_t(p[0]) << 24) | (std::size_t(p[1]) << 16) | (std::size_t(p[2]) << 8) | p[3];
                if (total < 10 || total > buffer.size()) return;
                if (have - at < total) break;
                m_onBody(buffer.data() + at + 10, total - 10);
                at += total;
            }
            std::memmove(buffer.data(), buffer.data() + at, have - at);
            have -= at;
        }
    }

    OnBody m_onBody;
    int m_fd = -1;
    std::thread m_thread;
};

} // namespace Testing
} // namespace QV
