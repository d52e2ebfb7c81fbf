#include "AgentServer.h"

#include "AdapterAgent_Trade.h"

#include <QV/Agent/AgentDocuments.h>
#include <QV/Agent/AgentLog.h>
#include <QV/Agent/RecordPackage.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
constexpr auto kQuickLZ = static_cast<Common::COMPRESS_TYPE>(4);

bool isLoopback(const boost::asio::ip::address& a)
{
    if (a.is_loopback()) return true;
    return a.is_v6() && a.to_v6().is_v4_mapped() &&
           boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6()).is_loopback();
}

boost::asio::ip::address plain(const boost::asio::ip::address& a)
{
    if (a.is_v6() && a.to_v6().is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6());
    return a;
}
} // namespace

AgentServer::AgentServer(const boost::shared_ptr<Rpc::RpcEngine>& engine, const std::string& host, int port,
                         const std::vector<boost::asio::ip::address>& allowed)
    : Rpc::TcpServer(engine->netIO(), host, port), m_strand(engine->createAppStrand()), m_allowed(allowed)
{
}

AgentServer::~AgentServer() = default;

int AgentServer::stopServer()
{
    m_stopped = true;
    {
        std::lock_guard<std::mutex> lock(m_agentsMutex);
        m_agents.clear();
    }
    return Rpc::TcpServer::stop();
}

int AgentServer::agentCount()
{
    std::lock_guard<std::mutex> lock(m_agentsMutex);
    return static_cast<int>(m_agents.size());
}

bool AgentServer::admitted(const boost::shared_ptr<Rpc::NetConnection>& connection, std::string& peer) const
{
    boost::system::error_code ec;
    const auto endpoint = connection->getSocket().remote_endpoint(ec);
    if (ec) {
        peer = connection->peerAddress();
        return false;
    }
    const auto address = plain(endpoint.address());
    peer = address.to_string() + ":" + std::to_string(endpoint.port());
    if (m_allowed.empty()) return isLoopback(address);
    for (const auto& a : m_allowed)
        if (plain(a) == address) return true;
    return false;
}

void AgentServer::onConnected(boost::shared_ptr<Rpc::NetConnection> connection)
{
    std::string peer;
    if (!admitted(connection, peer)) {
        AGENT_LOG_WARN("onConnected %s is not an allowed bridge agent; closed", peer.c_str());
        removeConnection(connection);
        return;
    }
    if (m_stopped) return;
    {
        std::lock_guard<std::mutex> lock(m_agentsMutex);
        m_agents.insert(connection);
    }
    if (m_adapter) m_adapter->setStatus(Online);
    AGENT_LOG_INFO("onConnected %s,bridge agent onConnected,change AdapterStatus to READY", peer.c_str());
    auto self = boost::static_pointer_cast<AgentServer>(shared_from_this());
    boost::asio::post(*m_strand, [self, peer] {
        if (self->m_adapter) self->m_adapter->sigConnected(std::string(), peer);
    });
}

void AgentServer::onDisconnected(const boost::system::error_code&, boost::shared_ptr<Rpc::NetConnection> connection)
{
    bool none = false;
    {
        std::lock_guard<std::mutex> lock(m_agentsMutex);
        if (m_agents.erase(connection) == 0) return; // refused, or closed by stop
        none = m_agents.empty();
    }
    const std::string peer = connection->peerAddress();
    // READY while another bridge agent still serves.
    if (none && m_adapter) m_adapter->setStatus(LoggedOut);
    AGENT_LOG_INFO("onDisconnected %s ", peer.c_str());
    auto self = boost::static_pointer_cast<AgentServer>(shared_from_this());
    boost::asio::post(*m_strand, [self, peer] {
        if (self->m_adapter) self->m_adapter->sigDisconnected(std::string(), peer, 0);
    });
}

void AgentServer::onPackage(const void* body, unsigned int len, boost::shared_ptr<Rpc::NetConnection> connection)
{
    {
        std::lock_guard<std::mutex> lock(m_agentsMutex);
        if (m_agents.count(connection) == 0) return;
    }
    handlePackage(static_cast<const char*>(body), len, connection->peerAddress());
}

