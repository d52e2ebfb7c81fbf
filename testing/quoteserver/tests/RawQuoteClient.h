#pragma once

// A bare client of the loopback quote server for its own tests and benchmark: it
// authenticates, subscribes and counts what arrives by message type, reading on a thread of
// its own (or not at all, to stand for a client that has stalled).

#include <QV/Testing/QuoteServer.h>

#include "QuoteWireTickResClass.pb.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <mutex>
#include <set>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>

class RawQuoteClient {
public:
    explicit RawQuoteClient(int port) : m_socket(m_io)
    {
        boost::system::error_code ec;
        m_socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        m_connected = !ec;
        if (m_connected) ::fcntl(m_socket.native_handle(), F_SETFD, FD_CLOEXEC);
        quotewire::TPAuthInfo auth;
        auth.set_authkeycode("test-key");
        send(2, auth.SerializeAsString());
    }
    ~RawQuoteClient()
    {
        boost::system::error_code ignored;
        // The reader wakes on the shutdown; the socket closes once it is gone.
        m_socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        if (m_reader.joinable()) m_reader.join();
        m_socket.close(ignored);
    }
    RawQuoteClient(const RawQuoteClient&) = delete;
    RawQuoteClient& operator=(const RawQuoteClient&) = delete;

    bool connected() const { return m_connected; }

    // Single kinds ("4" snapshot, "5" time-share, "6" book, "7" deals, "8" K-line) of the
    // instruments, or with a list type the whole list.
    void subscribe(const std::vector<std::pair<std::string, std::string>>& instruments, const std::string& kind,
                   const std::string& listType = std::string())
    {
        quotewire::TPReqMarketMsg request;
        request.set_reqtype("0");
        if (!listType.empty()) request.set_cachedata(listType);
        for (const auto& i : instruments) {
            auto* stock = request.add_stocklst();
            stock->add_reqinfo(kind);
            stock->set_exchange(i.first);
            stock->set_code(i.second);
        }
        send(3, request.SerializeAsString());
    }

    // `keep`: every message of the types in it is kept too, in arrival order (set before reading).
    void startReading(const std::set<int>& keep = {})
    {
        m_keep = keep;
        m_reader = std::thread([this] { readLoop(); });
    }

    // The kept messages so far: type and content, in arrival order.
    std::vector<std::pair<int, std::string>> kept() const
    {
        std::lock_guard<std::mutex> lock(m_lastMutex);
        return m_kept;
    }

    std::int64_t received(int type) const { return m_counts[static_cast<std::size_t>(type) & 31].load(); }
    // The content of the last message of a type received.
    std::string lastContent(int type) const
    {
        std::lock_guard<std::mutex> lock(m_lastMutex);
        return m_last[static_cast<std::size_t>(type) & 31];
    }
    std::int64_t receivedAll() const
    {
        std::int64_t n = 0;
        for (const auto& c : m_counts) n += c.load();
        return n;
    }
    bool closedByServer() const { return m_closed.load(); }

private:
    void send(int type, const std::string& content)
    {
        const std::string frame = QV::Testing::QuoteServer::frame(type, content);
        boost::system::error_code ec;
        boost::asio::write(m_socket, boost::asio::buffer(frame), ec);
    }

    void readLoop()
    {
        std::string buffer;
        std::array<char, 65536> chunk;
        for (;;) {
            boost::system::error_code ec;
            const std::size_t n = m_socket.read_some(boost::asio::buffer(chunk), ec);
            if (ec) break;
            buffer.append(chunk.data(), n);
            std::size_t at = 0;
            for (;;) {
                std::uint32_t length = 0;
                std::size_t head = 0;
                bool whole = false;
                while (at + head < buffer.size() && head < 5) {
                    const auto b = static_cast<unsigned char>(buffer[at + head]);
                    length |= static_cast<std::uint32_t>(b & 0x7f) << (7 * head);
                    ++head;
                    if (!(b & 0x80)) {
                        whole = true;
                        break;
                    }
                }
                if (!whole || buffer.size() - at - head < length) break;
                quotewire::ResMsgStock envelope;
                if (envelope.ParseFromArray(buffer.data() + at + head, static_cast<int>(length))) {
                    const auto type = static_cast<std::size_t>(std::atoi(envelope.infotype().c_str())) & 31;
                    {
                        std::lock_guard<std::mutex> lock(m_lastMutex);
                        m_last[type] = envelope.content();
                        if (m_keep.count(static_cast<int>(type))) m_kept.emplace_back(static_cast<int>(type), envelope.content());
                    }
                    ++m_counts[type];
                }
                at += head + length;
            }
            buffer.erase(0, at);
        }
        m_closed = true;
    }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::socket m_socket;
    bool m_connected = false;
    std::thread m_reader;
    std::array<std::atomic<std::int64_t>, 32> m_counts{};
    mutable std::mutex m_lastMutex;
    std::array<std::string, 32> m_last;
    std::set<int> m_keep;
    std::vector<std::pair<int, std::string>> m_kept;
    std::atomic<bool> m_closed{false};
};
