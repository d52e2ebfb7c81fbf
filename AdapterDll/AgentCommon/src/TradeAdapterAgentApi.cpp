#include <QV/Agent/TradeAdapterAgentApi.h>

#include <QV/Agent/AgentDocuments.h>
#include <QV/Agent/AgentLog.h>
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <QV/Base/Rpc/RpcTypes.h>

#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
constexpr auto kQuickLZ = static_cast<Common::COMPRESS_TYPE>(4);
constexpr auto kPlain = static_cast<Common::COMPRESS_TYPE>(0);

RspInfo errorInfo(int requestId, int errorId, const std::string& message)
{
    RspInfo info{};
    info.m_requestID = requestId;
    info.m_errorID = errorId;
    copyTextCut(info.m_errorMsg, sizeof info.m_errorMsg, message.data(), message.size());
    return info;
}

// The error number and text of an RPC error document.
void describe(const bson::BSONObj& error, int& errorId, std::string& message)
{
    const bson::BSONElement no = error.getField("errno");
    errorId = no.isNumber() ? no.numberInt() : -1;
    if (errorId == 0) errorId = -1;
    const bson::BSONElement msg = error.getField("errmsg");
    message = msg.type() == bson::String ? msg.str() : error.getStringField("error");
    if (message.empty()) message = "agent request failed";
}
} // namespace

// The RPC client: reports connection changes to its API, which it holds weakly.
class TradeAdapterAgentApi::Impl : public Rpc::RpcClient {
public:
    Impl(boost::shared_ptr<Rpc::RpcEngine> engine, const std::string& host, unsigned port)
        : Rpc::RpcClient(std::move(engine), host, port)
    {
    }
    boost::weak_ptr<TradeAdapterAgentApi> m_api;
    std::atomic<bool> m_up{false};

protected:
    void onConnected(boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        Rpc::RpcClient::onConnected(connection);
        m_up = true;
        if (auto api = m_api.lock()) api->sigConnected();
    }
    void onDisconnected(const boost::system::error_code& ec, boost::shared_ptr<Rpc::NetConnection> connection) override
    {
        // A failed attempt is no loss: only a connection that was up is reported.
        if (m_up.exchange(false)) {
            if (auto api = m_api.lock()) api->sigDisconnected();
        }
        Rpc::RpcClient::onDisconnected(ec, connection);
    }
};

struct TradeAdapterAgentApi::Pending {
    QueryKind kind;
    std::unique_ptr<boost::asio::steady_timer> timer;
};

boost::shared_ptr<TradeAdapterAgentApi> TradeAdapterAgentApi::create(boost::shared_ptr<Rpc::RpcEngine> engine,
                                                                     const std::string& host, uint16_t port,
                                                                     const AgentClientTimes& times)
{
    boost::shared_ptr<TradeAdapterAgentApi> api(new TradeAdapterAgentApi(engine, times));
    api->m_impl = boost::make_shared<Impl>(engine, host, port);
    api->m_impl->m_api = api;
    api->m_impl->setAnswerTimeout(times.answerTimeout);
    api->m_impl->setReconnectDelay(times.reconnectDelay);
    boost::weak_ptr<TradeAdapterAgentApi> weak = api;
    api->m_impl->setPushFunc([weak](const std::string& name, const bson::BSONObj& params) {
        if (auto self = weak.lock()) self->onPush(name, params);
    });
    return api;
}

TradeAdapterAgentApi::TradeAdapterAgentApi(boost::shared_ptr<Rpc::RpcEngine> engine, const AgentClientTimes& times)
    : m_engine(std::move(engine)), m_times(times)
{
    auto simple = [](const char* key, auto& signal, auto record) {
        return [key, &signal, record](const bson::BSONObj& params) {
            auto r = record;
            std::memset(&r, 0, sizeof r);
            fromBson(params.getField(key), r);
            signal(r);
        };
    };
    m_pushFuncs["rtnOrder"] = simple("rtn", rtnOrder, OrderRtn{});
    m_pushFuncs["rtnTrade"] = simple("rtn", rtnTrade, TradeRtn{});
    auto answer = [](auto& signal, auto record) {
        return [&signal, record](const bson::BSONObj& params) {
            auto r = record;
            std::memset(&r, 0, sizeof r);
            RspInfo info{};
            fromBson(params.getField("pRsp"), r);
            fromBson(params.getField("pRspInfo"), info);
            signal(r, info);
        };
    };
    m_pushFuncs["onRspUserLogin"] = answer(onRspUserLogin, UserLoginRsp{});
    m_pushFuncs["onRspUserLogout"] = answer(onRspUserLogout, UserLogoutRsp{});
    m_pushFuncs["onRspOrderInsert"] = answer(onRspOrderInsert, OrderInsert{});
    m_pushFuncs["onRspOrderUpdate"] = answer(onRspOrderUpdate, OrderUpdate{});
    m_pushFuncs["onRspOrderCancel"] = answer(onRspOrderCancel, OrderCancel{});
    m_pushFuncs["onRspQryOrder"] = [this](const bson::BSONObj& p) { handleRow(p, QueryKind::Order, "onRspQryOrder", onRspQryOrder); };
    m_pushFuncs["onRspQryTrade"] = [this](const bson::BSONObj& p) { handleRow(p, QueryKind::Trade, "onRspQryTrade", onRspQryTrade); };
    m_pushFuncs["onRspQryInvestorPosition"] = [this](const bson::BSONObj& p) {
        handleRow(p, QueryKind::Position, "onRspQryInvestorPosition", onRspQryInvestorPosition);
    };
    m_pushFuncs["onRspQryInvestorPositionDetails"] = [this](const bson::BSONObj& p) {
        handleRow(p, QueryKind::PositionDetails, "onRspQryInvestorPositionDetails", onRspQryInvestorPositionDetails);
    };
    m_pushFuncs["onRspQryTradingAccount"] = [this](const bson::BSONObj& p) {
        handleRow(p, QueryKind::TradingAccount, "onRspQryTradingAccount", onRspQryTradingAccount);
    };
}

