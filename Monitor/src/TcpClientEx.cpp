#include "TcpClientEx.h"

namespace QV {
namespace Monitor {

TcpClientEx::TcpClientEx(boost::asio::io_context& ioService, const std::string& addressText)
    : TcpClient(ioService, addressText)
{
}

TcpClientEx::~TcpClientEx()
{
    clearCallbacks();
}

void TcpClientEx::setCallbacks(ConnectedCallback connected, DisconnectedCallback disconnected, PackageCallback package)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    m_connected = std::move(connected);
    m_disconnected = std::move(disconnected);
    m_package = std::move(package);
}

void TcpClientEx::clearCallbacks()
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    m_connected = nullptr;
    m_disconnected = nullptr;
    m_package = nullptr;
}

void TcpClientEx::onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    TcpClient::onConnected(connection);
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (m_connected) m_connected(connection, false);
}

void TcpClientEx::onDisconnected(const boost::system::error_code& ec,
                                 boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
        if (m_disconnected) m_disconnected(ec, connection);
    }
    TcpClient::onDisconnected(ec, connection);
}

void TcpClientEx::onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    std::lock_guard<std::recursive_mutex> lock(m_callbackMutex);
    if (m_package) m_package(body, len, connection);
}

} // namespace Monitor
} // namespace QV