template <class Record, class Raise>
void AgentServer::handle(const AgentPackageLayout& layout, const char* body, const char* name, Raise raise)
{
    // The record and its answer information in one block, handed to the strand together.
    struct Received {
        Record record;
        RspInfo info;
    };
    auto got = boost::make_shared<Received>();
    std::memset(&got->record, 0, sizeof(Record));
    std::memset(&got->info, 0, sizeof(RspInfo));
    decodeAgentRecord(agentRecordDesc(layout.record), body + kAgentPackageHead, &got->record);
    if (layout.rspInfo) decodeAgentRecord(agentRecordDesc(AgentRecord::RspInfo), body + layout.rspInfoOffset, &got->info);
    const bool last = layout.isLast && body[layout.isLastOffset] != 0;
    if (layout.rspInfo)
        AGENT_LOG_INFO("AgentServer received %s %s, %s", name, toText(got->record).c_str(), toText(got->info).c_str());
    else
        AGENT_LOG_INFO("AgentServer received %s %s", name, toText(got->record).c_str());
    if (layout.type == PKG_RSP_LOGIN && m_adapter) {
        // Only an accepted login makes the adapter ready.
        const int status = got->info.m_errorID == 0 ? Online : LoggedOut;
        m_adapter->setStatus(status);
        AGENT_LOG_INFO("bridge agent adapter login succcess,change AdapterStatus to %d", status);
    }
    if (layout.type == PKG_RSP_LOGOUT && m_adapter) m_adapter->setStatus(LoggedOut);
    if (!m_adapter) return;
    AdapterAgent_Trade* adapter = m_adapter;
    auto self = boost::static_pointer_cast<AgentServer>(shared_from_this());
    boost::asio::post(*m_strand, [self, adapter, got, last, raise] { raise(*adapter, &got->record, &got->info, last); });
}

void AgentServer::handlePackage(const char* body, std::size_t len, const std::string& peer)
{
    std::string why;
    const AgentPackageLayout* layout = checkAgentAnswer(body, len, why);
    if (!layout) {
        AGENT_LOG_WARN("AgentServer dropped a package from %s: %s", peer.c_str(), why.c_str());
        return;
    }
    using A = AdapterAgent_Trade;
    switch (layout->type) {
    case PKG_ORDER_INSERT:
        handle<OrderInsert>(*layout, body, "OnRspOrderInsert",
                            [](A& a, const OrderInsert* r, const RspInfo* i, bool) { a.sigOrderInsert(r, i); });
        break;
    case PKG_ORDER_CANCEL:
        handle<OrderCancel>(*layout, body, "OnRspOrderCancel",
                            [](A& a, const OrderCancel* r, const RspInfo* i, bool) { a.sigOrderCancel(r, i); });
        break;
    case PKG_RTN_ORDER:
        handle<OrderRtn>(*layout, body, "RtnOrder", [](A& a, const OrderRtn* r, const RspInfo*, bool) { a.sigOrderRtn(r); });
        break;
    case PKG_RTN_TRADE:
        handle<TradeRtn>(*layout, body, "RtnTrade", [](A& a, const TradeRtn* r, const RspInfo*, bool) { a.sigTradeRtn(r); });
        break;
    case PKG_RSP_LOGIN:
        handle<UserLoginRsp>(*layout, body, "OnRspUserLogin",
                             [](A& a, const UserLoginRsp* r, const RspInfo* i, bool) { a.sigUserLogin(r, i); });
        break;
    case PKG_RSP_LOGOUT:
        handle<UserLogoutRsp>(*layout, body, "OnRspUserLogout",
                              [](A& a, const UserLogoutRsp* r, const RspInfo* i, bool) { a.sigUserLogout(r, i); });
        break;
    case PKG_RSP_QRY_ORDER:
        handle<OrderQryRsp>(*layout, body, "OnRspQryOrder",
                            [](A& a, const OrderQryRsp* r, const RspInfo* i, bool l) { a.sigQryOrder(r, i, l); });
        break;
    case PKG_RSP_QRY_TRADE:
        handle<TradeQryRsp>(*layout, body, "OnRspQryTrade",
                            [](A& a, const TradeQryRsp* r, const RspInfo* i, bool l) { a.sigQryTrade(r, i, l); });
        break;
    case PKG_RSP_QRY_POSITION:
        handle<PositionQryRsp>(*layout, body, "OnRspQryInvestorPosition",
                               [](A& a, const PositionQryRsp* r, const RspInfo* i, bool l) { a.sigQryPosition(r, i, l); });
        break;
    case PKG_RSP_QRY_POSITION_DETAILS:
        handle<PositionDetailsQryRsp>(*layout, body, "OnRspQryInvestorPositionDetails",
                                      [](A& a, const PositionDetailsQryRsp* r, const RspInfo* i, bool l) {
                                          a.sigQryPositionDetails(r, i, l);
                                      });
        break;
    case PKG_RSP_QRY_TRADING_ACCOUNT:
        handle<AccountQryRsp>(*layout, body, "OnRspQryTradingAccount",
                              [](A& a, const AccountQryRsp* r, const RspInfo* i, bool l) { a.sigQryTradingAccount(r, i, l); });
        break;
    default: break;
    }
}

