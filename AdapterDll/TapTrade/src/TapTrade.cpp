#include "TapTrade.h"

#include "TapCodes.h"
#include "TapErrorText.h"
#include "TapRawText.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using namespace ITapTrade;
using Common::Log;

namespace {

constexpr int kStopped = 0;
constexpr int kStarting = 1;
constexpr int kReady = 2;
constexpr int kClosing = 3;
// The login record's user number and password, and the account fields, hold 20 characters.
constexpr std::size_t kMaxLoginText = 20;

std::atomic<int64_t> g_retryIntervalMs{5000};

// The one log line of every answer: label, session, error code and its text, the record.
template <typename R>
void log_raw_message(const char* label, TAPIUINT32 sessionID, TAPIINT32 errorCode, const R* info)
{
    if (!Log::isInfoEnabled(std::string())) return;
    const std::string error = tap_error_text(errorCode);
    const std::string line =
        info ? Log::format("%s, sessionID=%d, errorCode=%d(%s), data=%s", label, static_cast<int>(sessionID), errorCode,
                           error.c_str(), raw_text(*info).c_str())
             : Log::format("%s, sessionID=%d, errorCode=%d(%s), data=%p", label, static_cast<int>(sessionID), errorCode,
                           error.c_str(), static_cast<const void*>(nullptr));
    Log::info(std::string(), "TapTrade", __PRETTY_FUNCTION__, __LINE__, line);
}

template <typename R>
void log_raw_message(const char* label, TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast, const R* info)
{
    if (!Log::isInfoEnabled(std::string())) return;
    const std::string error = tap_error_text(errorCode);
    const std::string line =
        info ? Log::format("%s, sessionID=%d, errorCode=%d(%s), isLast=%c, data=%s", label, static_cast<int>(sessionID),
                           errorCode, error.c_str(), isLast, raw_text(*info).c_str())
             : Log::format("%s, sessionID=%d, errorCode=%d(%s), isLast=%c, data=%p", label, static_cast<int>(sessionID),
                           errorCode, error.c_str(), isLast, static_cast<const void*>(nullptr));
    Log::info(std::string(), "TapTrade", __PRETTY_FUNCTION__, __LINE__, line);
}

RspInfo makeRspInfo(int requestId, int errorCode)
{
    RspInfo rsp{};
    rsp.m_requestID = requestId;
    rsp.m_errorID = errorCode;
    if (errorCode != 0) setText(rsp.m_errorMsg, tap_error_text(errorCode));
    return rsp;
}

// Clears the password from memory even though the record is not read again.
void wipe(void* data, std::size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size--) *p++ = 0;
}

} // namespace

void AdapterTap_Trade::setDefaultRetryInterval(std::chrono::milliseconds interval)
{
    g_retryIntervalMs = interval.count();
}

AdapterTap_Trade::AdapterTap_Trade(const AdapterParams& params)
    : TradeAdapter(params), m_retryInterval(std::chrono::milliseconds(g_retryIntervalMs.load()))
{
    m_engine = boost::make_shared<Rpc::RpcEngine>();
    m_engine->init(1, 1);
    m_strand = m_engine->createAppStrand();
    m_timer = boost::make_shared<boost::asio::steady_timer>(m_engine->netIO());
}

AdapterTap_Trade::~AdapterTap_Trade()
{
    stop();
    // Handlers still queued on the engine hold this object: end them before the members go.
    m_engine->uninit();
    m_timer.reset();
    m_strand.reset();
    m_engine.reset();
}

int AdapterTap_Trade::status() const
{
    return __atomic_load_n(const_cast<const int32_t*>(&m_status), __ATOMIC_SEQ_CST);
}

void AdapterTap_Trade::setStatus(int status) { __atomic_store_n(const_cast<int32_t*>(&m_status), status, __ATOMIC_SEQ_CST); }

