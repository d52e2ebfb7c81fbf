#include <QV/Base/Rpc/TcpClient.h>

#include "ClientCycle.h"
#include "NetBuffers.h"
#include "NetUtil.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <exception>
#include <future>
#include <memory>

namespace QV {
namespace Base {
namespace Rpc {

using namespace boost::placeholders;

namespace {
const char* const kLogger = NetUtil::kLogger;
}

TcpClient::TcpClient(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_ioService(ioService)
    , m_cycle(new ClientCycle(ioService, host, port))
    , m_bufferPool(std::make_shared<NetBufferPool>())
{
}

TcpClient::TcpClient(boost::asio::io_context& ioService, const std::string& addressText)
    : m_ioService(ioService)
    , m_cycle(new ClientCycle(ioService, addressText))
    , m_bufferPool(std::make_shared<NetBufferPool>())
{
}

TcpClient::~TcpClient() = default;

void TcpClient::setReconnectDelay(std::chrono::milliseconds delay)
{
    m_cycle->setDelay(delay);
}

const std::vector<std::string>& TcpClient::hosts() const
{
    return m_cycle->hosts();
}

const std::vector<int>& TcpClient::ports() const
{
    return m_cycle->ports();
}

int TcpClient::currentIndex() const
{
    return m_cycle->currentIndex();
}

int TcpClient::start()
{
    const unsigned run = m_cycle->begin();
    auto self = shared_from_this();
    boost::asio::post(m_cycle->strand(), [self, run] {
        if (self->m_cycle->isCurrent(run)) self->startConnectAsync();
    });
    return 0;
}

int TcpClient::stop()
{
    m_cycle->end();
    auto self = shared_from_this();
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> closed = finished->get_future();
    // Released when the last close below has run on its connection's strand.
    std::shared_ptr<void> pending(nullptr, [finished](void*) { finished->set_value(); });
    // On the cycle's strand, so that no attempt completing right now slips past the stop;
    // each socket is closed by its connection, on the connection's strand.
    boost::asio::post(m_cycle->strand(), [self, pending] {
        self->m_cycle->cancelWait();
        auto connections = self->getAllConnections();
        self->removeAllConnections();
        if (auto current = self->currentConnection()) connections.insert(current);
        for (const auto& connection : connections) connection->abort([pending] {});
    });
    pending.reset();
    // Waiting from a thread of the I/O context could wait for itself.
    if (m_ioService.get_executor().running_in_this_thread() || m_ioService.stopped()) return 0;
    if (closed.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
        QV_LOG_WARN(kLogger, "TcpClient::stop,%p: connections not closed within 5 s (network threads busy?)",
                    static_cast<void*>(this));
    return 0;
}

boost::shared_ptr<NetConnection> TcpClient::currentConnection()
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    return m_connection;
}

void TcpClient::setCurrent(const boost::shared_ptr<NetConnection>& connection)
{
    std::lock_guard<std::mutex> lock(m_connectionMutex);
    m_connection = connection;
}

int TcpClient::sendPackage(const void* body, int length)
{
    auto connection = currentConnection();
    if (!connection) return -1;
    const NetPackageHeader header(NetPackageHeader::PLAIN, 0, Common::COMPRESS_TYPE(4));
    return connection->sendPackage(header, body, length) ? 0 : -1;
}

bool TcpClient::isConnected()
{
    auto connection = currentConnection();
    return connection && connection->isConnected();
}

void TcpClient::reportDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    try {
        onDisconnected(ec, connection);
    } catch (const std::exception& e) {
        QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised: %s", static_cast<void*>(this), e.what());
    } catch (...) {
        QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised an unknown exception", static_cast<void*>(this));
    }
}

void TcpClient::reportLater(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    auto self = shared_from_this();
    boost::asio::post(m_cycle->strand(), [self, ec, connection] { self->reportDisconnected(ec, connection); });
}

void TcpClient::startConnectAsync()
{
    auto current = currentConnection();
    if (current && current->isConnected()) return;
    std::string host;
    int port = 0;
    if (!m_cycle->address(host, port)) {
        reportLater(boost::asio::error::fault, current);
        return;
    }
    try {
        auto connection = createConnection();
        setCurrent(connection);
        if (!connection) throw std::runtime_error("no connection");
        connection->setBufferPool(m_bufferPool);
        connection->setNetManager(shared_from_this());
        connection->async_connect(
            host, port,
            m_cycle->strand().wrap(boost::bind(&TcpClient::handleConnect, shared_from_this(), _1, connection)));
    } catch (const boost::system::system_error& e) {
        reportLater(e.code(), currentConnection());
    } catch (...) {
        reportLater(boost::asio::error::connection_aborted, currentConnection());
    }
    QV_LOG_INFO(kLogger, "TcpClient::startConnectAsync,%p, peer:%s:%d", static_cast<void*>(this), host.c_str(), port);
}

void TcpClient::handleConnect(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    std::string host = "0.0.0.0";
    int port = 0;
    m_cycle->address(host, port);
    QV_LOG_INFO(kLogger, "TcpClient::handleConnect,%p, peer:%s:%d, error:%d, msg:%s", static_cast<void*>(this),
                host.c_str(), port, ec.value(), ec.message().c_str());
    if (!m_cycle->running() || connection != currentConnection()) {
        // Stopped (or restarted) while this attempt was in flight: it ends here.
        if (connection) connection->abort();
        return;
    }
    if (ec) {
        reportDisconnected(ec, connection);
        return;
    }
    addConnection(connection);
    connection->start();
}

void TcpClient::onReconnectTimer(const boost::system::error_code& ec)
{
    if (!ec && m_cycle->running()) startConnectAsync();
}

void TcpClient::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection>)
{
    auto self = shared_from_this();
    const unsigned run = m_cycle->run();
    boost::asio::post(m_cycle->strand(), [self, ec, run] {
        if (self->m_cycle->isCurrent(run)) self->scheduleReconnect(ec);
    });
}

void TcpClient::scheduleReconnect(const boost::system::error_code& ec)
{
    std::string oldHost, nextHost;
    int oldPort = 0, nextPort = 0;
    m_cycle->advance(oldHost, oldPort, nextHost, nextPort);
    QV_LOG_INFO(kLogger, "TcpClient::onDisconnected,%p, peer:%s:%d, %d, %s, will reconnect to %s:%d after %d seconds.",
                static_cast<void*>(this), oldHost.c_str(), oldPort, ec.value(), ec.message().c_str(), nextHost.c_str(),
                nextPort, static_cast<int>(m_cycle->delay().count() / 1000));
    auto self = shared_from_this();
    m_cycle->wait([self](const boost::system::error_code& waited) { self->onReconnectTimer(waited); });
}

boost::shared_ptr<NetConnection> TcpClient::createConnection()
{
    auto strand = boost::make_shared<boost::asio::io_context::strand>(m_ioService);
    return boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), m_connectionSettings);
}

void TcpClient::onConnected(boost::shared_ptr<NetConnection>)
{
}

void TcpClient::onPackage(const void*, unsigned int, boost::shared_ptr<NetConnection>)
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
