#pragma once

#include <QV/Base/Rpc/TcpClient.h>

#include <functional>
#include <mutex>

namespace QV {
namespace Monitor {

// The framework's reconnecting client with its three events handed to callbacks, so the
// library's implementation needs no class of its own in the transport's hierarchy.
// Callbacks are set before start and cleared before the client goes; they run on the
// network thread.
class TcpClientEx : public Base::Rpc::TcpClient {
public:
    using ConnectedCallback = std::function<void(boost::shared_ptr<Base::Rpc::NetConnection>, bool accepted)>;
    using DisconnectedCallback =
        std::function<void(const boost::system::error_code&, boost::shared_ptr<Base::Rpc::NetConnection>)>;
    using PackageCallback =
        std::function<void(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection>)>;

    TcpClientEx(boost::asio::io_context& ioService, const std::string& addressText);
    ~TcpClientEx() override;

    void setCallbacks(ConnectedCallback connected, DisconnectedCallback disconnected, PackageCallback package);
    void clearCallbacks();

protected:
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
                        boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection) override;

private:
    // Held while a callback runs, so clearCallbacks returns only once none is running.
    std::recursive_mutex m_callbackMutex;
    ConnectedCallback m_connected;
    DisconnectedCallback m_disconnected;
    PackageCallback m_package;
};

} // namespace Monitor
} // namespace QV
