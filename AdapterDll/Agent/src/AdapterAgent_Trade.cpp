#include "AdapterAgent_Trade.h"

#include "AgentServer.h"

#include <QV/Agent/AgentDocuments.h>
#include <QV/Agent/AgentLog.h>
#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {

namespace {

std::mutex g_timesMutex;
AgentTimes g_times;

constexpr long long kMaxRetryPauseMs = 30000;

// The leading sign and digits of a text as a number; 0 when it does not begin so.
int leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > 65535 || value < -65535) return 0;
    return static_cast<int>(value);
}

} // namespace

AgentTimes agentDefaultTimes()
{
    std::lock_guard<std::mutex> lock(g_timesMutex);
    return g_times;
}

void setAgentDefaultTimes(const AgentTimes& times)
{
    std::lock_guard<std::mutex> lock(g_timesMutex);
    g_times = times;
}

AdapterAgent_Trade::AdapterAgent_Trade(const AdapterParams& params, const AgentTimes& times)
    : TradeAdapter(params), m_times(times)
{
    m_client = m_params.m_userProductInfo == "agent";
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(2, 2);

    std::vector<std::string> addresses;
    splitString(m_params.m_tradeAddrs, ";", addresses);
    std::vector<std::string> parts;
    if (!addresses.empty()) splitString(addresses.front(), ":", parts);
    if (parts.size() < 3 || parts[1].size() < 3) {
        AGENT_LOG_ERROR("ip addr is less,please check");
    } else {
        m_host = parts[1].substr(2);
        m_port = leadingNumber(parts[2]);
        // A client needs a real port; a server may ask for any free one with 0.
        m_addressOk = !m_host.empty() && (m_client ? m_port > 0 : m_port >= 0);
        if (!m_addressOk) AGENT_LOG_ERROR("no usable trade address in \"%s\"", m_params.m_tradeAddrs.c_str());
    }
    splitString(m_params.m_allowedPeers, ",", m_allowed);
    if (!m_client) {
        if (m_allowed.empty())
            AGENT_LOG_WARN("AdapterAgent_Trade %s: no allowedPeers configured, only bridge agents on this machine are "
                           "admitted; record packages travel unencrypted, keep them on a trusted network",
                           m_params.m_adapterID.c_str());
        if (m_addressOk) makeServer();
    }
    AGENT_LOG_INFO("AdapterAgent_Trade start ");
}

AdapterAgent_Trade::~AdapterAgent_Trade()
{
    boost::shared_ptr<TradeAdapterAgentApi> api;
    boost::shared_ptr<AgentServer> server;
    {
        std::lock_guard<std::mutex> lock(m_apiMutex);
        api = m_Api;
        server = m_agentServer;
    }
    if (api) api->stop();
    if (server) server->stopServer();
    if (m_engine->threadGroup().is_this_thread_in()) {
        // The last reference went on one of our own threads: stop here, join elsewhere.
        m_engine->netIO().stop();
        m_engine->appIO().stop();
        boost::shared_ptr<Rpc::RpcEngine> engine = m_engine;
        std::thread([engine] { engine->uninit(); }).detach();
    } else {
        m_engine->uninit();
    }
}

int AdapterAgent_Trade::status() const { return __atomic_load_n(const_cast<const int32_t*>(&m_status), __ATOMIC_SEQ_CST); }
void AdapterAgent_Trade::setStatus(int status)
{
    __atomic_store_n(const_cast<int32_t*>(&m_status), status, __ATOMIC_SEQ_CST);
}

void AdapterAgent_Trade::makeServer()
{
    std::vector<boost::asio::ip::address> allowed;
    for (const std::string& text : m_allowed) {
        boost::system::error_code ec;
        const auto address = boost::asio::ip::make_address(text, ec);
        if (ec)
            AGENT_LOG_ERROR("allowedPeers: \"%s\" is not an IP address; ignored", text.c_str());
        else
            allowed.push_back(address);
    }
    auto server = boost::make_shared<AgentServer>(m_engine, m_host, m_port, allowed);
    server->setAdapter(this);
    server->start();
    std::lock_guard<std::mutex> lock(m_apiMutex);
    m_agentServer = server;
}

