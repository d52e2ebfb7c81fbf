#pragma once

// The client of a remote trade agent: logs in with a synchronous RPC call, posts requests
// with their records as BSON documents, and raises the agent's pushes as records.
// Every query gets exactly one final answer: its last row, or a null row with the error
// when its post fails or no last row came within the query time-out; rows that come after
// that are dropped. An order or cancel whose post could not be sent is answered once with
// the error. Signals are raised on the engine's network threads; records live for the call.
// Always owned by a boost::shared_ptr (create).

#include <QV/Base/Adapter/TradeRecords.h>

#include <qvbson/bson.h>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
}
namespace Adapter {

struct AgentClientTimes {
    std::chrono::milliseconds answerTimeout{60000};  // the login call and every post
    std::chrono::milliseconds queryTimeout{60000};   // from a query's post to its last row
    std::chrono::milliseconds reconnectDelay{5000};  // between connection attempts
};

class TradeAdapterAgentApi : public boost::enable_shared_from_this<TradeAdapterAgentApi> {
public:
    class Impl;

    static boost::shared_ptr<TradeAdapterAgentApi> create(boost::shared_ptr<Rpc::RpcEngine> engine,
                                                          const std::string& host, uint16_t port,
                                                          const AgentClientTimes& times = AgentClientTimes());
    ~TradeAdapterAgentApi();
    TradeAdapterAgentApi(const TradeAdapterAgentApi&) = delete;
    TradeAdapterAgentApi& operator=(const TradeAdapterAgentApi&) = delete;

    // Any thread: starts connecting in the background (and again after every loss).
    void connect();
    // Any thread, not a signal's slot: ends the connection and the reconnecting; waiting
    // queries are answered with the error.
    void stop();
    bool isConnected() const;

    // Any thread but the network threads; blocks up to the answer time-out. The agent's
    // "ret" (0 when absent); on an RPC error the error document goes to *error and the
    // result is 0; an answer whose "ret" is not an int32 gives -1 and an error document.
    int LogIn(const UserLoginReq* req, const std::string& adapterType, bson::BSONObj* error);

    // Any thread; post and return at once.
    void reqOrderInsert(const OrderInsert* req);
    void reqOrderCancel(const OrderCancel* req);
    void reqQryOrder(const OrderQryReq* req, int requestId);
    void reqQryTrade(const TradeQryReq* req, int requestId);
    void reqQryPosition(const PositionQryReq* req, int requestId);
    void reqQryPositionDetails(const PositionDetailsQryReq* req, int requestId);
    void reqQryTradingAccount(const AccountQryReq* req, int requestId);

    // The push function: one push document of the agent. Never raises.
    void onPush(const std::string& name, const bson::BSONObj& params);

    boost::signals2::signal<void()> sigConnected;
    boost::signals2::signal<void()> sigDisconnected;
    boost::signals2::signal<void(const OrderRtn&)> rtnOrder;
    boost::signals2::signal<void(const TradeRtn&)> rtnTrade;
    boost::signals2::signal<void(const UserLoginRsp&, const RspInfo&)> onRspUserLogin;
    boost::signals2::signal<void(const UserLogoutRsp&, const RspInfo&)> onRspUserLogout;
    boost::signals2::signal<void(const OrderInsert&, const RspInfo&)> onRspOrderInsert;
    boost::signals2::signal<void(const OrderUpdate&, const RspInfo&)> onRspOrderUpdate;
    boost::signals2::signal<void(const OrderCancel&, const RspInfo&)> onRspOrderCancel;
    // Query rows; the record is null for the final answer of a failed or timed-out query.
    boost::signals2::signal<void(const OrderQryRsp*, const RspInfo&, const bool&)> onRspQryOrder;
    boost::signals2::signal<void(const TradeQryRsp*, const RspInfo&, const bool&)> onRspQryTrade;
    boost::signals2::signal<void(const PositionQryRsp*, const RspInfo&, const bool&)> onRspQryInvestorPosition;
    boost::signals2::signal<void(const PositionDetailsQryRsp*, const RspInfo&, const bool&)> onRspQryInvestorPositionDetails;
    boost::signals2::signal<void(const AccountQryRsp*, const RspInfo&, const bool&)> onRspQryTradingAccount;

private:
    enum class QueryKind { Order, Trade, Position, PositionDetails, TradingAccount };
    struct Pending;

    TradeAdapterAgentApi(boost::shared_ptr<Rpc::RpcEngine> engine, const AgentClientTimes& times);
    void postQuery(QueryKind kind, const char* cmd, const bson::BSONObj& params, int requestId);
    // Takes the query's entry out; only whoever took it answers.
    bool takeQuery(int requestId, QueryKind kind, bool last);
    void failQuery(int requestId, int errorId, const std::string& message);
    void raiseNullRow(QueryKind kind, const RspInfo& info);
    template <class Rsp>
    void handleRow(const bson::BSONObj& params, QueryKind kind, const char* name,
                   boost::signals2::signal<void(const Rsp*, const RspInfo&, const bool&)>& signal);

    boost::shared_ptr<Rpc::RpcEngine> m_engine;
    AgentClientTimes m_times;
    boost::shared_ptr<Impl> m_impl;
    std::unordered_map<std::string, std::function<void(const bson::BSONObj&)>> m_pushFuncs;
    std::mutex m_pendingMutex;
    std::map<int, std::shared_ptr<Pending>> m_pending;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