bool AdapterTap_Trade::changeStatus(int from, int to)
{
    return __atomic_compare_exchange_n(const_cast<int32_t*>(&m_status), &from, to, false, __ATOMIC_SEQ_CST,
                                       __ATOMIC_SEQ_CST);
}

int AdapterTap_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kStopped) return -1;
    // Longer texts would go out cut and log in or trade as someone else.
    if (m_params.m_userID.size() > kMaxLoginText || m_params.m_passwordT.size() > kMaxLoginText ||
        m_params.m_investorID.size() > kMaxLoginText) {
        QV_LOG_ERROR("", "AdapterID: %s, userID, passwordT and investorID must hold at most %d characters",
                     m_params.m_adapterID.c_str(), static_cast<int>(kMaxLoginText));
        return -1;
    }
    QV_LOG_INFO("", "TapTradeAPIVersion:%s", GetITapTradeAPIVersion());
    const uint64_t generation = ++m_generation;
    doInit(boost::system::error_code(), generation);
    return 0;
}

int AdapterTap_Trade::doInit(const boost::system::error_code& ec) { return doInit(ec, m_generation.load()); }

int AdapterTap_Trade::doInit(const boost::system::error_code& ec, uint64_t generation)
{
    if (ec) {
        QV_LOG_WARN("", "doInit, ec.value=%d, ec.message=%s", ec.value(), ec.message().c_str());
        return -11;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A retry whose timer fired just before stop cancelled it carries no error: the run it
    // belongs to has ended all the same.
    if (generation != m_generation.load()) {
        QV_LOG_WARN("", "doInit, ec.value=%d, ec.message=%s", static_cast<int>(boost::asio::error::operation_aborted),
                    "stopped");
        return -11;
    }
    setStatus(kStarting);
    if (m_api) {
        FreeITapTradeAPI(m_api);
        m_api = nullptr;
    }
    {
        std::lock_guard<std::mutex> sessions(m_sessionMutex);
        m_sessions.clear();
    }

    TAPIINT32 result = 0;
    TapAPIApplicationInfo appInfo{};
    setText(appInfo.KeyOperationLogPath, "./");
    m_apiGeneration = generation;
    m_api = CreateITapTradeAPI(&appInfo, result);
    if (m_api == nullptr) {
        QV_LOG_ERROR("", "CreateITapTradeAPI failed:%d", result);
        if (result == 0) result = -1;
    } else {
        m_api->SetAPINotify(this);
        std::string scheme, host;
        int port = 0;
        Common::Utils::parseUrl(m_params.m_tradeAddrs, scheme, host, port, '&');
        result = m_api->SetHostAddress(host.c_str(), static_cast<unsigned short>(port));
        if (result != 0) {
            QV_LOG_ERROR("", "SetHostAddress failed:%d", result);
        } else {
            TapAPITradeLoginAuth auth{};
            setText(auth.UserNo, m_params.m_userID);
            auth.ISModifyPassword = 'N';
            setText(auth.Password, m_params.m_passwordT);
            result = m_api->Login(&auth);
            wipe(&auth, sizeof auth);
            if (result != 0) QV_LOG_ERROR("", "Login failed:%d", result);
        }
    }
    QV_LOG_DEBUG("", "doInit, iResult=%d", result);
    if (result != 0) {
        if (m_api) {
            FreeITapTradeAPI(m_api);
            m_api = nullptr;
        }
        scheduleRetry(generation);
    }
    return result;
}

void AdapterTap_Trade::scheduleRetry(uint64_t generation)
{
    m_timer->expires_after(m_retryInterval);
    m_timer->async_wait([this, generation](const boost::system::error_code& ec) { doInit(ec, generation); });
}

int AdapterTap_Trade::stop()
{
    ITapTradeAPI* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(kClosing);
        ++m_generation;
        m_timer->cancel();
        api = m_api;
        m_api = nullptr;
    }
    // Released outside the mutex: releasing waits for the API's thread, whose callbacks may
    // reach host slots that call back into this adapter.
    if (api) {
        api->Disconnect();
        FreeITapTradeAPI(api);
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setStatus(kStopped);
    return 0;
}

int AdapterTap_Trade::join() { return 0; }

void AdapterTap_Trade::fillLoginRsp(const TapAPITradeLoginRspInfo& info, UserLoginRsp& rsp) const
{
    setText(rsp.m_userID, textOf(info.UserNo));
    int date = 0;
    if (!parseTradeDate(info.TradeDate, date)) {
        QV_LOG_WARN("", "AdapterID: %s, TradeDate [%s] is not a date", m_params.m_adapterID.c_str(),
                    textOf(info.TradeDate).c_str());
    }
    rsp.m_tradingDay = date;
}

void AdapterTap_Trade::OnConnect()
{
    QV_LOG_DEBUG("", "AdapterID: %s, OnConnect", m_params.m_adapterID.c_str());
    const uint64_t generation = m_apiGeneration.load();
    boost::asio::post(*m_strand, [this, generation] {
        if (generation != m_generation.load()) return;
        sigConnected(std::string(), m_params.m_tradeAddrs);
    });
}

void AdapterTap_Trade::OnRspLogin(TAPIINT32 errorCode, const TapAPITradeLoginRspInfo* info)
{
    if (Log::isInfoEnabled(std::string())) {
        QV_LOG_INFO("", "OnRspLogin, AdapterID=%s, errorCode=%d, loginRspInfo=[%s]", m_params.m_adapterID.c_str(),
                    errorCode, info ? raw_text(*info).c_str() : "00000000");
    }
    if (errorCode == 0) {
        if (info) m_loginRsp = *info;
        return;
    }
    UserLoginRsp rsp{};
    if (info) fillLoginRsp(*info, rsp);
    const RspInfo rspInfo = makeRspInfo(0, errorCode);
    sigUserLogin(&rsp, &rspInfo);
}

void AdapterTap_Trade::OnAPIReady()
{
    QV_LOG_DEBUG("", "AdapterID: %s, OnAPIReady", m_params.m_adapterID.c_str());
    // A stop under way keeps its closing state.
    if (!changeStatus(kStarting, kReady)) return;
    UserLoginRsp rsp{};
    fillLoginRsp(m_loginRsp, rsp);
    const RspInfo rspInfo = makeRspInfo(0, 0);
    sigUserLogin(&rsp, &rspInfo);
}

void AdapterTap_Trade::OnDisconnect(TAPIINT32 reasonCode)
{
    QV_LOG_DEBUG("", "AdapterID: %s, OnDisconnect:%d, %s", m_params.m_adapterID.c_str(), reasonCode,
                 disconnect_reason_text(reasonCode).c_str());
    const uint64_t generation = m_apiGeneration.load();
    if (!changeStatus(kReady, kStarting) && status() != kStarting) return; // closing or stopped
    boost::asio::post(*m_strand, [this, generation, reasonCode] {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Posted before a stop that has run since: that run is over.
        if (generation != m_generation.load()) return;
        sigDisconnected(std::string(), m_params.m_tradeAddrs, reasonCode);
        scheduleRetry(generation);
    });
}

void AdapterTap_Trade::OnRspChangePassword(TAPIUINT32 sessionID, TAPIINT32 errorCode)
{
    QV_LOG_DEBUG("", "OnRspChangePassword, sessionID=%d, errorCode=%d", static_cast<int>(sessionID), errorCode);
}

template <class Send>
int AdapterTap_Trade::sendRequest(int requestId, Send send)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    TAPIUINT32 sessionID = 0;
    const int result = send(sessionID);
    if (result == 0) m_sessions[sessionID] = requestId;
    return result;
}

