#pragma once

#include "Packet.h"

#include <QV/Base/Rpc/TcpClient.h>

#include <boost/asio/io_context_strand.hpp>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <functional>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Feeds {

// The framework's reconnecting client to one address of the OMD feed, with its connection
// events as signals and every received package body handed on once copied into a shared
// Packet. The callbacks and so the signals run on the engine's network threads.
class OmdClientTcpClient : public Base::Rpc::TcpClient {
public:
    OmdClientTcpClient(boost::shared_ptr<Base::Rpc::RpcEngine> engine, const std::string& host, int port);
    ~OmdClientTcpClient() override;

    boost::signals2::signal<void(boost::shared_ptr<Packet>)> sigPacket;
    boost::signals2::signal<void()> sigConnected;
    boost::signals2::signal<void()> sigDisconnected;

    // Takes every package in place of sigPacket: the body (valid during the call), which
    // connection of this client brought it (1 for the first) and that connection's strand,
    // where the call runs. A receiver that queues bodies itself saves a Packet and a signal
    // call per package. Set before start.
    using Sink = std::function<void(const char* body, unsigned length, unsigned connection,
                                    const boost::shared_ptr<boost::asio::io_context::strand>& strand)>;
    void setSink(Sink sink) { m_sink = std::move(sink); }

protected:
    void onConnected(boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec,
                        boost::shared_ptr<Base::Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Base::Rpc::NetConnection> connection) override;

private:
    Sink m_sink;
    // Connections made so far; counted before any package of the new one is received.
    std::atomic<unsigned> m_connections{0};
};

} // namespace Feeds
} // namespace QV
