#pragma once

#include <QV/Agent/AgentRecordDesc.h>
#include <QV/Base/Adapter/TradeRecords.h>
#include <QV/Base/Rpc/TcpServer.h>

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class AdapterAgent_Trade;
struct AgentPackageLayout;

// The listening end of the server mode: bridge agents on the allow-list connect; every
// request goes as one record package to each of them, and their answer packages are
// checked, decoded member by member and raised on the adapter's signals from one strand,
// in arrival order. Peers not on the list are closed at once. Always owned by a
// boost::shared_ptr; the adapter stops it and joins the engine before it goes.
class AgentServer : public Rpc::TcpServer {
public:
    // `allowed`: addresses admitted as bridge agents; empty admits loopback peers only.
    AgentServer(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& host, int port,
                const std::vector<boost::asio::ip::address>& allowed);
    ~AgentServer() override;

    // Before start.
    void setAdapter(AdapterAgent_Trade* adapter) { m_adapter = adapter; }

    // The host's threads. 0 when sent to at least one bridge agent; -1 for a null request or
    // when no bridge agent is connected.
    int LogIn(const UserLoginReq* req);
    int reqOrderInsert(const OrderInsert* req);
    int reqOrderCancel(const OrderCancel* req);
    int reqQryOrder(const OrderQryReq* req, int requestId);
    int reqQryTrade(const TradeQryReq* req, int requestId);
    int reqQryPosition(const PositionQryReq* req, int requestId);
    int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId);
    int reqQryTradingAccount(const AccountQryReq* req, int requestId);

    // Any thread.
    int agentCount();
    int stopServer();
    bool stopped() const { return m_stopped.load(); }

    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override;
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override;
    void onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection> connection) override;

    // One received package: checked, then handled (network threads; public for the fuzz target).
    void handlePackage(const char* body, std::size_t len, const std::string& peer);

private:
    int send(int32_t type, const void* record, int requestId, const char* name, const AgentRecordDesc& desc);
    bool admitted(const boost::shared_ptr<Rpc::NetConnection>& connection, std::string& peer) const;
    template <class Record, class Raise>
    void handle(const AgentPackageLayout& layout, const char* body, const char* name, Raise raise);

    AdapterAgent_Trade* m_adapter = nullptr;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
    std::vector<boost::asio::ip::address> m_allowed;
    std::mutex m_agentsMutex;
    std::set<boost::shared_ptr<Rpc::NetConnection>> m_agents;
    std::atomic<bool> m_stopped{false};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
