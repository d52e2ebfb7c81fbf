#include "AdapterExAgent_Trade.h"
#include "RecordText.h"

#include <QV/Agent/AgentDocuments.h>
#include <QV/Base/Adapter/TextField.h>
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
    if (m_reconnectDelay.count() > 0) api->setReconnectDelay(m_reconnectDelay);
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

namespace {
RspInfo nullRequest(const char* op)
{
    const std::string text = std::string("receive a null ") + op;
    SYNC_ERROR("%s", text.c_str());
    return failure(text);
}

// One debug line per answer record, formed only when debug lines are written.
template <class Record>
void debugLine(const Record& record)
{
#ifndef QV_AGENTSYNC_NO_TEXT_FORMS
    ::QV::Base::Common::Log::debug(std::string(), "AdapterTradeAgentSync", __PRETTY_FUNCTION__, __LINE__,
                                   toString(record));
#else
    (void)record;
#endif
}
} // namespace

template <class Wrapper, class Req>
RspInfo AdapterExAgent_Trade::forwardOrder(const char* op, Req* req, Method<Wrapper, Req> method, Wrapper* answer)
{
    if (!req) return nullRequest(op);
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    Wrapper result = ((*agent).*method)(req, &err);
    const RspInfo info = outcome(op, err, result.m_rspHeader);
    if (answer && err.isEmpty()) *answer = std::move(result);
    return info;
}

template <class Wrapper, class Req, class Rsp>
RspInfo AdapterExAgent_Trade::forwardRecord(const char* op, Req* req, Rsp& rsp, Method<Wrapper, Req> method)
{
    if (!req) return nullRequest(op);
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    Wrapper result = ((*agent).*method)(req, &err);
    const RspInfo info = outcome(op, err, result.m_rspHeader);
    if (!err.isEmpty()) return info;
    // The agent's answer is handed over also with its refusal.
    rsp = std::move(result.m_rspBody);
    if (info.m_errorID == 0 && ::QV::Base::Common::Log::isDebugEnabled(std::string())) debugLine(rsp);
    return info;
}

template <class Wrapper, class Req, class Row>
RspInfo AdapterExAgent_Trade::forwardList(const char* op, Req* req, std::list<Row>& rows, bool* last,
                                          Method<Wrapper, Req> method)
{
    if (!req) return nullRequest(op);
    auto agent = api();
    if (!agent) return failure("not started");
    bson::BSONObj err;
    Wrapper result = ((*agent).*method)(req, &err);
    const RspInfo info = outcome(op, err, result.m_rspHeader);
    if (!err.isEmpty()) return info;
    // The caller's list holds exactly the agent's rows, also with its refusal.
    rows.swap(result.m_rspBody);
    if (last) *last = result.m_isLast;
    if (info.m_errorID == 0 && ::QV::Base::Common::Log::isDebugEnabled(std::string()))
        for (const Row& row : rows) debugLine(row);
    return info;
}

RspInfo AdapterExAgent_Trade::login(UserInfo* user)
{
    if (!user) return nullRequest("login");
    auto agent = api();
    if (!agent) return failure("not started");
    UserLoginReqEx req{};
    req.m_user = *user;
    // A caller that keeps no password (the host clears it once the adapter is made) logs in
    // with the configured one.
    if (user->m_password[0] == '\0') setText(req.m_user.m_password, getParams().m_passwordT);
    bson::BSONObj err;
    const auto answer = agent->login(&req, &err);
    return outcome("login", err, answer.m_rspHeader);
}

RspInfo AdapterExAgent_Trade::reqOrderInsert(OrderInsertEx* req)
{
    OrderInsertExWithHeader answer;
    const RspInfo info = forwardOrder("reqOrderInsert", req, &TradeAdapterExAgentApi::reqOrderInsert, &answer);
    // The order system's reference of an accepted order goes back in the request.
    if (req && info.m_errorID == 0)
        std::memcpy(req->m_orderSysRef, answer.m_rspBody.m_orderSysRef, sizeof req->m_orderSysRef);
    return info;
}

RspInfo AdapterExAgent_Trade::reqOrderUpdate(OrderUpdateEx* req)
{
    return forwardOrder("reqOrderUpdate", req, &TradeAdapterExAgentApi::reqOrderUpdate);
}

RspInfo AdapterExAgent_Trade::reqOrderCancel(OrderCancelEx* req)
{
    return forwardOrder("reqOrderCancel", req, &TradeAdapterExAgentApi::reqOrderCancel);
}

RspInfo AdapterExAgent_Trade::reqQryPositionDetails(PositionQryReqEx* req, std::list<PositionDetailsQryRspEx>&, bool&)
{
    // The agent has no such query; asking it for positions would answer something else.
    if (!req) return nullRequest("reqQryPositionDetails");
    SYNC_ERROR("reqQryPositionDetails fail, %s", "not supported by the agent");
    return failure("not supported by the agent");
}

RspInfo AdapterExAgent_Trade::reqQryTradingAccount(AccountQryReqEx* req, std::list<AccountQryRspEx>& rows)
{
    return forwardList("reqQryTradingAccount", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryTradingAccount);
}

RspInfo AdapterExAgent_Trade::reqQryPosition(PositionQryReqEx* req, std::list<PositionQryRspEx>& rows, bool& last)
{
    return forwardList("reqQryPosition", req, rows, &last, &TradeAdapterExAgentApi::reqQryPosition);
}

RspInfo AdapterExAgent_Trade::reqQryTrade(TradeQryReqEx* req, std::list<TradeQryRspEx>& rows, bool& last)
{
    return forwardList("reqQryTrade", req, rows, &last, &TradeAdapterExAgentApi::reqQryTrade);
}

