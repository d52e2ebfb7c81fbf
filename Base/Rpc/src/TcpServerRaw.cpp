#include <QV/Base/Rpc/TcpServerRaw.h>

#include "ListenSet.h"

#include <QV/Base/Rpc/NetConnectionRaw.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Rpc {

TcpServerRaw::TcpServerRaw(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_ioService(ioService)
    , m_listen(ListenSet::create(ioService, ListenSet::Style::Raw, host, port))
{
}

TcpServerRaw::TcpServerRaw(boost::asio::io_context& ioService, const std::string& addressText)
    : m_ioService(ioService)
    , m_listen(ListenSet::create(ioService, ListenSet::Style::Raw, addressText))
{
}

TcpServerRaw::~TcpServerRaw()
{
    m_listen->stop();
}

int TcpServerRaw::start()
{
    m_listen->startFor(shared_from_this(), &TcpServerRaw::createConnectionRaw, &TcpServerRaw::onAccept);
    return 0;
}

int TcpServerRaw::stop()
{
    m_listen->stop();
    removeAllConnectionsRaw();
    return 0;
}

void TcpServerRaw::setRetryDelay(std::chrono::milliseconds delay)
{
    m_listen->setRetryDelay(delay);
}

int TcpServerRaw::listenAddressCount() const
{
    return m_listen->size();
}

int TcpServerRaw::listenPort(int index) const
{
    return m_listen->boundPort(index);
}

int TcpServerRaw::sendDataToAllClients(void* data, int length)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    try {
        for (const auto& connection : m_connectionsRaw) connection->sendData(data, length);
    } catch (...) {
        // The clients after a failing one get nothing this time.
    }
    return 0;
}

boost::shared_ptr<NetConnectionRaw> TcpServerRaw::createConnectionRaw()
{
    auto strand = boost::make_shared<boost::asio::io_context::strand>(m_ioService);
    return boost::make_shared<NetConnectionRaw>(strand, NetSocket::createNormalSocket(strand));
}

void TcpServerRaw::onAccept(boost::shared_ptr<NetConnectionRaw> connection)
{
    addConnectionRaw(connection);
    connection->start();
}

void TcpServerRaw::onConnected(boost::shared_ptr<NetConnectionRaw>)
{
}

void TcpServerRaw::onDisconnected(const boost::system::error_code&, boost::shared_ptr<NetConnectionRaw>)
{
}

void TcpServerRaw::onDataReceived(const void*, unsigned int, boost::shared_ptr<NetConnectionRaw>)
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