int AdapterTap_Trade::requestIdOf(TAPIUINT32 sessionID, bool last)
{
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    auto it = m_sessions.find(sessionID);
    if (it == m_sessions.end()) return 0;
    const int requestId = it->second;
    if (last) m_sessions.erase(it);
    return requestId;
}

int AdapterTap_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr || req == nullptr) return -1;
    TapAPINewOrder order;
    if (fillTapNewOrder(*req, order) != 0) return -2;
    setText(order.AccountNo, m_params.m_investorID);
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) {
        char clientOrderNo[51] = {};
        return m_api->InsertOrder(&sessionID, clientOrderNo, &order);
    });
}

int AdapterTap_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr || req == nullptr) return -1;
    std::string number = textOf(req->m_orderSysID);
    const std::string ref = textOf(req->m_orderLocalRef);
    if (!ref.empty()) {
        const std::string found = m_orderRefs.numberOf(ref);
        if (!found.empty()) number = found;
    }
    // Without a number the front could only refuse; a cut number would name another order.
    if (number.empty() || number.size() > kMaxLoginText) {
        QV_LOG_ERROR("", "AdapterID: %s, cancel without a usable order number, ref=%s, orderSysID=%s",
                     m_params.m_adapterID.c_str(), ref.c_str(), number.c_str());
        return -1;
    }
    TapAPIOrderCancelReq cancel{};
    cancel.ServerFlag = 'A';
    setText(cancel.OrderNo, number);
    TAPIUINT32 sent = 0;
    const int result = sendRequest(requestId, [&](TAPIUINT32& sessionID) {
        const int r = m_api->CancelOrder(&sessionID, &cancel);
        sent = sessionID;
        return r;
    });
    QV_LOG_INFO("", "CancelOrder return:%d, sessionID:%d", result, static_cast<int>(sent));
    return result;
}

