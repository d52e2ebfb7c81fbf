#pragma once

#include <QV/Agent/TradeAdapterAgentApi.h>
#include <QV/Base/Adapter/TradeAdapter.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class AgentServer;

struct AgentTimes {
    AgentClientTimes client;
    std::chrono::milliseconds reloginPause{2000};   // after the agent link came back
    std::chrono::milliseconds connectWait{5000};    // start waits this long for the link first
};

// The default times of adapters made from now on (tests shorten them).
AgentTimes agentDefaultTimes();
void setAgentDefaultTimes(const AgentTimes& times);

// Hands the host's orders, cancels and queries to a remote agent. "/userProductInfo" equal
// to "agent": client of the trade agent's RPC server at the first "/tradeAddrs" address;
// anything else: a server there that bridge agents connect to. The status is READY while
// logged in (client) or while a bridge agent is connected (server).
// start, stop, join and the requests: the host's threads. Signals: the engine's threads.
class AdapterAgent_Trade : public TradeAdapter, public boost::enable_shared_from_this<AdapterAgent_Trade> {
public:
    explicit AdapterAgent_Trade(const AdapterParams& params, const AgentTimes& times = agentDefaultTimes());
    ~AdapterAgent_Trade() override;

    int start() override;
    int stop() override;
    // 0 while READY, else -1; does not wait.
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    bool clientMode() const { return m_client; }
    // Server mode: the port the server listens on (-1 without a server).
    int serverPort();
    int status() const;

private:
    friend class AgentServer;

    void setStatus(int status);
    bool makeLogin(UserLoginReq& req, std::string& why) const;
    boost::shared_ptr<TradeAdapterAgentApi> api();
    void connectApi(TradeAdapterAgentApi& api);
    void makeServer();
    void scheduleRelogin(std::chrono::milliseconds delay);
    void reconnect();
    void onRspFrontConnectedFun();
    void onRspFrontDisconnectedFun();

    std::atomic<bool> isStart{false};
    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::string m_host;
    int m_port = 0;
    bool m_addressOk = false;
    bool m_client = false;
    AgentTimes m_times;
    std::mutex m_apiMutex;
    boost::shared_ptr<TradeAdapterAgentApi> m_Api;
    boost::shared_ptr<AgentServer> m_agentServer;
    std::vector<std::string> m_allowed;
    std::atomic<bool> m_reloginScheduled{false};
    std::atomic<long long> m_retryPauseMs{0};
    std::mutex m_linkMutex;
    std::condition_variable m_linkUp;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
