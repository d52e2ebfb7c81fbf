#pragma once

#include <QV/Base/Rpc/NetConnectionSettings.h>
#include <QV/Base/Rpc/NetPackageHeader.h>
#include <QV/Testing/RefusingPort.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
namespace test {

// Settings without heartbeats or a receive time-out, for links a test drives by hand.
inline NetConnectionSettings quiet()
{
    NetConnectionSettings s;
    s.heartbeatInterval = std::chrono::milliseconds(0);
    s.timeoutInterval = std::chrono::milliseconds(0);
    return s;
}

inline std::string url(int port)
{
    return "tcp://127.0.0.1:" + std::to_string(port);
}

// An I/O context run by a few threads for the length of a test.
class IoThreads {
public:
    explicit IoThreads(int threads = 2)
        : m_work(boost::asio::make_work_guard(m_io))
    {
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { m_io.run(); });
    }
    ~IoThreads()
    {
        m_work.reset();
        m_io.stop();
        for (auto& t : m_threads) t.join();
    }
    boost::asio::io_context& io() { return m_io; }

private:
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::vector<std::thread> m_threads;
};

// Polls until the condition holds or the time is up.
// Generous: it only bounds a failing wait, and a loaded machine can be slow.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
}

inline std::vector<unsigned char> package(std::uint8_t type, std::uint32_t id, const std::string& body,
                                          std::uint8_t flags = 0)
{
    std::vector<unsigned char> out(NetPackageHeader::kSize + body.size());
    NetPackageHeader h(type, id);
    h.length = static_cast<std::uint32_t>(out.size());
    h.flags = flags;
    h.encode(out.data(), 0);
    std::memcpy(out.data() + NetPackageHeader::kSize, body.data(), body.size());
    return out;
}

inline std::vector<unsigned char> concat(std::initializer_list<std::vector<unsigned char>> parts)
{
    std::vector<unsigned char> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A byte-level peer on loopback, driven synchronously by the test thread.
class ScriptedPeer {
public:
    ScriptedPeer()
        : m_acceptor(m_io, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0))
        , m_socket(m_io)
    {
    }
    int port() const { return m_acceptor.local_endpoint().port(); }
    void accept() { m_acceptor.accept(m_socket); }
    // Drops the current client and waits for the next one.
    void reaccept()
    {
        close();
        m_socket = boost::asio::ip::tcp::socket(m_io);
        accept();
    }
    void send(const std::vector<unsigned char>& bytes) { boost::asio::write(m_socket, boost::asio::buffer(bytes)); }
    // Reads one whole framework package (header + body); false on a read error or when it
    // does not come within the limit (a missing package fails the test rather than hanging it).
    bool readPackage(NetPackageHeader& header, std::vector<unsigned char>& body,
                     std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        unsigned char head[NetPackageHeader::kSize];
        if (!readExactly(head, sizeof head, end)) return false;
        header.decode(head, 0);
        if (header.length < NetPackageHeader::kSize) return false;
        body.resize(header.length - NetPackageHeader::kSize);
        return body.empty() || readExactly(body.data(), body.size(), end);
    }
    // Reads up to n bytes, giving up after the time.
    std::vector<unsigned char> readSome(std::size_t n)
    {
        std::vector<unsigned char> out(n);
        boost::system::error_code ec;
        const std::size_t got = m_socket.read_some(boost::asio::buffer(out), ec);
        out.resize(ec ? 0 : got);
        return out;
    }
    void close()
    {
        boost::system::error_code ec;
        m_socket.close(ec);
    }
    // Closes with a reset rather than an orderly shutdown.
    void reset()
    {
        boost::system::error_code ec;
        m_socket.set_option(boost::asio::socket_base::linger(true, 0), ec);
        m_socket.close(ec);
    }
    boost::asio::ip::tcp::socket& socket() { return m_socket; }

private:
    bool readExactly(unsigned char* out, std::size_t n, std::chrono::steady_clock::time_point end)
    {
        std::size_t got = 0;
        while (got < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{m_socket.native_handle(), POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            boost::system::error_code ec;
            got += m_socket.read_some(boost::asio::buffer(out + got, n - got), ec);
            if (ec) return false;
        }
        return true;
    }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ip::tcp::socket m_socket;
};

// A port that refuses every connection: bound without listening, and held until the test
// program ends, so no other test's listener can take it meanwhile.
inline int refusedPort()
{
    static std::mutex mutex;
    static std::vector<std::unique_ptr<QV::Testing::RefusingPort>> held;
    std::lock_guard<std::mutex> lock(mutex);
    held.push_back(std::make_unique<QV::Testing::RefusingPort>());
    return held.back()->port();
}

} // namespace test
} // namespace Rpc
} // namespace Base
} // namespace QV
