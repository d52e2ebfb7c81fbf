#pragma once

#include <QV/Base/Rpc/Export.h>
#include <QV/Base/Rpc/NetConnectionRaw.h>

#include <boost/asio/io_context.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

class ClientCycle;

// The reconnecting client of an unframed TCP stream: it is itself the raw connection and
// connects its one socket again after every loss, moving to the next address after the
// reconnect delay (5 s). Subclasses override onConnected, onDataReceived and
// onDisconnected (calling TcpClientRaw::onDisconnected at its end) and send with
// async_sendData. Always owned by a boost::shared_ptr. The cycle runs on its own strand.
class QV_RPC_API TcpClientRaw : public NetConnectionRaw {
public:
    TcpClientRaw(boost::asio::io_context& ioService, const std::string& host, int port);
    TcpClientRaw(boost::asio::io_context& ioService, const std::string& addressText);
    ~TcpClientRaw() override;

    // Any thread. Posts the first attempt; 0.
    int start();
    // Any thread. Ends the cycle and an attempt in flight, closes without a report; 0.
    int stop();

    // Set before start.
    void setReconnectDelay(std::chrono::milliseconds delay);

    const std::vector<std::string>& hosts() const;
    int currentIndex() const;

protected:
    // Called after the connection is up and its address texts are set; does nothing.
    void onConnected() override;
    // A failed attempt or a lost connection: next address after the delay.
    void onDisconnected(const boost::system::error_code& ec) override;
    void onDataReceived(void* data, unsigned int length) override;

    boost::asio::io_context& m_ioService;

private:
    boost::shared_ptr<TcpClientRaw> self();
    void startConnectAsync();
    void handleConnect(unsigned run, unsigned attempt, const boost::system::error_code& ec);
    void onReconnectTimer(const boost::system::error_code& ec);
    void scheduleReconnect(const boost::system::error_code& ec);
    void reportLater(const boost::system::error_code& ec);

    // Address list, current index, reconnect wait and the strand the cycle runs on.
    std::unique_ptr<ClientCycle> m_cycle;
    // Connect attempts made on the socket; read and written on the connection's strand only.
    unsigned m_connectAttempt = 0;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
