#include <QV/Base/Rpc/NetConnectionRaw.h>

#include "HeartbeatCycle.h"
#include "NetClock.h"
#include "NetUtil.h"
#include "SendQueue.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetManager.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

using boost::asio::ip::tcp;
using namespace boost::placeholders;

namespace {
const char* const kLogger = NetUtil::kLogger;
constexpr int kRecvBufferSize = 102400;

} // namespace

NetConnectionRaw::NetConnectionRaw(StrandPtr strand, boost::shared_ptr<NetSocket> socket)
    : m_socket(std::move(socket))
    , m_strand(std::move(strand))
    , m_generation(0)
    , m_queue(new SendQueue())
    , m_lastRecvTotal(0.0)
    , m_lastSendTotal(0.0)
    , m_recvTotal(0.0)
    , m_sendTotal(0.0)
    , m_queueLimit(64ll * 1024 * 1024)
    , m_slowWrite(5000)
{
    init();
}

NetConnectionRaw::~NetConnectionRaw()
{
    if (m_socket) {
        boost::system::error_code ec;
        m_socket->cancel(ec);
        m_socket->close(ec);
    }
}

void NetConnectionRaw::init()
{
    m_connected = false;
    m_recvBuffer.assign(kRecvBufferSize, 0);
    m_queue->clear();
    m_sendStartTime = 0;
}

int NetConnectionRaw::start()
{
    const unsigned generation = ++m_generation;
    HeartbeatCycle& cycle = this->cycle();
    if (!m_cycleEventsSet) {
        m_cycleEventsSet = true;
        NetConnectionRaw* const me = this;
        HeartbeatCycle::Events events;
        events.heartbeat = [me] { me->heartbeat(); };
        events.silent = [me](std::int64_t, std::int64_t) {
            if (!me->m_connected) return;
            me->doClose();
            me->reportDisconnected(boost::asio::error::timed_out);
        };
        events.quietCheck = [me] { me->flowStats(); };
        cycle.setEvents(boost::weak_ptr<void>(shared_from_this()), std::move(events));
    }
    // The checks stay off until a setter switches them on for this connection.
    cycle.start(false);
    // The address texts are written before the connection counts as connected, so a sender
    // that logs them never reads them while they change.
    readAddresses();
    m_connected = true;
    try {
        NetConnectionRaw::onConnected();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onConnected raised: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onConnected raised an unknown exception");
    }
    boost::asio::post(*m_strand, boost::bind(&NetConnectionRaw::recvData, shared_from_this(), generation));
    return 0;
}

int NetConnectionRaw::stop()
{
    close();
    return 0;
}

void NetConnectionRaw::close()
{
    // Refuse sends from now on; the socket itself is closed on the strand, after whatever is
    // already queued there.
    m_connected = false;
    auto self = shared_from_this();
    boost::asio::post(*m_strand, [self] { self->doClose(); });
}

void NetConnectionRaw::doClose()
{
    m_connected = false;
    boost::system::error_code ec;
    cycle().stop();
    if (m_socket) {
        m_socket->shutdown(boost::asio::socket_base::shutdown_both, ec);
        m_socket->cancel(ec);
        m_socket->close(ec);
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queue->clear();
}

void NetConnectionRaw::reportDisconnected(const boost::system::error_code& ec)
{
    try {
        onDisconnected(ec);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onDisconnected(from %s to %s) raised: %s", m_localAddress.c_str(),
                     m_peerAddress.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onDisconnected(from %s to %s) raised an unknown exception",
                     m_localAddress.c_str(), m_peerAddress.c_str());
    }
}

void NetConnectionRaw::handleConnectionError(unsigned generation, const boost::system::error_code& ec)
{
    if (generation != m_generation.load() || !m_connected) return;
    doClose();
    reportDisconnected(ec);
}

void NetConnectionRaw::postConnectionError(const boost::system::error_code& ec)
{
    boost::asio::post(*m_strand, boost::bind(&NetConnectionRaw::handleConnectionError, shared_from_this(),
                                             m_generation.load(), ec));
}

void NetConnectionRaw::readAddresses()
{
    NetUtil::noDelay(m_socket.get());
    boost::system::error_code ec;
    if (!NetUtil::endpointOf(m_socket.get(), true, m_peerAddress, ec))
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onConnected, get remote_endpoint failed, error:%d, msg:%s", ec.value(),
                     ec.message().c_str());
    if (!NetUtil::endpointOf(m_socket.get(), false, m_localAddress, ec))
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onConnected, get local_endpoint failed, error:%d, msg:%s", ec.value(),
                     ec.message().c_str());
}

void NetConnectionRaw::onConnected()
{
    QV_LOG_INFO(kLogger, "NetConnectionRaw::onConnected(from %s to %s), %p", m_peerAddress.c_str(),
                m_localAddress.c_str(), static_cast<void*>(this));
    if (auto manager = m_manager.lock()) manager->onConnected(shared_from_this());
}

