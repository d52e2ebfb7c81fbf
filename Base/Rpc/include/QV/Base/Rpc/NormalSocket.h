#pragma once

#include <QV/Base/Rpc/TSocket.h>

#include <memory>
#include <mutex>

namespace QV {
namespace Base {
namespace Rpc {

// A plain TCP stream socket. Same thread rules as NetSocket.
class QV_RPC_API NormalSocket : public TSocket<boost::asio::ip::tcp::socket> {
public:
    explicit NormalSocket(const boost::shared_ptr<Strand>& strand);
    ~NormalSocket() override;

    void async_connect(const std::string& host, int port, ConnectHandler handler) override;
    void connect(const std::string& host, int port, boost::system::error_code& ec) override;
    boost::asio::ip::tcp::socket& socket() override;
    // Its strand (as every close of the connection).
    boost::system::error_code close(boost::system::error_code& ec) override;

private:
    // A connect completes on any thread of the I/O context and reads the socket's ends there,
    // beside a close the connection may run on its strand, and the open of its next attempt:
    // all hold the mutex. The closes counted tell a completion that its socket was closed (and
    // maybe opened again for another attempt) since it began. Shared with the completion,
    // which may outlive the socket object.
    struct Ends {
        std::mutex mutex;
        unsigned closes = 0;
    };
    std::shared_ptr<Ends> m_ends = std::make_shared<Ends>();
};

} // namespace Rpc
} // namespace Base
} // namespace QV