int AdapterTap_Trade::reqQryInstrument(const InstrumentQryReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryContract(&sessionID, nullptr); });
}

int AdapterTap_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    TapAPIOrderQryReq qry{};
    setText(qry.AccountNo, m_params.m_investorID);
    if (req) {
        setText(qry.OrderNo, textOf(req->m_orderSysRef));
        if (req->m_queryFlag == 0) qry.IsDeleted = 'N';
        if (req->m_queryFlag == 1) qry.IsDeleted = 'Y';
    }
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryOrder(&sessionID, &qry); });
}

int AdapterTap_Trade::reqQryTrade(const TradeQryReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    TapAPIFillQryReq qry{};
    setText(qry.AccountNo, m_params.m_investorID);
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryFill(&sessionID, &qry); });
}

int AdapterTap_Trade::reqQryPosition(const PositionQryReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    TapAPIPositionQryReq qry{};
    setText(qry.AccountNo, m_params.m_investorID);
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryPosition(&sessionID, &qry); });
}

int AdapterTap_Trade::reqQryTradingAccount(const AccountQryReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    TapAPIFundReq qry{};
    setText(qry.AccountNo, m_params.m_investorID);
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryFund(&sessionID, &qry); });
}

int AdapterTap_Trade::reqQryExchange(const ExchangeReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryExchange(&sessionID); });
}

int AdapterTap_Trade::reqQryCurrency(const CurrencyReq*, int requestId)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kReady || m_api == nullptr) return -1;
    return sendRequest(requestId, [&](TAPIUINT32& sessionID) { return m_api->QryCurrency(&sessionID); });
}

void AdapterTap_Trade::OnRspOrderAction(TAPIUINT32 sessionID, TAPIINT32 errorCode, const TapAPIOrderActionRsp* info)
{
    log_raw_message("OnRspOrderAction", sessionID, errorCode, info);
    const int requestId = requestIdOf(sessionID, true);
    const TapAPIOrderInfo* order = info ? info->OrderInfo : nullptr;
    if (order) m_orderRefs.set(textOf(order->OrderNo), textOf(order->RefString));
    if (errorCode == 0 || order == nullptr) return;
    const RspInfo rsp = makeRspInfo(requestId, errorCode);
    switch (info->ActionType) {
    case '1': {
        OrderInsert insert{};
        orderInfoToOrderInsert(*order, insert);
        sigOrderInsert(&insert, &rsp);
        break;
    }
    case '3': {
        OrderCancel cancel{};
        setText(cancel.m_orderSysID, textOf(order->OrderNo));
        setText(cancel.m_orderLocalRef, textOf(order->RefString));
        sigOrderCancel(&cancel, &rsp);
        break;
    }
    default:
        QV_LOG_ERROR("", "OnRspOrderAction, sessionID=%d, errorCode=%d, raw=%s", static_cast<int>(sessionID), errorCode,
                     raw_text(*info).c_str());
        break;
    }
}

