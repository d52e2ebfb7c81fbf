#include "AdapterExAgent_Trade.h"

#include <QV/Agent/AgentDocuments.h>
#include <QV/Base/Common/Log.h>
#include <QV/Base/Common/SplitText.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/make_shared.hpp>

#include <cctype>
#include <cstring>

#define SYNC_LOG(level, check, ...)                                                                    \
    do {                                                                                               \
        if (::QV::Base::Common::Log::check(std::string())) {                                           \
            ::QV::Base::Common::Log::level(std::string(), "AdapterTradeAgentSync", __PRETTY_FUNCTION__, __LINE__, \
                                           ::QV::Base::Common::Log::format(__VA_ARGS__));             \
        }                                                                                              \
    } while (0)
#define SYNC_DEBUG(...) SYNC_LOG(debug, isDebugEnabled, __VA_ARGS__)
#define SYNC_INFO(...) SYNC_LOG(info, isInfoEnabled, __VA_ARGS__)
#define SYNC_WARN(...) SYNC_LOG(warn, isWarnEnabled, __VA_ARGS__)
#define SYNC_ERROR(...) SYNC_LOG(error, isErrorEnabled, __VA_ARGS__)

namespace QV {
namespace Base {
namespace Adapter {

namespace {
enum : int32_t { kUninitialized = 0, kStarting = 1, kReady = 2, kClosing = 3 };

// True on a thread that is raising one of this plug-in's connection signals.
thread_local bool t_inSignal = false;

RspInfo failure(const std::string& message)
{
    RspInfo info{};
    info.m_errorID = -1;
    copyTextCut(info.m_errorMsg, sizeof info.m_errorMsg, message.data(), message.size());
    return info;
}
} // namespace

AdapterExAgent_Trade::AdapterExAgent_Trade(const AdapterParams& params) : TradeAdapterEx(params)
{
    if (params.m_syncTimeout > 0) m_timeout = std::chrono::seconds(params.m_syncTimeout);
    const std::vector<std::string> entries = Common::splitTrimmed(params.m_tradeAddrs, ';');
    std::vector<std::string> pieces;
    if (!entries.empty()) pieces = Common::splitTrimmed(entries.front(), ':');
    // "scheme://host:port"; an entry of another shape counts as none.
    if (pieces.size() < 3 || pieces[1].size() < 2) {
        SYNC_ERROR("ip addr is less,please check");
    } else {
        m_host = pieces[1].substr(2);
        long port = 0;
        for (char c : pieces[2]) {
            if (!std::isdigit(static_cast<unsigned char>(c)) || port > 65535) break;
            port = port * 10 + (c - '0');
        }
        m_port = port > 65535 ? 0 : static_cast<int>(port);
    }
    SYNC_INFO("AdapterExAgent_Trade starting ");
}

AdapterExAgent_Trade::~AdapterExAgent_Trade()
{
    // The client calls back through its owner: it must be stopped before the owner goes.
    shutDown();
}

int AdapterExAgent_Trade::start()
{
    if (m_status == kReady && m_running) return 0;
    // A start after a lost link replaces a running engine and client: stop them first.
    if (m_running) shutDown();
    auto engine = boost::make_shared<Rpc::RpcEngine>();
    engine->init(2, 2);
    m_status = kStarting;
    auto api = boost::make_shared<TradeAdapterExAgentApi>(engine, m_host, static_cast<uint16_t>(m_port), m_timeout);
    api->sigConnected.connect([this] { onRspFrontConnectedFun(); });
    api->sigDisconnected.connect([this] { onRspFrontDisconnectedFun(); });
    {
        std::lock_guard<std::mutex> lock(m_apiMutex);
        m_engine = engine;
        m_api = api;
    }
    m_running = true;
    if (api->start() != 0) {
        SYNC_ERROR("start fail");
        m_status = kClosing;
    } else {
        SYNC_INFO("start success");
        m_status = kReady;
    }
    return 0;
}

void AdapterExAgent_Trade::shutDown()
{
    if (!m_running) return;
    m_running = false;
    boost::shared_ptr<TradeAdapterExAgentApi> api;
    {
        std::lock_guard<std::mutex> lock(m_apiMutex);
        api = m_api;
    }
    if (api) api->stop();
    if (m_engine) {
        m_engine->uninit();
        m_engine->join();
    }
}

int AdapterExAgent_Trade::stop()
{
    if (!m_running) return 0;
    if (t_inSignal) {
        // Joining the engine from one of its own threads would wait for itself.
        SYNC_ERROR("stop called from a connection signal; refused");
        return -1;
    }
    m_status = kClosing;
    SYNC_INFO("AdapterAgent_Trade  stop,status set to %d", static_cast<int>(m_status));
    shutDown();
    return 0;
}

int AdapterExAgent_Trade::join() { return -1; }

void AdapterExAgent_Trade::onRspFrontConnectedFun()
{
    SYNC_WARN("AdapterExAgent_Trade onRspFrontConnectedFun");
    // A reconnection makes the adapter usable again.
    if (m_running) m_status = kReady;
    t_inSignal = true;
    sigFrontConnected();
    t_inSignal = false;
}

void AdapterExAgent_Trade::onRspFrontDisconnectedFun()
{
    SYNC_WARN("AdapterExAgent_Trade onRspFrontDisconnectedFun");
    m_status = kClosing;
    t_inSignal = true;
    sigFrontDisconnected(-1); // the client knows no reason
    t_inSignal = false;
}

boost::shared_ptr<TradeAdapterExAgentApi> AdapterExAgent_Trade::api()
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    return m_running ? m_api : nullptr;
}

RspInfo AdapterExAgent_Trade::outcome(const char* what, const bson::BSONObj& err, const RspInfo& header)
{
    if (!err.isEmpty()) {
        const std::string text = err.toString();
        SYNC_ERROR("%s fail, %s", what, text.c_str());
        return failure(text);
    }
    RspInfo info{};
    info.m_errorID = header.m_errorID;
    std::memcpy(info.m_errorMsg, header.m_errorMsg, sizeof info.m_errorMsg);
    info.m_errorMsg[sizeof info.m_errorMsg - 1] = '\0';
    if (info.m_errorID != 0)
        SYNC_INFO("%s fail,%d:%s", what, info.m_errorID, info.m_errorMsg);
    else
        SYNC_INFO("%s success", what);
    return info;
}

RspInfo AdapterExAgent_Trade::login(UserInfo* user)
{
    if (!user) {
        SYNC_ERROR("receive a null login");
        return failure("receive a null login");
    }
    auto agent = api();
    if (!agent) return failure("not started");
    UserLoginReqEx req{};
    req.m_user = *user;
    bson::BSONObj err;
    const auto answer = agent->login(&req, &err);
    return outcome("login", err, answer.m_rspHeader);
}

RspInfo AdapterExAgent_Trade::reqOrderInsert(OrderInsertEx* req)
{
    if (!req) return failure("receive a null request");
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    const auto answer = agent->reqOrderInsert(req, &err);
    const RspInfo info = outcome("reqOrderInsert", err, answer.m_rspHeader);
    if (err.isEmpty() && info.m_errorID == 0)
        std::memcpy(req->m_orderSysRef, answer.m_rspBody.m_orderSysRef, sizeof req->m_orderSysRef);
    return info;
}

RspInfo AdapterExAgent_Trade::reqOrderCancel(OrderCancelEx* req)
{
    if (!req) return failure("receive a null request");
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    const auto answer = agent->reqOrderCancel(req, &err);
    return outcome("reqOrderCancel", err, answer.m_rspHeader);
}

RspInfo AdapterExAgent_Trade::reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last)
{
    if (!req) return failure("receive a null request");
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    auto answer = agent->reqQryOrder(req, &err);
    const RspInfo info = outcome("reqQryOrder", err, answer.m_rspHeader);
    if (!err.isEmpty()) return info;
    // The agent's rows are handed over also with its refusal.
    last = answer.m_isLast;
    rows.splice(rows.end(), answer.m_rspBody);
    return info;
}

RspInfo AdapterExAgent_Trade::reqQryTransferSerial(TransferSerialReqEx* req, std::list<TransferSerialRspEx>& rows)
{
    if (!req) return failure("receive a null request");
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    auto answer = agent->reqQryTransferSerial(req, &err);
    const RspInfo info = outcome("reqQryTransferSerial", err, answer.m_rspHeader);
    if (err.isEmpty()) rows.splice(rows.end(), answer.m_rspBody);
    return info;
}

RspInfo AdapterExAgent_Trade::reqReleaseHoldOrder(ReleaseHoldOrderReqEx* req, ReleaseHoldOrderRspEx& rsp)
{
    if (!req) return failure("receive a null request");
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    const auto answer = agent->reqReleaseHoldOrder(req, &err);
    const RspInfo info = outcome("reqReleaseHoldOrder", err, answer.m_rspHeader);
    if (err.isEmpty()) rsp = answer.m_rspBody;
    return info;
}

RspInfo AdapterExAgent_Trade::reqQryPositionDetails(PositionQryReqEx*, std::list<PositionDetailsQryRspEx>&, bool&)
{
    return failure("not supported by the agent");
}

} // namespace Adapter
} // namespace Base
} // namespace QV
