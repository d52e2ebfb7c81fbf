#include <QV/Base/Rpc/TcpClient.h>

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Rpc/AddressList.h>
#include <QV/Base/Rpc/NetConnection.h>

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

using namespace boost::placeholders;

namespace {
const char* const kLogger = "QV";
}

TcpClient::TcpClient(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_ioService(ioService)
    , m_currentIndex(0)
    , m_reconnectTimer(ioService)
    , m_cycle(ioService)
    , m_running(false)
    , m_run(0)
    , m_reconnectDelay(5000)
{
    m_hosts.push_back(host);
    m_ports.push_back(port);
}

TcpClient::TcpClient(boost::asio::io_context& ioService, const std::string& addressText)
    : m_ioService(ioService)
    , m_currentIndex(0)
    , m_reconnectTimer(ioService)
    , m_cycle(ioService)
    , m_running(false)
    , m_run(0)
    , m_reconnectDelay(5000)
{
    AddressList::parse(addressText, m_hosts, m_ports);
    if (m_hosts.empty()) m_currentIndex = -1;
}

TcpClient::~TcpClient() = default;

int TcpClient::start()
{
    m_running = true;
    const unsigned run = ++m_run;
    auto self = shared_from_this();
    boost::asio::post(m_cycle, [self, run] {
        if (run == self->m_run.load() && self->m_running) self->startConnectAsync();
    });
    return 0;
}

int TcpClient::stop()
{
    m_running = false;
    ++m_run;
    removeAllConnections();
    auto self = shared_from_this();
    // On the cycle's strand, so that no attempt completing right now slips past the stop.
    boost::asio::post(m_cycle, [self] {
        boost::system::error_code ec;
        self->m_reconnectTimer.cancel(ec);
        auto current = self->currentConnection();
        if (current && !current->isConnected() && current->getSocketPtr()) current->getSocketPtr()->close(ec);
        self->removeAllConnections();
    });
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

void TcpClient::startConnectAsync()
{
    auto current = currentConnection();
    if (current && current->isConnected()) return;
    auto self = shared_from_this();
    auto reportLater = [this, self](const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection) {
        boost::asio::post(m_cycle, [this, self, ec, connection] {
            try {
                onDisconnected(ec, connection);
            } catch (const std::exception& e) {
                QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised: %s", static_cast<void*>(this), e.what());
            } catch (...) {
                QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised an unknown exception",
                             static_cast<void*>(this));
            }
        });
    };
    const int index = m_currentIndex.load();
    if (index < 0) {
        reportLater(boost::asio::error::fault, current);
        return;
    }
    const std::string host = m_hosts[index];
    const int port = m_ports[index];
    try {
        auto connection = createConnection();
        setCurrent(connection);
        if (!connection) throw std::runtime_error("no connection");
        connection->setNetManager(self);
        connection->async_connect(host, port, m_cycle.wrap(boost::bind(&TcpClient::handleConnect, self, _1, connection)));
    } catch (const boost::system::system_error& e) {
        reportLater(e.code(), currentConnection());
    } catch (...) {
        reportLater(boost::asio::error::connection_aborted, currentConnection());
    }
    QV_LOG_INFO(kLogger, "TcpClient::startConnectAsync,%p, peer:%s:%d", static_cast<void*>(this), host.c_str(), port);
}

void TcpClient::handleConnect(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection)
{
    const int index = m_currentIndex.load();
    QV_LOG_INFO(kLogger, "TcpClient::handleConnect,%p, peer:%s:%d, error:%d, msg:%s", static_cast<void*>(this),
                index >= 0 ? m_hosts[index].c_str() : "0.0.0.0", index >= 0 ? m_ports[index] : 0, ec.value(),
                ec.message().c_str());
    if (!m_running || connection != currentConnection()) {
        // Stopped (or restarted) while this attempt was in flight: it ends here.
        boost::system::error_code ignored;
        if (connection && connection->getSocketPtr()) connection->getSocketPtr()->close(ignored);
        return;
    }
    if (ec) {
        try {
            onDisconnected(ec, connection);
        } catch (const std::exception& e) {
            QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised: %s", static_cast<void*>(this), e.what());
        } catch (...) {
            QV_LOG_ERROR(kLogger, "TcpClient::onDisconnected,%p raised an unknown exception", static_cast<void*>(this));
        }
        return;
    }
    addConnection(connection);
    connection->start();
}

void TcpClient::onReconnectTimer(const boost::system::error_code& ec)
{
    if (!ec && m_running) startConnectAsync();
}

void TcpClient::onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection>)
{
    auto self = shared_from_this();
    const unsigned run = m_run.load();
    boost::asio::post(m_cycle, [self, ec, run] {
        if (run == self->m_run.load()) self->scheduleReconnect(ec);
    });
}

void TcpClient::scheduleReconnect(const boost::system::error_code& ec)
{
    if (!m_running) return;
    std::string oldHost = "0.0.0.0", nextHost = "0.0.0.0";
    int oldPort = 0, nextPort = 0;
    int index = m_currentIndex.load();
    if (index != -1) {
        oldHost = m_hosts[index];
        oldPort = m_ports[index];
        index = (index + 1) % static_cast<int>(m_hosts.size());
        m_currentIndex = index;
        nextHost = m_hosts[index];
        nextPort = m_ports[index];
    }
    const long long delayMs = m_reconnectDelay.count();
    QV_LOG_INFO(kLogger, "TcpClient::onDisconnected,%p, peer:%s:%d, %d, %s, will reconnect to %s:%d after %d seconds.",
                static_cast<void*>(this), oldHost.c_str(), oldPort, ec.value(), ec.message().c_str(), nextHost.c_str(),
                nextPort, static_cast<int>(delayMs / 1000));
    m_reconnectTimer.expires_after(m_reconnectDelay);
    m_reconnectTimer.async_wait(m_cycle.wrap(boost::bind(&TcpClient::onReconnectTimer, shared_from_this(), _1)));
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
