#pragma once

// The synchronous agent adapter: every TradeAdapterEx request it serves is one blocking RPC
// call to the remote trade agent named by the first "/tradeAddrs" entry
// ("tcp://host:port"); the answer comes back before the call returns. Requests from any
// host thread, also several at once; start and stop from the host's thread, never from a
// slot of the connection signals.

#include <QV/Agent/TradeAdapterExAgentApi.h>
#include <QV/Base/Adapter/TradeAdapterEx.h>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

class AdapterExAgent_Trade : public TradeAdapterEx {
public:
    explicit AdapterExAgent_Trade(const AdapterParams& params);
    ~AdapterExAgent_Trade() override;

    int start() override;
    int stop() override;
    int join() override;

    RspInfo login(UserInfo* user) override;
    RspInfo reqOrderInsert(OrderInsertEx* req) override;
    RspInfo reqOrderCancel(OrderCancelEx* req) override;
    RspInfo reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last) override;
    RspInfo reqQryTransferSerial(TransferSerialReqEx* req, std::list<TransferSerialRspEx>& rows) override;
    RspInfo reqReleaseHoldOrder(ReleaseHoldOrderReqEx* req, ReleaseHoldOrderRspEx& rsp) override;
    RspInfo reqQryPositionDetails(PositionQryReqEx* req, std::list<PositionDetailsQryRspEx>& rows, bool& last) override;

    const std::string& agentHost() const { return m_host; }
    int agentPort() const { return m_port; }

private:
    void onRspFrontConnectedFun();
    void onRspFrontDisconnectedFun();
    void shutDown();
    boost::shared_ptr<TradeAdapterExAgentApi> api();
    // The result of a call: the RPC or reading error, or the agent's header.
    RspInfo outcome(const char* what, const bson::BSONObj& err, const RspInfo& header);

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    std::string m_host;
    int m_port = 0;
    boost::shared_ptr<TradeAdapterExAgentApi> m_api;
    bool m_running = false;
    std::chrono::milliseconds m_timeout{60000};
    std::mutex m_apiMutex; // guards m_api for the request threads
};

} // namespace Adapter
} // namespace Base
} // namespace QV
