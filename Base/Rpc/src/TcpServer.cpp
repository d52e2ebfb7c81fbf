#include <QV/Base/Rpc/TcpServer.h>

#include "ListenSet.h"

#include <QV/Base/Rpc/NetConnection.h>

#include <boost/make_shared.hpp>

#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

TcpServer::TcpServer(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_ioService(ioService)
    , m_listen(ListenSet::create(ioService, ListenSet::Style::Framed, host, port))
{
}

TcpServer::TcpServer(boost::asio::io_context& ioService, const std::string& addressText)
    : m_ioService(ioService)
    , m_listen(ListenSet::create(ioService, ListenSet::Style::Framed, addressText))
{
}

TcpServer::~TcpServer()
{
    m_listen->stop();
}

int TcpServer::start()
{
    m_listen->startFor(shared_from_this(), &TcpServer::createConnection, &TcpServer::onAccept);
    return 0;
}

int TcpServer::stop()
{
    m_listen->stop();
    removeAllConnections();
    return 0;
}

void TcpServer::setRetryDelay(std::chrono::milliseconds delay)
{
    m_listen->setRetryDelay(delay);
}

int TcpServer::listenAddressCount() const
{
    return m_listen->size();
}

int TcpServer::listenPort(int index) const
{
    return m_listen->boundPort(index);
}

int TcpServer::sendPackageToAllClients(void* body, int length, bool, Common::COMPRESS_TYPE compress)
{
    return doSendPackageToAllClients(body, length, 0, 0, compress);
}

int TcpServer::sendPackageToAllClients(void* body, int length, unsigned int id, unsigned char type,
                                       Common::COMPRESS_TYPE compress)
{
    return doSendPackageToAllClients(body, length, id, type, compress);
}

int TcpServer::doSendPackageToAllClients(void* body, int length, unsigned int id, unsigned char type,
                                         Common::COMPRESS_TYPE compress)
{
    const NetPackageHeader header(type, id, static_cast<std::uint8_t>(compress));
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    try {
        for (const auto& connection : m_connections) connection->sendPackage(header, body, length);
    } catch (...) {
        // The connections after a failing one get nothing this time.
    }
    return 0;
}

boost::shared_ptr<NetConnection> TcpServer::createConnection()
{
    auto strand = boost::make_shared<boost::asio::io_context::strand>(m_ioService);
    return boost::make_shared<NetConnection>(strand, NetSocket::createNormalSocket(strand), m_connectionSettings);
}

void TcpServer::onAccept(boost::shared_ptr<NetConnection> connection)
{
    addConnection(connection);
    connection->start();
}

void TcpServer::onConnected(boost::shared_ptr<NetConnection>)
{
}

void TcpServer::onDisconnected(const boost::system::error_code&, boost::shared_ptr<NetConnection>)
{
}

void TcpServer::onPackage(const void*, unsigned int, boost::shared_ptr<NetConnection>)
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
