#pragma once

#include <QV/Base/Rpc/TSocket.h>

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

private:
    // The connection's strand: a connect's completion touches the socket, so it runs there,
    // never beside a close the connection runs on it.
    boost::shared_ptr<Strand> m_strand;
};

} // namespace Rpc
} // namespace Base
} // namespace QV
