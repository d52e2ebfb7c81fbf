#include <SarvikBLL/communication/connection.h>

#include "FrameCutter.h"

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <mutex>
#include <vector>

namespace NetApi {
namespace NetClient {

namespace {
const char* const kLogger = "";
constexpr std::size_t kReadChunk = 102400;
} // namespace

const char connection::kHeartbeatFrame[10] = {0x08, 0x0A, 0x01, 0x31, 0x12, 0x03, 0x0A, 0x01, 0x31, 0};

struct connection::Impl {
    Impl(boost::asio::io_context& io, const LinkTimings& t)
        : io(io), socket(io), heartbeatTimer(io), pauseTimer(io), authTimer(io), timings(t)
    {
    }

    boost::asio::io_context& io;
    boost::asio::ip::tcp::socket socket;
    boost::asio::steady_timer heartbeatTimer;
    boost::asio::steady_timer pauseTimer;
    boost::asio::steady_timer authTimer;
    LinkTimings timings;
    FrameCutter cutter;
    // I/O thread only.
    bool open = false;
    bool ended = false;
    // Reading waits for the decoder to catch up.
    bool paused = false;
    // An authentication went out and no answer has come yet.
    bool authPending = false;
    boost::signals2::scoped_connection authSlot;
    std::chrono::steady_clock::time_point lastReceive;
    std::chrono::steady_clock::time_point lastHeartbeat;

