#pragma once

#include <QV/Base/Rpc/Export.h>

#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <mutex>
#include <set>

namespace QV {
namespace Base {
namespace Rpc {

class NetConnection;
class NetConnectionRaw;

// Base of every owner of connections: keeps the live framed and raw connections and
// receives their events. Always owned by a boost::shared_ptr; connections hold it weakly.
// Lock order: m_mutex before any connection's own mutex.
class QV_RPC_API NetManager {
public:
    NetManager();
    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;
    // Closes every registered connection; none reports back.
    virtual ~NetManager();

    // Any thread. Stops the connection when it is starting or running and forgets it.
    void removeConnection(boost::shared_ptr<NetConnection> connection);
    void removeConnectionRaw(boost::shared_ptr<NetConnectionRaw> connection);
    std::set<boost::shared_ptr<NetConnection>> getAllConnections();
    std::set<boost::shared_ptr<NetConnectionRaw>> getAllConnectionsRaw();
    void removeAllConnections();
    void removeAllConnectionsRaw();

    // Called by the client or server that needs a connection: a new unconnected one, or
    // empty (the default).
    virtual boost::shared_ptr<NetConnection> createConnection();
    virtual boost::shared_ptr<NetConnectionRaw> createConnectionRaw();

    // Events of the connections. onConnected of a framed connection runs on its strand, of
    // a raw one in the thread that starts it; the others on the connection's strand; callbacks of different connections may run at
    // the same time. An exception thrown here is caught and logged by the connection.
    virtual void onConnected(boost::shared_ptr<NetConnectionRaw> connection);
    virtual void onConnected(boost::shared_ptr<NetConnection> connection);
    virtual void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnectionRaw> connection);
    virtual void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection);
    virtual void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection);
    virtual void onDataReceived(const void* data, unsigned int len, boost::shared_ptr<NetConnectionRaw> connection);

protected:
    void addConnection(boost::shared_ptr<NetConnection> connection);
    void addConnectionRaw(boost::shared_ptr<NetConnectionRaw> connection);

    std::recursive_mutex m_mutex;
    std::set<boost::shared_ptr<NetConnection>> m_connections;
    std::set<boost::shared_ptr<NetConnectionRaw>> m_connectionsRaw;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
