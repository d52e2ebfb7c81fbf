#pragma once

#include <QV/Base/Rpc/TcpClient.h>

#include <memory>
#include <string>

namespace kelmos {

class BaseClient;

// The framework client under a BaseClient. Its pending handlers may outlive the BaseClient,
// so it reaches its owner through a weak pointer only.
class BaseClientImpl : public QV::Base::Rpc::TcpClient {
public:
    BaseClientImpl(boost::asio::io_context& io, const std::string& host, unsigned int port,
        std::weak_ptr<BaseClient> owner);

    const std::string host;
    const unsigned int port;

protected:
    // The connection's strand, on the engine's network thread.
    void onConnected(boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
        boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<QV::Base::Rpc::NetConnection> connection) override;

private:
    std::weak_ptr<BaseClient> m_owner;
};

} // namespace kelmos