int AdapterAgent_Trade::serverPort()
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    return m_agentServer ? m_agentServer->listenPort(0) : -1;
}

bool AdapterAgent_Trade::makeLogin(UserLoginReq& req, std::string& why) const
{
    std::memset(&req, 0, sizeof req);
    // A setting that does not fit is refused rather than sent cut.
    if (m_params.m_brokerID.size() >= sizeof req.m_brokerID) {
        why = "brokerID is longer than " + std::to_string(sizeof req.m_brokerID - 1) + " characters";
        return false;
    }
    if (m_params.m_investorID.size() >= sizeof req.m_accountID) {
        why = "investorID is longer than " + std::to_string(sizeof req.m_accountID - 1) + " characters";
        return false;
    }
    if (m_params.m_passwordT.size() >= sizeof req.m_password) {
        why = "the trade password is longer than " + std::to_string(sizeof req.m_password - 1) + " characters";
        return false;
    }
    setText(req.m_brokerID, m_params.m_brokerID);
    setText(req.m_accountID, m_params.m_investorID);
    setText(req.m_password, m_params.m_passwordT);
    return true;
}

boost::shared_ptr<TradeAdapterAgentApi> AdapterAgent_Trade::api()
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    return m_Api;
}

int AdapterAgent_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() == Online) return 0;
    setStartError(std::string());
    if (!m_addressOk) {
        AGENT_LOG_ERROR("[%s] start refused: no usable trade address", m_params.m_adapterID.c_str());
        setStartError("no usable trade address");
        setStatus(LoggedOut);
        return -1;
    }
    UserLoginReq req;
    std::string why;
    if (!makeLogin(req, why)) {
        AGENT_LOG_ERROR("[%s] start refused: %s", m_params.m_adapterID.c_str(), why.c_str());
        setStartError(why);
        setStatus(LoggedOut);
        return -1;
    }
    setStatus(Connected);

    if (!m_client) {
        boost::shared_ptr<AgentServer> server;
        {
            std::lock_guard<std::mutex> guard(m_apiMutex);
            server = m_agentServer;
        }
        // A stopped server does not listen again: a new one takes its place.
        if (!server || server->stopped()) {
            makeServer();
            std::lock_guard<std::mutex> guard(m_apiMutex);
            server = m_agentServer;
        }
        // Bridge agents can only come to a server that listens: a port another program holds
        // is a failed start, not a quiet wait (the server keeps trying to bind meanwhile).
        if (server->listenPort(0) < 0) {
            const std::string reason =
                "cannot listen on " + m_host + ":" + std::to_string(m_port) + " (address in use or not local)";
            AGENT_LOG_ERROR("[%s] start failed: %s", m_params.m_adapterID.c_str(), reason.c_str());
            setStartError(reason);
            setStatus(LoggedOut);
            return -1;
        }
        // The login goes to the agents connected now. No agent yet is not a failed start: an
        // agent that connects later makes the adapter ready.
        server->LogIn(&req);
        return 0;
    }

    isStart = true;
    m_retryPauseMs = m_times.reloginPause.count();
    auto api = TradeAdapterAgentApi::create(m_engine, m_host, static_cast<uint16_t>(m_port), m_times.client);
    connectApi(*api);
    boost::shared_ptr<TradeAdapterAgentApi> old;
    {
        std::lock_guard<std::mutex> guard(m_apiMutex);
        old = m_Api;
        m_Api = api;
    }
    if (old) old->stop();
    api->connect();
    {
        // The login needs the link: wait for it a bounded while, then log in either way.
        std::unique_lock<std::mutex> link(m_linkMutex);
        m_linkUp.wait_for(link, m_times.connectWait, [&] { return api->isConnected(); });
    }
    bson::BSONObj error;
    const int ret = api->LogIn(&req, m_params.m_adapterID, &error);
    if (!error.isEmpty() || ret != 0) {
        AGENT_LOG_ERROR("[%s]login fail, %s", m_params.m_adapterID.c_str(),
                        error.isEmpty() ? ("ret " + std::to_string(ret)).c_str() : error.toString().c_str());
        setStatus(LoggedOut);
        if (error.getIntField("errno") == Rpc::RPC_ERROR_DISCONNECTED) {
            // The link was not up yet: log in once it is.
            isStart = false;
            if (api->isConnected()) scheduleRelogin(std::chrono::milliseconds(0));
        }
    } else {
        AGENT_LOG_INFO("login success,%s", m_params.m_adapterID.c_str());
        setStatus(Online);
    }
    return ret;
}