void AdapterTap_Trade::OnRtnOrder(const TapAPIOrderInfoNotice* info)
{
    if (info == nullptr) return;
    if (Log::isInfoEnabled(std::string())) QV_LOG_INFO("", "OnRtnOrder, raw=%s", raw_text(*info).c_str());
    if (info->OrderInfo == nullptr) return;
    // A fill may overtake the action answer; the notice carries the reference as well.
    m_orderRefs.set(textOf(info->OrderInfo->OrderNo), textOf(info->OrderInfo->RefString));
    OrderRtn rtn{};
    orderInfoToOrderRtn(*info->OrderInfo, rtn);
    sigOrderRtn(&rtn);
}

void AdapterTap_Trade::OnRtnFill(const TapAPIFillInfo* info)
{
    if (info == nullptr) return;
    if (Log::isInfoEnabled(std::string())) QV_LOG_INFO("", "OnRtnFill, info=%s", raw_text(*info).c_str());
    const std::string matchNo = textOf(info->MatchNo);
    if (!matchNo.empty()) {
        std::lock_guard<std::mutex> lock(m_fillMutex);
        if (!m_seenMatches.insert(matchNo).second) return; // the same fill told twice
    }
    TradeRtn rtn{};
    fillInfoToTradeRtn(*info, m_orderRefs.refOf(textOf(info->OrderNo)), rtn);
    sigTradeRtn(&rtn);
}

void AdapterTap_Trade::OnRspOrderLocalInput(TAPIUINT32 sessionID, TAPIINT32 errorCode, const TapAPIOrderInfo* info)
{
    log_raw_message("OnRspOrderLocalInput", sessionID, errorCode, info);
}

void AdapterTap_Trade::OnRspOrderLocalModify(TAPIUINT32 sessionID, TAPIINT32 errorCode, const TapAPIOrderInfo* info)
{
    log_raw_message("OnRspOrderLocalModify", sessionID, errorCode, info);
}

void AdapterTap_Trade::OnRspOrderLocalRemove(TAPIUINT32 sessionID, TAPIINT32 errorCode, const TapAPIOrderLocalRemoveRsp* info)
{
    if (!Log::isInfoEnabled(std::string())) return;
    std::string text = Log::format("sessionID:%d, errorCode:%d, info--%p:", static_cast<int>(sessionID), errorCode,
                                   static_cast<const void*>(info));
    if (info) {
        text += Log::format("ServerFlag:%s, OrderNo:%s, ClientAddr:%s|%s|%s", char_text(info->ServerFlag).c_str(),
                            textOf(info->OrderNo).c_str(), textOf(info->ClientLocalIP).c_str(),
                            textOf(info->ClientMac).c_str(), textOf(info->ClientIP).c_str());
    }
    QV_LOG_INFO("", "OnRspOrderLocalRemove, %s", text.c_str());
}

void AdapterTap_Trade::OnRspQryFund(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast, const TapAPIFundData* info)
{
    log_raw_message("OnRspQryFund", sessionID, errorCode, isLast, info);
    const RspInfo rsp = makeRspInfo(requestIdOf(sessionID, isLast == 'Y'), errorCode);
    AccountQryRsp row{};
    if (info) fundDataToAccountInfo(*info, row.m_accountInfo);
    sigQryTradingAccount(info ? &row : nullptr, &rsp, isLast == 'Y');
}