TradeAdapterAgentApi::~TradeAdapterAgentApi()
{
    if (m_impl) m_impl->stop();
}

void TradeAdapterAgentApi::connect() { m_impl->start(); }

void TradeAdapterAgentApi::stop()
{
    m_impl->stop();
    std::map<int, std::shared_ptr<Pending>> left;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        left.swap(m_pending);
    }
    for (auto& p : left) {
        if (p.second->timer) p.second->timer->cancel();
        raiseNullRow(p.second->kind, errorInfo(p.first, Rpc::RPC_ERROR_DISCONNECTED, "RPC_ERROR_DISCONNECTED"));
    }
}

bool TradeAdapterAgentApi::isConnected() const { return m_impl->m_up.load(); }

int TradeAdapterAgentApi::LogIn(const UserLoginReq* req, const std::string& adapterType, bson::BSONObj* error)
{
    if (!req) return -1;
    bson::BSONObjBuilder b;
    toBson(b, "req", *req);
    b.appendBinData("adapterType", static_cast<int>(adapterType.size()), bson::BinDataGeneral, adapterType.data());
    try {
        const bson::BSONObj answer = m_impl->call("LogIn", b.obj(), kPlain);
        const bson::BSONElement ret = answer.getField("ret");
        if (ret.eoo()) return 0;
        if (ret.type() != bson::NumberInt) {
            if (error) *error = BSON("errno" << -1 << "errmsg" << "the agent's ret is not an int32");
            return -1;
        }
        return ret.Int();
    } catch (const bson::BSONObj& e) {
        if (error) *error = e.getOwned();
        return 0;
    } catch (const std::exception& e) {
        if (error) *error = BSON("errno" << -1 << "errmsg" << std::string(e.what()));
        return -1;
    }
}

void TradeAdapterAgentApi::reqOrderInsert(const OrderInsert* req)
{
    if (!req) return;
    bson::BSONObjBuilder b;
    toBson(b, "pReq", *req);
    boost::weak_ptr<TradeAdapterAgentApi> weak = shared_from_this();
    const OrderInsert copy = *req;
    m_impl->post("reqOrderInsert", b.obj(),
                 [weak, copy](const bson::BSONObj&, const bson::BSONObj& error, const bool&) {
                     // Only a request that never left has no answer coming from the agent.
                     if (error.isEmpty() || error.getIntField("errno") != Rpc::RPC_ERROR_DISCONNECTED) return;
                     auto self = weak.lock();
                     if (!self) return;
                     int no;
                     std::string message;
                     describe(error, no, message);
                     self->onRspOrderInsert(copy, errorInfo(0, no, message));
                 },
                 kQuickLZ);
}

void TradeAdapterAgentApi::reqOrderCancel(const OrderCancel* req)
{
    if (!req) return;
    bson::BSONObjBuilder b;
    toBson(b, "pReq", *req);
    boost::weak_ptr<TradeAdapterAgentApi> weak = shared_from_this();
    const OrderCancel copy = *req;
    m_impl->post("reqOrderCancel", b.obj(),
                 [weak, copy](const bson::BSONObj&, const bson::BSONObj& error, const bool&) {
                     if (error.isEmpty() || error.getIntField("errno") != Rpc::RPC_ERROR_DISCONNECTED) return;
                     auto self = weak.lock();
                     if (!self) return;
                     int no;
                     std::string message;
                     describe(error, no, message);
                     self->onRspOrderCancel(copy, errorInfo(0, no, message));
                 },
                 kQuickLZ);
}

