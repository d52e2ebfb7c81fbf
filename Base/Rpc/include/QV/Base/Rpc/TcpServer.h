#pragma once

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetConnectionSettings.h>
#include <QV/Base/Rpc/NetManager.h>

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <chrono>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {

class ListenSet;
class NetConnection;

// Accepts framed connections on one or more listen addresses (each bound to exactly the
// address given) and can send one package to every client. An address that cannot be
// bound is retried, and an accept error paused, every 30 s until stop. Derived classes
// override the connection callbacks. Always owned by a boost::shared_ptr.
class QV_RPC_API TcpServer : public NetManager, public boost::enable_shared_from_this<TcpServer> {
public:
    // Both make their first bind attempt at once.
    TcpServer(boost::asio::io_context& ioService, const std::string& host, int port);
    // "tcp://host:port;..." taken in byte order of the pieces, duplicates once.
    TcpServer(boost::asio::io_context& ioService, const std::string& addressText);
    ~TcpServer() override;

    // The owner's thread. Accepts on every listening address and arms the retry of the
    // others; 0.
    int start();
    // The owner's thread. Closes the acceptors and every connection (no reports); 0. A
    // stopped server is not started again.
    int stop();

    // Any thread. One package (id 0, type 0) to every client; the body is copied before the
    // call returns. The bool is not used. 0.
    int sendPackageToAllClients(void* body, int length, bool, Common::COMPRESS_TYPE compress);
    int sendPackageToAllClients(void* body, int length, unsigned int id, unsigned char type,
                                Common::COMPRESS_TYPE compress);

    // A new unconnected framed connection on a new strand with connectionSettings().
    boost::shared_ptr<NetConnection> createConnection() override;
    void onConnected(boost::shared_ptr<NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<NetConnection> connection) override;

    // Set before start: the listen and accept retry delay, the settings of new connections.
    void setRetryDelay(std::chrono::milliseconds delay);
    void setConnectionSettings(const NetConnectionSettings& settings) { m_connectionSettings = settings; }
    const NetConnectionSettings& connectionSettings() const { return m_connectionSettings; }

    int listenAddressCount() const;
    // The bound port of a listen address (the real one when 0 was asked for), -1 when closed.
    int listenPort(int index) const;

protected:
    int doSendPackageToAllClients(void* body, int length, unsigned int id, unsigned char type,
                                  Common::COMPRESS_TYPE compress);

    boost::asio::io_context& m_ioService;
    NetConnectionSettings m_connectionSettings;

private:
    // Registers and starts an accepted connection.
    virtual void onAccept(boost::shared_ptr<NetConnection> connection);

    boost::shared_ptr<ListenSet> m_listen;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