void AdapterAgent_Trade::connectApi(TradeAdapterAgentApi& a)
{
    a.sigConnected.connect([this] { onRspFrontConnectedFun(); });
    a.sigDisconnected.connect([this] { onRspFrontDisconnectedFun(); });
    a.rtnOrder.connect([this](const OrderRtn& r) { sigOrderRtn(&r); });
    a.rtnTrade.connect([this](const TradeRtn& r) { sigTradeRtn(&r); });
    a.onRspUserLogin.connect([this](const UserLoginRsp& r, const RspInfo& i) { sigUserLogin(&r, &i); });
    a.onRspUserLogout.connect([this](const UserLogoutRsp& r, const RspInfo& i) { sigUserLogout(&r, &i); });
    a.onRspOrderInsert.connect([this](const OrderInsert& r, const RspInfo& i) { sigOrderInsert(&r, &i); });
    a.onRspOrderCancel.connect([this](const OrderCancel& r, const RspInfo& i) { sigOrderCancel(&r, &i); });
    // An agent marks a query without rows with -999: the host gets a null row and no error.
    auto rows = [](auto& signal) {
        return [&signal](const auto* r, const RspInfo& i, const bool& last) {
            if (r && i.m_errorID == -999) {
                RspInfo info = i;
                info.m_errorID = 0;
                signal(nullptr, &info, last);
            } else {
                signal(r, &i, last);
            }
        };
    };
    a.onRspQryOrder.connect(rows(sigQryOrder));
    a.onRspQryTrade.connect(rows(sigQryTrade));
    a.onRspQryInvestorPosition.connect(rows(sigQryPosition));
    a.onRspQryInvestorPositionDetails.connect(rows(sigQryPositionDetails));
    a.onRspQryTradingAccount.connect(rows(sigQryTradingAccount));
}

void AdapterAgent_Trade::onRspFrontConnectedFun()
{
    sigConnected(std::string(), std::string());
    {
        std::lock_guard<std::mutex> link(m_linkMutex);
        m_linkUp.notify_all();
    }
    AGENT_LOG_WARN("AdapterAgent_Trade onRspFrontConnectedFun, m_userProductInfo = [%s], m_status =[%d], isStart =[%d]",
                   m_params.m_userProductInfo.c_str(), status(), isStart.load() ? 1 : 0);
    if (status() == Online) return;
    if (m_client && !isStart) {
        AGENT_LOG_WARN("AdapterAgent_Trade onRspFrontConnectedFun, AdapterAgent_Trade::reconnect");
        scheduleRelogin(m_times.reloginPause);
    }
}

void AdapterAgent_Trade::onRspFrontDisconnectedFun()
{
    isStart = false;
    AGENT_LOG_WARN("AdapterAgent_Trade onRspFrontDisconnectedFun:[%s]", m_params.m_name.c_str());
    setStatus(LoggedOut);
    sigDisconnected(std::string(), std::string(), 0);
}

void AdapterAgent_Trade::scheduleRelogin(std::chrono::milliseconds delay)
{
    if (m_reloginScheduled.exchange(true)) return;
    auto timer = std::make_shared<boost::asio::steady_timer>(m_engine->appIO());
    timer->expires_after(delay);
    boost::weak_ptr<AdapterAgent_Trade> weak = weak_from_this();
    timer->async_wait([weak, timer](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (!self) return;
        self->m_reloginScheduled = false;
        if (!ec) self->reconnect();
    });
}