#define QV_AGENT_QUERY(Name, Type, Kind)                                            \
    void TradeAdapterAgentApi::Name(const Type* req, int requestId)                 \
    {                                                                               \
        if (!req) return;                                                           \
        bson::BSONObjBuilder b;                                                     \
        toBson(b, "pReq", *req);                                                    \
        b.append("nRequestID", requestId);                                          \
        postQuery(QueryKind::Kind, #Name, b.obj(), requestId);                      \
    }
QV_AGENT_QUERY(reqQryOrder, OrderQryReq, Order)
QV_AGENT_QUERY(reqQryTrade, TradeQryReq, Trade)
QV_AGENT_QUERY(reqQryPosition, PositionQryReq, Position)
QV_AGENT_QUERY(reqQryPositionDetails, PositionDetailsQryReq, PositionDetails)
QV_AGENT_QUERY(reqQryTradingAccount, AccountQryReq, TradingAccount)
#undef QV_AGENT_QUERY

void TradeAdapterAgentApi::postQuery(QueryKind kind, const char* cmd, const bson::BSONObj& params, int requestId)
{
    auto pending = std::make_shared<Pending>();
    pending->kind = kind;
    pending->timer = std::make_unique<boost::asio::steady_timer>(m_engine->netIO());
    std::shared_ptr<Pending> replaced;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        auto& slot = m_pending[requestId];
        replaced = slot;
        slot = pending;
    }
    if (replaced) {
        replaced->timer->cancel();
        raiseNullRow(replaced->kind, errorInfo(requestId, -1, "replaced by a new query with the same request id"));
    }
    boost::weak_ptr<TradeAdapterAgentApi> weak = shared_from_this();
    std::weak_ptr<Pending> entry = pending;
    pending->timer->expires_after(m_times.queryTimeout);
    pending->timer->async_wait([weak, entry, requestId](const boost::system::error_code& ec) {
        if (ec) return;
        auto self = weak.lock();
        auto mine = entry.lock();
        if (!self || !mine) return;
        {
            std::lock_guard<std::mutex> lock(self->m_pendingMutex);
            auto it = self->m_pending.find(requestId);
            if (it == self->m_pending.end() || it->second != mine) return;
        }
        self->failQuery(requestId, Rpc::RPC_ERROR_TIMEOUT, "RPC_ERROE_TIMEOUT");
    });
    m_impl->post(cmd, params,
                 [weak, requestId](const bson::BSONObj&, const bson::BSONObj& error, const bool&) {
                     if (error.isEmpty()) return;
                     auto self = weak.lock();
                     if (!self) return;
                     int no;
                     std::string message;
                     describe(error, no, message);
                     self->failQuery(requestId, no, message);
                 },
                 kQuickLZ);
}

bool TradeAdapterAgentApi::takeQuery(int requestId, QueryKind kind, bool last)
{
    std::lock_guard<std::mutex> lock(m_pendingMutex);
    auto it = m_pending.find(requestId);
    if (it == m_pending.end() || it->second->kind != kind) return false;
    if (last) {
        it->second->timer->cancel();
        m_pending.erase(it);
    }
    return true;
}

void TradeAdapterAgentApi::failQuery(int requestId, int errorId, const std::string& message)
{
    std::shared_ptr<Pending> taken;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        auto it = m_pending.find(requestId);
        if (it == m_pending.end()) return;
        taken = it->second;
        m_pending.erase(it);
    }
    taken->timer->cancel();
    AGENT_LOG_WARN("query %d ended without its last row: %d %s", requestId, errorId, message.c_str());
    raiseNullRow(taken->kind, errorInfo(requestId, errorId, message));
}

void TradeAdapterAgentApi::raiseNullRow(QueryKind kind, const RspInfo& info)
{
    const bool last = true;
    switch (kind) {
    case QueryKind::Order: onRspQryOrder(nullptr, info, last); break;
    case QueryKind::Trade: onRspQryTrade(nullptr, info, last); break;
    case QueryKind::Position: onRspQryInvestorPosition(nullptr, info, last); break;
    case QueryKind::PositionDetails: onRspQryInvestorPositionDetails(nullptr, info, last); break;
    case QueryKind::TradingAccount: onRspQryTradingAccount(nullptr, info, last); break;
    }
}

template <class Rsp>
void TradeAdapterAgentApi::handleRow(const bson::BSONObj& params, QueryKind kind, const char* name,
                                     boost::signals2::signal<void(const Rsp*, const RspInfo&, const bool&)>& signal)
{
    Rsp record;
    std::memset(&record, 0, sizeof record);
    RspInfo info{};
    fromBson(params.getField("pRsp"), record);
    fromBson(params.getField("pRspInfo"), info);
    const bson::BSONElement last = params.getField("bIsLast");
    if (last.eoo()) throw bson::BSONException("key bIsLast: missing");
    const bool isLast = last.Bool();
    if (!takeQuery(info.m_requestID, kind, isLast)) {
        AGENT_LOG_WARN("%s: dropped a row of request %d, which is not waiting for rows", name, info.m_requestID);
        return;
    }
    signal(&record, info, isLast);
}

void TradeAdapterAgentApi::onPush(const std::string& name, const bson::BSONObj& params)
{
    const auto it = m_pushFuncs.find(name);
    if (it == m_pushFuncs.end()) return;
    try {
        it->second(params);
    } catch (const bson::BSONException& e) {
        AGENT_LOG_ERROR("push %s dropped: %s", name.c_str(), e.what());
    } catch (const std::exception& e) {
        AGENT_LOG_ERROR("push %s failed: %s", name.c_str(), e.what());
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
