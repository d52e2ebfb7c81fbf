#include <QV/Base/Rpc/TcpServerRaw.h>

#include "ListenSet.h"

#include <QV/Base/Rpc/NetConnectionRaw.h>

#include <boost/make_shared.hpp>

namespace QV {
namespace Base {
namespace Rpc {

TcpServerRaw::TcpServerRaw(boost::asio::io_context& ioService, const std::string& host, int port)
    : m_ioService(ioService)
    , m_listen(boost::make_shared<ListenSet>(ioService, ListenSet::Style::Raw))
{
    m_listen->add(host, port);
    m_listen->bindAll();
}

TcpServerRaw::TcpServerRaw(boost::asio::io_context& ioService, const std::string& addressText)
    : m_ioService(ioService)
    , m_listen(boost::make_shared<ListenSet>(ioService, ListenSet::Style::Raw))
{
    m_listen->addFromText(addressText);
    m_listen->bindAll();
}

TcpServerRaw::~TcpServerRaw()
{
    m_listen->stop();
}

int TcpServerRaw::start()
{
    boost::weak_ptr<TcpServerRaw> weak = shared_from_this();
    m_listen->start(
        [weak]() {
            ListenSet::Target target;
            auto self = weak.lock();
            if (!self) return target;
            auto connection = self->createConnectionRaw();
            if (!connection) return target;
            connection->setNetManager(self);
            target.holder = connection;
            target.socket = &connection->getSocket();
            return target;
        },
        [weak](const boost::shared_ptr<void>& holder) {
            if (auto self = weak.lock()) self->onAccept(boost::static_pointer_cast<NetConnectionRaw>(holder));
        });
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
