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
    // beside a close the connection may run on its strand: both hold this. Shared with the
    // completion, which may outlive the socket object.
    std::shared_ptr<std::mutex> m_ends = std::make_shared<std::mutex>();
};

} // namespace Rpc
} // namespace Base
} // namespace QV