void NetConnectionRaw::onDisconnected(const boost::system::error_code& ec)
{
    if (auto manager = m_manager.lock()) {
        auto self = shared_from_this();
        manager->removeConnectionRaw(self);
        manager->onDisconnected(ec, self);
    }
}

void NetConnectionRaw::onDataReceived(void* data, unsigned int length)
{
    if (auto manager = m_manager.lock()) manager->onDataReceived(data, length, shared_from_this());
}

void NetConnectionRaw::onSendingHeartbeat()
{
}

void NetConnectionRaw::setNetManager(boost::shared_ptr<NetManager> manager)
{
    m_manager = manager;
}

void NetConnectionRaw::async_connect(const std::string& host, int port, const ConnectHandler& handler)
{
    if (!m_socket) {
        reportDisconnected(boost::asio::error::operation_aborted);
        return;
    }
    m_socket->async_connect(host, port, handler);
}

void NetConnectionRaw::connect(const std::string& host, int port, boost::system::error_code& ec)
{
    if (!m_socket) {
        ec = boost::asio::error::operation_aborted;
        return;
    }
    m_socket->connect(host, port, ec);
}

tcp::socket& NetConnectionRaw::getSocket()
{
    return m_socket->socket();
}

boost::shared_ptr<NetSocket> NetConnectionRaw::getSocketPtr()
{
    return m_socket;
}

int NetConnectionRaw::waitingCapacity()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_queue->waitingCapacity();
}

// ---- receiving ---------------------------------------------------------------------------

void NetConnectionRaw::recvData(unsigned generation)
{
    if (generation != m_generation.load() || !m_connected) return;
    try {
        if (!m_socket) throw std::runtime_error("no socket");
        m_socket->async_read_some(m_recvBuffer.data(), m_recvBuffer.size(),
                                  m_strand->wrap(boost::bind(&NetConnectionRaw::handleRecvData, shared_from_this(),
                                                             generation, _1, _2)));
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
    }
}

void NetConnectionRaw::handleRecvData(unsigned generation, const boost::system::error_code& ec, std::size_t bytes)
{
    if (generation != m_generation.load()) return;
    if (ec) {
        handleConnectionError(generation, ec);
        return;
    }
    if (!m_connected) return;
    if (bytes > 0) {
        NetUtil::addTotal(m_recvTotal, double(bytes));
        try {
            onDataReceived(m_recvBuffer.data(), static_cast<unsigned int>(bytes));
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "NetConnectionRaw::onDataReceived(from %s) raised: %s", m_peerAddress.c_str(), e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "NetConnectionRaw::onDataReceived(from %s) raised an unknown exception",
                         m_peerAddress.c_str());
        }
    }
    cycle().received();
    recvData(generation);
}

// ---- sending -----------------------------------------------------------------------------

bool NetConnectionRaw::async_sendData(void* data, int length)
{
    return sendDataAsync(data, length);
}

bool NetConnectionRaw::sendDataAsync(const void* data, int length)
{
    if (!m_connected) return false;
    if (!data || length <= 0) return true;
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_connected) return false;
        const SendQueue::Appended r = m_queue->append(data, length, nullptr, 0, m_queueLimit);
        if (r.status == SendQueue::OVER_LIMIT) {
            QV_LOG_ERROR(kLogger,
                         "WaitingBuf(from %s to %s) will expand, current(%d,%d), isSending(%d)--->hope(%d), but exceeds "
                         "the limit(%d)",
                         m_localAddress.c_str(), m_peerAddress.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0,
                         (int)r.need, (int)m_queueLimit);
            postConnectionError(boost::asio::error::no_buffer_space);
            return false;
        }
        if (r.grew)
            QV_LOG_WARN(kLogger,
                        "WaitingBuf(from %s to %s) will expand, current(%d,%d), isSending(%d)--->hope(%d), realSize(%d)",
                        m_localAddress.c_str(), m_peerAddress.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0,
                        (int)r.need, (int)r.newCapacity);
        if (r.status == SendQueue::NO_MEMORY) {
            // The old buffer stays; the bytes cannot be queued in order, so the connection ends.
            QV_LOG_FATAL(kLogger,
                         "WaitingBuf(from %s to %s) expand failed, current(%d, %d), isSending(%d)--->hope(%d), "
                         "realSize(%d)",
                         m_localAddress.c_str(), m_peerAddress.c_str(), r.capacity, r.length, r.wasSending ? 1 : 0,
                         (int)r.need, (int)r.newCapacity);
            postConnectionError(boost::asio::error::no_buffer_space);
            return false;
        }
        NetUtil::addTotal(m_sendTotal, double(length));
        if (r.startWrite)
            boost::asio::post(*m_strand,
                              boost::bind(&NetConnectionRaw::startWrite, shared_from_this(), m_generation.load()));
        return true;
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
        return false;
    }
}

