#include "OmdClientTcpClient.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <cstring>

namespace QV {
namespace Feeds {

namespace {
// Packages received by every client of the process; only paces a log line.
std::atomic<std::uint64_t> g_packages{0};
constexpr std::uint64_t kLogEvery = 5000;
} // namespace

OmdClientTcpClient::OmdClientTcpClient(boost::shared_ptr<Base::Rpc::RpcEngine> engine, const std::string& host,
                                       int port)
    : TcpClient(engine->netIO(), host, port)
{
}

OmdClientTcpClient::~OmdClientTcpClient() = default;

void OmdClientTcpClient::onConnected(boost::shared_ptr<Base::Rpc::NetConnection>)
{
    m_connections.fetch_add(1, std::memory_order_relaxed);
    QV_LOG_INFO("", "OmdClient onConnected");
    sigConnected();
}

void OmdClientTcpClient::onDisconnected(const boost::system::error_code& ec,
                                        boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    QV_LOG_INFO("", "OmdClient onDisconnected");
    try {
        sigDisconnected();
    } catch (...) {
        // The reconnection below must be planned whatever a slot did.
        QV_LOG_ERROR("", "OmdClient onDisconnected: a slot raised an exception");
    }
    TcpClient::onDisconnected(ec, connection);
}

void OmdClientTcpClient::onPackage(const void* body, unsigned int len,
                                   boost::shared_ptr<Base::Rpc::NetConnection> connection)
{
    // The framework caps a body far below this; a larger one could not be counted in an int32.
    if (len > 0x7fffffffu) return;
    const std::uint64_t count = g_packages.fetch_add(1, std::memory_order_relaxed) + 1;
    if (count % kLogEvery == 0) QV_LOG_INFO("", "OmdClient nowTime:%s", Base::Common::UTC().now().toBeiJing1().c_str());
    const unsigned number = m_connections.load(std::memory_order_relaxed);
    if (m_sink) {
        m_sink(static_cast<const char*>(body), len, number, connection->getStrand());
        return;
    }
    auto packet = boost::make_shared<Packet>(static_cast<std::int32_t>(len));
    if (len) std::memcpy(packet->data, body, len);
    packet->connection = number;
    sigPacket(packet);
}

} // namespace Feeds
} // namespace QV
