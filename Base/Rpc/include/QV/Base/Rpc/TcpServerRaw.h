#pragma once

#include <QV/Base/Rpc/Export.h>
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
class NetConnectionRaw;

// Accepts unframed connections: each client's bytes reach onDataReceived as they arrive.
// Listening, retrying and stopping as TcpServer; construction logs nothing. Always owned
// by a boost::shared_ptr.
class QV_RPC_API TcpServerRaw : public NetManager, public boost::enable_shared_from_this<TcpServerRaw> {
public:
    TcpServerRaw(boost::asio::io_context& ioService, const std::string& host, int port);
    TcpServerRaw(boost::asio::io_context& ioService, const std::string& addressText);
    ~TcpServerRaw() override;

    // The owner's thread; 0.
    int start();
    int stop();
    // Any thread. Blocking write of the bytes, unframed, to every client in turn; 0.
    int sendDataToAllClients(void* data, int length);

    void setRetryDelay(std::chrono::milliseconds delay);
    int listenAddressCount() const;
    int listenPort(int index) const;

protected:
    boost::shared_ptr<NetConnectionRaw> createConnectionRaw() override;
    void onConnected(boost::shared_ptr<NetConnectionRaw> connection) override;
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<NetConnectionRaw> connection) override;
    void onDataReceived(const void* data, unsigned int len, boost::shared_ptr<NetConnectionRaw> connection) override;

    boost::asio::io_context& m_ioService;

private:
    virtual void onAccept(boost::shared_ptr<NetConnectionRaw> connection);

    boost::shared_ptr<ListenSet> m_listen;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
