#pragma once

#include "Records.h"

#include <QV/Base/Common/Compressor.h>

#include <ordersystem/Comm/Protocol.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace QV {
namespace Testing {

// A blocking framed client for driving the fake byte by byte: no reconnects, no threads.
class RawOmsClient {
public:
    struct Frame {
        uint8_t type = 0;
        uint8_t flags = 0;
        // Decompressed; shared, so a copied frame's package still points into live bytes.
        std::shared_ptr<std::vector<unsigned char>> body = std::make_shared<std::vector<unsigned char>>();
        std::shared_ptr<proto::Package> pkg;
    };

    explicit RawOmsClient(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawOmsClient() { ::close(m_fd); }
    RawOmsClient(const RawOmsClient&) = delete;
    RawOmsClient& operator=(const RawOmsClient&) = delete;

    bool connected() const { return m_connected; }

    void send(const Encoder& enc, uint8_t type = 0)
    {
        std::vector<unsigned char> out(10 + enc.size());
        putBe32(out.data(), static_cast<uint32_t>(out.size()));
        out[8] = type;
        std::memcpy(out.data() + 10, enc.data(), enc.size());
        writeAll(out);
    }

    void writeAll(const std::vector<unsigned char>& bytes)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }

    // The next framed package; empty on time-out, close or a length below the frame header.
    std::optional<Frame> next(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        unsigned char head[10];
        if (!readExactly(head, 10, timeout)) return std::nullopt;
        const uint32_t len = getBe32(head);
        if (len < 10) return std::nullopt;
        Frame f;
        f.type = head[8];
        f.flags = head[9];
        std::vector<unsigned char> raw(len - 10);
        if (!raw.empty() && !readExactly(raw.data(), raw.size(), timeout)) return std::nullopt;
        const int c = (f.flags >> 2) & 7;
        if (c && !raw.empty()) {
            if (m_compressor.decompress(static_cast<Base::Common::COMPRESS_TYPE>(c), raw.data(),
                    static_cast<int>(raw.size()), *f.body) < 1) {
                return std::nullopt;
            }
        } else {
            *f.body = std::move(raw);
        }
        if (f.type == 0 && !f.body->empty()) {
            try {
                f.pkg = proto::decodePackage(f.body->data(), static_cast<uint32_t>(f.body->size()));
            } catch (const std::exception&) {
            }
        }
        return f;
    }

    // The header bytes of the next frame as they arrive, unchecked.
    bool readHead(unsigned char (&head)[10], std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        return readExactly(head, 10, timeout);
    }

    // True when the peer closed the connection within the time-out.
    bool closedByPeer(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
    {
        unsigned char b;
        pollfd p{m_fd, POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::recv(m_fd, &b, 1, 0);
                if (n <= 0) return true;
            }
        }
        return false;
    }

private:
    bool readExactly(unsigned char* out, size_t len, std::chrono::milliseconds timeout)
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        size_t at = 0;
        while (at < len) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::recv(m_fd, out + at, len - at, 0);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    Base::Common::Compressor m_compressor;
};

} // namespace Testing
} // namespace QV