RspInfo AdapterExAgent_Trade::reqQryOrder(OrderQryReqEx* req, std::list<OrderQryRspEx>& rows, bool& last)
{
    return forwardList("reqQryOrder", req, rows, &last, &TradeAdapterExAgentApi::reqQryOrder);
}

RspInfo AdapterExAgent_Trade::reqQryBankInfo(BankInfoQryReq* req, std::list<BankInfoQryRsp>& rows)
{
    return forwardList("reqQryBankInfo", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryBankInfo);
}

RspInfo AdapterExAgent_Trade::reqQryBankTransfer(BankTransferQryReq* req, std::list<BankTransferQryRsp>& rows, bool& last)
{
    return forwardList("reqQryBankTransfer", req, rows, &last, &TradeAdapterExAgentApi::reqQryBankTransfer);
}

RspInfo AdapterExAgent_Trade::reqBankTransfer(BankTransferReq* req, BankTransferRsp& rsp)
{
    return forwardRecord("reqBankTransfer", req, rsp, &TradeAdapterExAgentApi::reqBankTransfer);
}

RspInfo AdapterExAgent_Trade::reqQrySettlement(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last)
{
    return forwardList("reqQrySettlement", req, rows, &last, &TradeAdapterExAgentApi::reqQrySettlement);
}

RspInfo AdapterExAgent_Trade::reqQryDelivery(SettlementQryReq* req, std::list<SettlementQryRsp>& rows, bool& last)
{
    return forwardList("reqQryDelivery", req, rows, &last, &TradeAdapterExAgentApi::reqQryDelivery);
}

RspInfo AdapterExAgent_Trade::reqQryNewStockQuota(NewStockQuotaQryReq* req, std::list<NewStockQuotaQryRsp>& rows)
{
    return forwardList("reqQryNewStockQuota", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryNewStockQuota);
}

RspInfo AdapterExAgent_Trade::reqQryNewStockList(NewStockListQryReq* req, std::list<NewStockListQryRsp>& rows)
{
    return forwardList("reqQryNewStockList", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryNewStockList);
}

RspInfo AdapterExAgent_Trade::reqQryNewStockMatch(NewStockMatchQryReq* req, std::list<NewStockMatchQryRsp>& rows)
{
    return forwardList("reqQryNewStockMatch", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryNewStockMatch);
}

RspInfo AdapterExAgent_Trade::reqQryNewStockHit(NewStockHitQryReq* req, std::list<NewStockHitQryRsp>& rows)
{
    return forwardList("reqQryNewStockHit", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryNewStockHit);
}

RspInfo AdapterExAgent_Trade::reqCollateralTransfer(CollateralTransferReq* req, CollateralTransferRsp& rsp)
{
    return forwardRecord("reqCollateralTransfer", req, rsp, &TradeAdapterExAgentApi::reqCollateralTransfer);
}

RspInfo AdapterExAgent_Trade::reqQryMaxBuyCount(MaxBuyCountQryReq* req, MaxBuyCountQryRsp& rsp)
{
    return forwardRecord("reqQryMaxBuyCount", req, rsp, &TradeAdapterExAgentApi::reqQryMaxBuyCount);
}

RspInfo AdapterExAgent_Trade::reqRepayment(RepaymentReq* req, RepaymentRsp& rsp)
{
    return forwardRecord("reqRepayment", req, rsp, &TradeAdapterExAgentApi::reqRepayment);
}

RspInfo AdapterExAgent_Trade::reqQryIPOList(IPOListQryReqEx* req, std::list<IPOListQryRspEx>& rows)
{
    return forwardList("reqQryIPOList", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryIPOList);
}

RspInfo AdapterExAgent_Trade::reqIPOApply(IPOApplyReqEx* req, IPOApplyRspEx& rsp)
{
    return forwardRecord("reqIPOApply", req, rsp, &TradeAdapterExAgentApi::reqIPOApply);
}

RspInfo AdapterExAgent_Trade::reqIPOCancel(IPOCancelEx* req, IPOCancelEx& rsp)
{
    return forwardRecord("reqIPOCancel", req, rsp, &TradeAdapterExAgentApi::reqIPOCancel);
}

RspInfo AdapterExAgent_Trade::reqQryIPOOrder(IPOOrderQryReqEx* req, std::list<IPOOrderQryRspEx>& rows)
{
    return forwardList("reqQryIPOOrder", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryIPOOrder);
}

RspInfo AdapterExAgent_Trade::reqChanggePassword(ChangePasswordReqEx* req, ChangePasswordRspEx& rsp)
{
    return forwardRecord("reqChanggePassword", req, rsp, &TradeAdapterExAgentApi::reqChanggePassword);
}

RspInfo AdapterExAgent_Trade::reqFundTransfer(FundTransferReqEx* req, FundTransferRspEx& rsp)
{
    return forwardRecord("reqFundTransfer", req, rsp, &TradeAdapterExAgentApi::reqFundTransfer);
}

RspInfo AdapterExAgent_Trade::reqReleaseHoldOrder(ReleaseHoldOrderReqEx* req, ReleaseHoldOrderRspEx& rsp)
{
    return forwardRecord("reqReleaseHoldOrder", req, rsp, &TradeAdapterExAgentApi::reqReleaseHoldOrder);
}

RspInfo AdapterExAgent_Trade::reqQryTransferSerial(TransferSerialReqEx* req, std::list<TransferSerialRspEx>& rows)
{
    return forwardList("reqQryTransferSerial", req, rows, nullptr, &TradeAdapterExAgentApi::reqQryTransferSerial);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