void AdapterTap_Trade::OnRspQryPosition(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast,
                                        const TapAPIPositionInfo* info)
{
    log_raw_message("OnRspQryPosition", sessionID, errorCode, isLast, info);
    const RspInfo rsp = makeRspInfo(requestIdOf(sessionID, isLast == 'Y'), errorCode);
    PositionQryRsp row{};
    if (info) positionInfoToStatics(*info, row.m_positionStatics);
    sigQryPosition(info ? &row : nullptr, &rsp, isLast == 'Y');
}

void AdapterTap_Trade::OnRspQryOrder(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast, const TapAPIOrderInfo* info)
{
    log_raw_message("OnRspQryOrder", sessionID, errorCode, isLast, info);
    const RspInfo rsp = makeRspInfo(requestIdOf(sessionID, isLast == 'Y'), errorCode);
    OrderQryRsp row{};
    if (info) orderInfoToOrderRtn(*info, row.m_orderRtn);
    sigQryOrder(info ? &row : nullptr, &rsp, isLast == 'Y');
}

void AdapterTap_Trade::OnRspQryFill(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast, const TapAPIFillInfo* info)
{
    log_raw_message("OnRspQryFill", sessionID, errorCode, isLast, info);
    const RspInfo rsp = makeRspInfo(requestIdOf(sessionID, isLast == 'Y'), errorCode);
    TradeQryRsp row{};
    if (info) fillInfoToTradeRtn(*info, m_orderRefs.refOf(textOf(info->OrderNo)), row.m_tradeRtn);
    sigQryTrade(info ? &row : nullptr, &rsp, isLast == 'Y');
}

void AdapterTap_Trade::OnRspQryExchange(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast,
                                        const TapAPIExchangeInfo* info)
{
    requestIdOf(sessionID, isLast == 'Y');
    if (!Log::isInfoEnabled(std::string())) return;
    std::string text = Log::format("sessionID:%d, errorCode:%d, isLast:%c, info--%p:", static_cast<int>(sessionID),
                                   errorCode, isLast, static_cast<const void*>(info));
    if (info) {
        text += Log::format("ExchangeNo:%s, ExchangeName:%s", textOf(info->ExchangeNo).c_str(),
                            textOf(info->ExchangeName).c_str());
    }
    QV_LOG_INFO("", "OnRspQryExchange, %s", text.c_str());
}

void AdapterTap_Trade::OnRspQryCommodity(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast,
                                         const TapAPICommodityInfo* info)
{
    requestIdOf(sessionID, isLast == 'Y');
    log_raw_message("OnRspQryCommodity", sessionID, errorCode, isLast, info);
}

void AdapterTap_Trade::OnRspQryContract(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast,
                                        const TapAPITradeContractInfo* info)
{
    requestIdOf(sessionID, isLast == 'Y');
    log_raw_message("OnRspQryContract", sessionID, errorCode, isLast, info);
}

void AdapterTap_Trade::OnRspQryCurrency(TAPIUINT32 sessionID, TAPIINT32 errorCode, TAPIYNFLAG isLast,
                                        const TapAPICurrencyInfo* info)
{
    requestIdOf(sessionID, isLast == 'Y');
    log_raw_message("OnRspQryCurrency", sessionID, errorCode, isLast, info);
}

boost::shared_ptr<TradeAdapter> TradeAdapter::createTradeAdapter(const AdapterParams& params)
{
    return boost::make_shared<AdapterTap_Trade>(params);
}

} // namespace Adapter
} // namespace Base
} // namespace QV

QV_ADAPTER_PLUGIN_ENTRY(createTradeAdapter, &QV::Base::Adapter::TradeAdapter::createTradeAdapter)

// Tests shorten the retry interval of the adapters they make next.
extern "C" __attribute__((visibility("default"))) void QV_TapTrade_setRetryIntervalMs(int milliseconds)
{
    QV::Base::Adapter::AdapterTap_Trade::setDefaultRetryInterval(std::chrono::milliseconds(milliseconds));
}