void AdapterAgent_Trade::reconnect()
{
    auto a = api();
    if (!a) {
        AGENT_LOG_ERROR("reconnect m_Api is null !!!");
        return;
    }
    if (status() == Online) return;
    AGENT_LOG_INFO("start reconnect");
    UserLoginReq req;
    std::string why;
    if (!makeLogin(req, why)) return;
    bson::BSONObj error;
    const int ret = a->LogIn(&req, m_params.m_adapterID, &error);
    if (error.isEmpty() && ret == 0) {
        AGENT_LOG_INFO("登陆成功");
        setStatus(Online);
        m_retryPauseMs = m_times.reloginPause.count();
        return;
    }
    setStatus(LoggedOut);
    AGENT_LOG_ERROR("登陆失败, %s,status set to %d",
                    error.isEmpty() ? ("ret " + std::to_string(ret)).c_str() : error.toString().c_str(), status());
    // Retried while the link stays up, each pause twice the last up to half a minute.
    if (a == api() && a->isConnected()) {
        const long long pause = m_retryPauseMs.load();
        m_retryPauseMs = std::min(kMaxRetryPauseMs, std::max<long long>(1, pause) * 2);
        scheduleRelogin(std::chrono::milliseconds(pause));
    }
}

int AdapterAgent_Trade::stop()
{
    setStatus(LoggedOut);
    AGENT_LOG_INFO("AdapterAgent_Trade  stop,status set to %d", static_cast<int>(LoggedOut));
    if (!m_client) {
        boost::shared_ptr<AgentServer> server;
        {
            std::lock_guard<std::mutex> lock(m_apiMutex);
            server = m_agentServer;
        }
        return server ? server->stopServer() : 0;
    }
    isStart = false;
    boost::shared_ptr<TradeAdapterAgentApi> a;
    {
        std::lock_guard<std::mutex> lock(m_apiMutex);
        a.swap(m_Api);
    }
    if (a) a->stop();
    return 0;
}

int AdapterAgent_Trade::join() { return status() == Online ? 0 : -1; }

#define QV_AGENT_FORWARD(Name, Type, Null, ClientCall, ServerCall)                     \
    int AdapterAgent_Trade::Name(const Type* req, int requestId)                       \
    {                                                                                  \
        (void)requestId;                                                               \
        if (!req) {                                                                    \
            AGENT_LOG_ERROR(Null);                                                     \
            return -1;                                                                 \
        }                                                                              \
        if (!m_client) {                                                               \
            boost::shared_ptr<AgentServer> server;                                     \
            {                                                                          \
                std::lock_guard<std::mutex> lock(m_apiMutex);                          \
                server = m_agentServer;                                                \
            }                                                                          \
            return server ? server->ServerCall : -1;                                   \
        }                                                                              \
        auto a = api();                                                                \
        if (!a) return -1;                                                             \
        a->ClientCall;                                                                 \
        return 0;                                                                      \
    }

QV_AGENT_FORWARD(reqOrderInsert, OrderInsert, "receive a null OrderInsertReq", reqOrderInsert(req), reqOrderInsert(req))
QV_AGENT_FORWARD(reqOrderCancel, OrderCancel, "receive a null OrderCancelReq", reqOrderCancel(req), reqOrderCancel(req))
QV_AGENT_FORWARD(reqQryOrder, OrderQryReq, "receive a null OrderQryReq", reqQryOrder(req, requestId),
                 reqQryOrder(req, requestId))
QV_AGENT_FORWARD(reqQryTrade, TradeQryReq, "receive a null TradeQryReq", reqQryTrade(req, requestId),
                 reqQryTrade(req, requestId))
QV_AGENT_FORWARD(reqQryPosition, PositionQryReq, "receive a null PositionQryReq", reqQryPosition(req, requestId),
                 reqQryPosition(req, requestId))
QV_AGENT_FORWARD(reqQryPositionDetails, PositionDetailsQryReq, "receive a null reqQryPositionDetails",
                 reqQryPositionDetails(req, requestId), reqQryPositionDetails(req, requestId))
QV_AGENT_FORWARD(reqQryTradingAccount, AccountQryReq, "receive a null AccountQryReq",
                 reqQryTradingAccount(req, requestId), reqQryTradingAccount(req, requestId))
#undef QV_AGENT_FORWARD

} // namespace Adapter
} // namespace Base
} // namespace QV