    // Send queue: frames wait in `waiting`; `writing` is on the wire. Under sendMutex.
    std::mutex sendMutex;
    std::vector<char> waiting;
    std::vector<char> writing;
    bool writeInFlight = false;
    std::atomic<bool> connected{false};
};

connection::connection(boost::asio::io_context& io, const LinkTimings& timings)
    : m_pool(6), m_impl(new Impl(io, timings))
{
    // Any answer, accepted or refused, ends the wait; the decoder raises it on its thread.
    m_impl->authSlot = m_pool.handler().sigAuthResult.connect([this](int) {
        if (auto self = weak_from_this().lock()) self->onAuthAnswered();
    });
}

connection::~connection() = default;

bool connection::isConnected()
{
    return m_impl->connected.load();
}

void connection::start(const boost::asio::ip::tcp::endpoint& endpoint)
{
    auto self = shared_from_this();
    boost::asio::post(m_impl->io, [this, self, endpoint] {
        m_impl->socket.async_connect(endpoint, [this, self](const boost::system::error_code& ec) {
            if (m_impl->ended) return;
            if (ec) {
                m_impl->ended = true;
                sigDisconnected();
                return;
            }
            boost::system::error_code ignored;
            m_impl->socket.set_option(boost::asio::socket_base::receive_buffer_size(8388608), ignored);
            m_impl->socket.set_option(boost::asio::ip::tcp::no_delay(true), ignored);
            m_impl->open = true;
            m_impl->connected = true;
            m_impl->lastReceive = m_impl->lastHeartbeat = std::chrono::steady_clock::now();
            sigConnected();
            if (m_impl->ended) return;
            // Reading and the heartbeat start only after the slots (the authentication) ran.
            readNext();
            armHeartbeat();
        });
    });
}

int connection::send(const char* data, int len)
{
    if (!data || len <= 0 || !m_impl->connected.load()) return 0;
    std::lock_guard<std::mutex> lock(m_impl->sendMutex);
    if (m_impl->waiting.size() + static_cast<std::size_t>(len) > kMaxQueuedBytes) return 0;
    m_impl->waiting.insert(m_impl->waiting.end(), data, data + len);
    if (!m_impl->writeInFlight) {
        m_impl->writeInFlight = true;
        auto self = shared_from_this();
        boost::asio::post(m_impl->io, [this, self] { startWrite(); });
    }
    return 1;
}

void connection::startWrite()
{
    {
        std::lock_guard<std::mutex> lock(m_impl->sendMutex);
        if (!m_impl->open || m_impl->waiting.empty()) {
            m_impl->writeInFlight = false;
            return;
        }
        m_impl->writing.clear();
        m_impl->writing.swap(m_impl->waiting);
    }
    auto self = shared_from_this();
    boost::asio::async_write(m_impl->socket, boost::asio::buffer(m_impl->writing),
                             [this, self](const boost::system::error_code& ec, std::size_t) {
                                 if (ec) {
                                     if (ec != boost::asio::error::operation_aborted) {
                                         QV_LOG_INFO(kLogger, "connection::onSended");
                                         endLink(ec, true);
                                     }
                                     std::lock_guard<std::mutex> lock(m_impl->sendMutex);
                                     m_impl->writeInFlight = false;
                                     return;
                                 }
                                 startWrite();
                             });
}

void connection::readNext()
{
    Impl& d = *m_impl;
    if (!d.open) return;
    auto self = shared_from_this();
    if (m_pool.backlog() > d.timings.maxBacklogFrames || m_pool.backlogBytes() > d.timings.maxBacklogBytes) {
        d.paused = true;
        d.pauseTimer.expires_after(std::chrono::milliseconds(1));
        d.pauseTimer.async_wait([this, self](const boost::system::error_code& ec) {
            if (!ec) readNext();
        });
        return;
    }
    if (d.paused) {
        // Whatever the server sent meanwhile waits unread: the pause was not its silence.
        d.paused = false;
        d.lastReceive = std::chrono::steady_clock::now();
    }
    char* into = d.cutter.prepare(kReadChunk);
    d.socket.async_read_some(boost::asio::buffer(into, kReadChunk),
                             [this, self](const boost::system::error_code& ec, std::size_t n) { onRead(ec, n); });
}

void connection::onRead(const boost::system::error_code& ec, std::size_t n)
{
    Impl& d = *m_impl;
    if (!d.open) return;
    if (ec) {
        if (ec != boost::asio::error::operation_aborted) {
            QV_LOG_INFO(kLogger, "connection::onDataRecived");
            endLink(ec, true);
        }
        return;
    }
    d.cutter.commit(n);
    d.lastReceive = std::chrono::steady_clock::now();
    const char* data = nullptr;
    std::size_t size = 0;
    FrameCutter::Result r;
    bool framed = false;
    while ((r = d.cutter.next(data, size)) == FrameCutter::Result::Frame) {
        std::unique_ptr<char[]> frame(new char[size]);
        std::memcpy(frame.get(), data, size);
        m_pool.post(std::move(frame), static_cast<int>(size));
        framed = true;
    }
    if (r == FrameCutter::Result::Broken) {
        // The stream is out of step: no later byte can be trusted as a frame boundary.
        QV_LOG_ERROR(kLogger, "connection::frameLoop: malformed or oversized frame, closing");
        endLink(boost::asio::error::make_error_code(boost::asio::error::invalid_argument), true);
        return;
    }
    if (framed && d.timings.readGather.count() > 0) {
        auto self = shared_from_this();
        d.pauseTimer.expires_after(d.timings.readGather);
        d.pauseTimer.async_wait([this, self](const boost::system::error_code& ec) {
            if (!ec) readNext();
        });
        return;
    }
    readNext();
}

void connection::armHeartbeat()
{
    Impl& d = *m_impl;
    auto self = shared_from_this();
    d.heartbeatTimer.expires_after(d.timings.heartbeat);
    d.heartbeatTimer.async_wait([this, self](const boost::system::error_code& ec) {
        Impl& d = *m_impl;
        if (ec || !d.open) return;
        const auto now = std::chrono::steady_clock::now();
        if (!d.paused && now - d.lastReceive >= d.timings.heartbeat * d.timings.silentHeartbeats) {
            QV_LOG_ERROR(kLogger, "connection: the quote server has been silent for %d heartbeats",
                         d.timings.silentHeartbeats);
            endLink(boost::asio::error::make_error_code(boost::asio::error::timed_out), true);
            return;
        }
        send(kHeartbeatFrame, 9);
        armHeartbeat();
    });
}

void connection::awaitAuthentication()
{
    auto self = shared_from_this();
    boost::asio::post(m_impl->io, [this, self] {
        Impl& d = *m_impl;
        if (!d.open) return;
        d.authPending = true;
        d.authTimer.expires_after(d.timings.authAnswer);
        d.authTimer.async_wait([this, self](const boost::system::error_code& ec) {
            Impl& d = *m_impl;
            if (ec || !d.open || !d.authPending) return;
            QV_LOG_ERROR(kLogger, "connection: no answer to the authentication within %d ms, closing",
                         static_cast<int>(d.timings.authAnswer.count()));
            endLink(boost::asio::error::make_error_code(boost::asio::error::timed_out), true);
        });
    });
}

void connection::onAuthAnswered()
{
    // Raised on the decoder's thread, also while the link's I/O context is ending: a handler
    // left in its queue is destroyed with it, after its timer service, so it must not be the
    // one that ends the connection (and its timers).
    std::weak_ptr<connection> weak = weak_from_this();
    boost::asio::post(m_impl->io, [weak] {
        const auto self = weak.lock();
        if (!self) return;
        self->m_impl->authPending = false;
        self->m_impl->authTimer.cancel();
    });
}

void connection::endLink(const boost::system::error_code& ec, bool report)
{
    Impl& d = *m_impl;
    if (d.ended) return;
    d.ended = true;
    if (report) QV_LOG_INFO(kLogger, "connection::disConnected : %d", ec.value());
    d.connected = false;
    d.open = false;
    boost::system::error_code ignored;
    d.heartbeatTimer.cancel();
    d.pauseTimer.cancel();
    d.authTimer.cancel();
    d.authPending = false;
    d.socket.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
    d.socket.close(ignored);
    d.cutter.clear();
    if (report) sigDisconnected();
}

void connection::disConnected(const boost::system::error_code& ec)
{
    m_impl->connected = false;
    auto self = shared_from_this();
    boost::asio::post(m_impl->io, [this, self, ec] { endLink(ec, true); });
}

void connection::close()
{
    m_impl->connected = false;
    auto self = shared_from_this();
    boost::asio::post(m_impl->io, [this, self] { endLink(boost::system::error_code(), false); });
}

} // namespace NetClient
} // namespace NetApi