int AgentServer::send(int32_t type, const void* record, int requestId, const char* name, const AgentRecordDesc& desc)
{
    const AgentPackageLayout* layout = agentRequestLayout(type);
    const std::vector<char> package = encodeAgentRequest(*layout, record, requestId);
    std::vector<boost::shared_ptr<Rpc::NetConnection>> agents;
    {
        std::lock_guard<std::mutex> lock(m_agentsMutex);
        agents.assign(m_agents.begin(), m_agents.end());
    }
    int sent = 0;
    for (const auto& c : agents)
        if (c->sendPackage(package.data(), static_cast<int>(package.size()), kQuickLZ)) ++sent;
    // Nobody to receive it: the host must not wait for an answer.
    const int res = sent > 0 ? 0 : -1;
    // The text form only when the line is written.
    AGENT_LOG_INFO("AgentServer send %s %s,res is %d", name, toText(desc, record).c_str(), res);
    return res;
}

#define QV_AGENT_SEND(Name, Type, Pkg, ...)                                    \
    if (!req) {                                                               \
        AGENT_LOG_ERROR(#Name " received a null pReq");                       \
        return -1;                                                            \
    }                                                                         \
    return send(Pkg, req, __VA_ARGS__, #Name, agentRecordDesc(AgentRecord::Type));

int AgentServer::LogIn(const UserLoginReq* req) { QV_AGENT_SEND(LogIn, UserLoginReq, PKG_LOGIN, 0) }
int AgentServer::reqOrderInsert(const OrderInsert* req) { QV_AGENT_SEND(reqOrderInsert, OrderInsert, PKG_ORDER_INSERT, 0) }
int AgentServer::reqOrderCancel(const OrderCancel* req) { QV_AGENT_SEND(reqOrderCancel, OrderCancel, PKG_ORDER_CANCEL, 0) }
int AgentServer::reqQryOrder(const OrderQryReq* req, int id) { QV_AGENT_SEND(reqQryOrder, OrderQryReq, PKG_QRY_ORDER, id) }
int AgentServer::reqQryTrade(const TradeQryReq* req, int id) { QV_AGENT_SEND(reqQryTrade, TradeQryReq, PKG_QRY_TRADE, id) }
int AgentServer::reqQryPosition(const PositionQryReq* req, int id)
{
    QV_AGENT_SEND(reqQryPosition, PositionQryReq, PKG_QRY_POSITION, id)
}
int AgentServer::reqQryPositionDetails(const PositionDetailsQryReq* req, int id)
{
    QV_AGENT_SEND(reqQryPositionDetails, PositionDetailsQryReq, PKG_QRY_POSITION_DETAILS, id)
}
int AgentServer::reqQryTradingAccount(const AccountQryReq* req, int id)
{
    QV_AGENT_SEND(reqQryTradingAccount, AccountQryReq, PKG_QRY_TRADING_ACCOUNT, id)
}
#undef QV_AGENT_SEND

} // namespace Adapter
} // namespace Base
} // namespace QV
