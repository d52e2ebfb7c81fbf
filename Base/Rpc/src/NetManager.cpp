#include <QV/Base/Rpc/NetManager.h>

#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetConnectionRaw.h>

namespace QV {
namespace Base {
namespace Rpc {

NetManager::NetManager() = default;

NetManager::~NetManager()
{
    removeAllConnections();
    removeAllConnectionsRaw();
}

void NetManager::addConnection(boost::shared_ptr<NetConnection> connection)
{
    if (!connection) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_connections.insert(connection);
}

void NetManager::addConnectionRaw(boost::shared_ptr<NetConnectionRaw> connection)
{
    if (!connection) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_connectionsRaw.insert(connection);
}

void NetManager::removeConnection(boost::shared_ptr<NetConnection> connection)
{
    if (!connection) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (connection->markStopping()) connection->close();
    m_connections.erase(connection);
}

void NetManager::removeConnectionRaw(boost::shared_ptr<NetConnectionRaw> connection)
{
    if (!connection) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    connection->close();
    m_connectionsRaw.erase(connection);
}

std::set<boost::shared_ptr<NetConnection>> NetManager::getAllConnections()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connections;
}

std::set<boost::shared_ptr<NetConnectionRaw>> NetManager::getAllConnectionsRaw()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_connectionsRaw;
}

void NetManager::removeAllConnections()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& connection : m_connections) {
        if (connection->markStopping()) connection->close();
    }
    m_connections.clear();
}

void NetManager::removeAllConnectionsRaw()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (const auto& connection : m_connectionsRaw) connection->close();
    m_connectionsRaw.clear();
}

boost::shared_ptr<NetConnection> NetManager::createConnection()
{
    return boost::shared_ptr<NetConnection>();
}

boost::shared_ptr<NetConnectionRaw> NetManager::createConnectionRaw()
{
    return boost::shared_ptr<NetConnectionRaw>();
}

void NetManager::onConnected(boost::shared_ptr<NetConnectionRaw>)
{
}

void NetManager::onConnected(boost::shared_ptr<NetConnection>)
{
}

void NetManager::onDisconnected(const boost::system::error_code&, boost::shared_ptr<NetConnectionRaw>)
{
}

void NetManager::onDisconnected(const boost::system::error_code&, boost::shared_ptr<NetConnection>)
{
}

void NetManager::onPackage(const void*, unsigned int, boost::shared_ptr<NetConnection>)
{
}

void NetManager::onDataReceived(const void*, unsigned int, boost::shared_ptr<NetConnectionRaw>)
{
}

} // namespace Rpc
} // namespace Base
} // namespace QV
