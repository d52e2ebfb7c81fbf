#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetConnectionSettings.h>
#include <QV/Base/Rpc/NetManager.h>

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

class ClientCycle;
class NetBufferPool;
class NetConnection;

// Keeps one framed connection open to a server: connects to the current address of its
// list and, after every failed attempt or lost connection, waits (5 s) and tries the next
// address, wrapping around, for as long as it runs. Subclasses override onConnected,
// onPackage and onDisconnected (calling TcpClient::onDisconnected at its end).
// A connection that receives no whole package (heartbeats count, bytes of an unfinished
// package do not) for more than twice its time-out interval, 60 s by default, is closed
// with timed_out a millisecond or two after that limit, and the cycle reconnects.
// Always owned by a boost::shared_ptr. The connect cycle runs on the client's own strand.
class QV_RPC_API TcpClient : public NetManager, public boost::enable_shared_from_this<TcpClient> {
public:
    // One address, taken as it is.
    TcpClient(boost::asio::io_context& ioService, const std::string& host, int port);
    // "tcp://host:port;tcp://host:port"; entries that do not parse are dropped.
    TcpClient(boost::asio::io_context& ioService, const std::string& addressText);
    ~TcpClient() override;

    // Any thread. Posts the first attempt; 0.
    int start();
    // Any thread. Ends the cycle: cancels the wait, ends an attempt still in flight and
    // closes the connection without a report; 0. start() may follow. Outside the I/O
    // context's threads it returns once the sockets are closed.
    int stop();
    // Any thread. One package of type 0 compressed with QuickLZ on the current connection;
    // 0 when queued, -1 without a connection or when it refused.
    int sendPackage(const void* body, int length);
    // Any thread.
    bool isConnected();
    // Any thread. The connection of the latest attempt (may be empty or not connected).
    boost::shared_ptr<NetConnection> currentConnection();

    // Set before start: the wait between a loss and the next attempt, and the settings
    // every new connection gets.
    void setReconnectDelay(std::chrono::milliseconds delay);
    void setConnectionSettings(const NetConnectionSettings& settings) { m_connectionSettings = settings; }
    const NetConnectionSettings& connectionSettings() const { return m_connectionSettings; }

    const std::vector<std::string>& hosts() const;
    const std::vector<int>& ports() const;
    int currentIndex() const;

protected:
    void startConnectAsync();
    void handleConnect(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection);
    void onReconnectTimer(const boost::system::error_code& ec);

    // A new framed connection on a new strand and socket, with connectionSettings().
    boost::shared_ptr<NetConnection> createConnection() override;
    // A failed attempt or a lost connection: moves to the next address and arms the wait.
    // Subclasses that override it call this at the end.
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection) override;
    void onConnected(boost::shared_ptr<NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection) override;

    boost::asio::io_context& m_ioService;
    // Replaced by the connect cycle while other threads read it: use currentConnection().
    boost::shared_ptr<NetConnection> m_connection;

private:
    void setCurrent(const boost::shared_ptr<NetConnection>& connection);
    void scheduleReconnect(const boost::system::error_code& ec);
    void reportLater(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection);
    void reportDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection);

    // Address list, current index, reconnect wait and the strand the cycle runs on.
    std::unique_ptr<ClientCycle> m_cycle;
    // The large buffers of its connections, kept across reconnects.
    std::shared_ptr<NetBufferPool> m_bufferPool;
    std::mutex m_connectionMutex;
    NetConnectionSettings m_connectionSettings;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