void NetConnectionRaw::startWrite(unsigned generation)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (generation != m_generation.load() || !m_connected) {
        m_queue->stopSending();
        return;
    }
    doSendData(generation);
}

void NetConnectionRaw::doSendData(unsigned generation)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_socket) {
        m_queue->clear();
        postConnectionError(boost::asio::error::bad_descriptor);
        return;
    }
    if (!m_queue->takeBatch()) return;
    m_sendStartTime = cycle().nowMs();
    try {
        m_socket->async_write(m_queue->sendingData(), static_cast<std::size_t>(m_queue->sendingSize()),
                              m_strand->wrap(boost::bind(&NetConnectionRaw::handleSendData, shared_from_this(),
                                                         generation, _1, _2)));
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
    }
}

void NetConnectionRaw::handleSendData(unsigned generation, const boost::system::error_code& ec, std::size_t bytes)
{
    try {
        if (generation != m_generation.load()) return;
        const std::int64_t took = cycle().nowMs() - m_sendStartTime;
        if (took >= m_slowWrite.count())
            QV_LOG_ERROR(kLogger, "Socket write delay(from %s to %s) %d sec, sendingSize(%d)", m_localAddress.c_str(),
                         m_peerAddress.c_str(), (int)(took / 1000), (int)bytes);
        if (ec) {
            handleConnectionError(generation, ec);
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_connected) {
            m_queue->stopSending();
            return;
        }
        doSendData(generation);
    } catch (...) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::handleSendData(from %s to %s) raised", m_localAddress.c_str(),
                     m_peerAddress.c_str());
    }
}

bool NetConnectionRaw::sendData(void* data, int length)
{
    if (!m_connected) return false;
    if (!data || length <= 0) return true;
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        NetUtil::addTotal(m_sendTotal, double(length));
        if (!m_socket) throw std::runtime_error("no socket");
        m_socket->write(data, static_cast<std::size_t>(length));
        return true;
    } catch (...) {
        postConnectionError(boost::asio::error::network_down);
        return false;
    }
}

// ---- heartbeat and time-out -------------------------------------------------------------

void NetConnectionRaw::setHeartbeatInterval(int seconds)
{
    setHeartbeatInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void NetConnectionRaw::setTimeoutInterval(int seconds)
{
    setTimeoutInterval(std::chrono::milliseconds(std::int64_t(seconds) * 1000));
}

void NetConnectionRaw::setHeartbeatInterval(std::chrono::milliseconds interval)
{
    cycle().setHeartbeatInterval(interval);
}

void NetConnectionRaw::setTimeoutInterval(std::chrono::milliseconds interval)
{
    cycle().setTimeoutInterval(interval);
}

void NetConnectionRaw::setTimeSource(std::shared_ptr<NetTimeSource> source)
{
    m_timeSource = std::move(source);
}

HeartbeatCycle& NetConnectionRaw::cycle()
{
    std::call_once(m_cycleOnce, [this] {
        // Intervals over factor 1, checked strictly: silent after more than one interval.
        m_cycle.reset(new HeartbeatCycle(m_timeSource, m_strand->context(), m_strand, HeartbeatCycle::Rules{}));
    });
    return *m_cycle;
}

void NetConnectionRaw::heartbeat()
{
    if (!m_connected) return;
    try {
        onSendingHeartbeat();
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onSendingHeartbeat(to %s) raised: %s", m_peerAddress.c_str(), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "NetConnectionRaw::onSendingHeartbeat(to %s) raised an unknown exception",
                     m_peerAddress.c_str());
    }
}

void NetConnectionRaw::flowStats()
{
    const double seconds = double(m_cycle->timeoutMs()) / 1000.0;
    const double recvTotal = m_recvTotal.load();
    const double sendTotal = m_sendTotal.load();
    const double lastRecv = m_lastRecvTotal.exchange(recvTotal);
    const double lastSend = m_lastSendTotal.exchange(sendTotal);
    QV_LOG_DEBUG(kLogger, "++++++FLOWSTATS_RECV(%p,from %s to %s), Speed:%.2f KB/s, Totallen:%.1f",
                 static_cast<void*>(this), m_peerAddress.c_str(), m_localAddress.c_str(),
                 (recvTotal - lastRecv) / (seconds * 1024.0), recvTotal);
    QV_LOG_DEBUG(kLogger, "------FLOWSTATS_SEND(%p,from %s to %s), Speed:%.2f KB/s, Totallen:%.1f",
                 static_cast<void*>(this), m_localAddress.c_str(), m_peerAddress.c_str(),
                 (sendTotal - lastSend) / (seconds * 1024.0), sendTotal);
}

} // namespace Rpc
} // namespace Base
} // namespace QV
