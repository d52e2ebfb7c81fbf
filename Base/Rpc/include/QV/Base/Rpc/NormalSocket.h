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
};

} // namespace Rpc
} // namespace Base
} // namespace QV
