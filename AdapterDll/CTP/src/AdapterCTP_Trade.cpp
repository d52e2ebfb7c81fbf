#include "AdapterCTP_Trade.h"

#include "CtpCodes.h"
#include "CtpHelpers.h"
#include "CtpLog.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/UTC.h>

#include <cstring>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CtpCodes;

namespace {

// OrderRef holds 12 characters: a longer reference would go out cut and collide.
constexpr std::size_t kMaxOrderRef = sizeof(TThostFtdcOrderRefType) - 1;


} // namespace

AdapterCTP_Trade::AdapterCTP_Trade(const AdapterParams& params) : TradeAdapter(params) {}

AdapterCTP_Trade::~AdapterCTP_Trade()
{
    // The host stops a started adapter first; a forgotten stop must not leave the API calling
    // into a destroyed object.
    stop();
}

int AdapterCTP_Trade::status() const { return loadStatus(m_status); }
void AdapterCTP_Trade::setStatus(int s) { storeStatus(m_status, s); }
bool AdapterCTP_Trade::changeStatus(int from, int to) { return exchangeStatus(m_status, from, to); }
bool AdapterCTP_Trade::running() const { return runningStatus(status()); }

int AdapterCTP_Trade::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kStopped) return -1;
    const std::string path = flowPath("Trade", m_params.m_userID, Common::UTC().toBeiJing1().substr(0, 8));
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
    if (api == nullptr) return -1;
    {
        std::unique_lock<std::shared_mutex> apiLock(m_apiMutex);
        m_ctpAPI = api;
    }
    setStatus(kStarting);
    startApi(api, this, m_params.m_tradeAddrs);
    return 0;
}

int AdapterCTP_Trade::stop()
{
    // One stop at a time: a second one returns only when the first has released the API.
    std::lock_guard<std::mutex> stopLock(m_stopMutex);
    CThostFtdcTraderApi* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // From here on the run's callbacks change nothing and raise nothing.
        setStatus(kClosing);
        std::unique_lock<std::shared_mutex> apiLock(m_apiMutex);
        api = m_ctpAPI;
        m_ctpAPI = nullptr;
    }
    // Released outside the mutex: releasing waits for the API's thread, whose callbacks may
    // reach host slots that call this adapter. A start meanwhile finds the adapter closing.
    if (api) {
        api->RegisterSpi(nullptr);
        api->Release();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(kStopped);
    }
    std::lock_guard<std::mutex> joinLock(m_joinMutex);
    m_joinChanged.notify_all();
    return 0;
}

int AdapterCTP_Trade::join()
{
    if (status() != kReady) return -1;
    std::unique_lock<std::mutex> lock(m_joinMutex);
    m_joinChanged.wait(lock, [this] { return status() == kStopped; });
    return 0;
}

int AdapterCTP_Trade::reqOrderInsert(const OrderInsert* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null OrderInsertReq");
        return -1;
    }
    const std::string ref = textOf(req->m_orderLocalRef);
    CThostFtdcInputOrderField order{};
    order.OrderPriceType = toOrderPriceType(req->m_orderType);
    order.Direction = toDirection(req->m_direction);
    order.CombOffsetFlag[0] = toOffsetFlag(req->m_offsetFlag);
    // Refused here rather than sent with a zero code the front can only reject.
    if (ref.size() > kMaxOrderRef || order.OrderPriceType == 0 || order.Direction == 0 || order.CombOffsetFlag[0] == 0) {
        CTP_LOG_ERROR("AdapterID: %s, reqOrderInsert refused: OrderRef %s (at most %d characters), orderType %d, "
                      "direction %d, offsetFlag %d",
                      m_params.m_adapterID.c_str(), ref.c_str(), static_cast<int>(kMaxOrderRef),
                      static_cast<int>(req->m_orderType), static_cast<int>(req->m_direction),
                      static_cast<int>(req->m_offsetFlag));
        return -1;
    }
    put(order.BrokerID, m_params.m_brokerID);
    put(order.InvestorID, m_params.m_investorID);
    put(order.UserID, m_params.m_userID);
    put(order.InstrumentID, textOf(req->m_instrumentKey.m_instrumentID));
    put(order.OrderRef, ref);
    order.CombHedgeFlag[0] = toHedgeFlag(req->m_hedgeFlag);
    order.LimitPrice = req->m_price;
    order.VolumeTotalOriginal = req->m_volume;
    order.MinVolume = req->m_minVolume;
    order.TimeCondition = THOST_FTDC_TC_GFD;
    order.VolumeCondition = THOST_FTDC_VC_AV;
    order.ContingentCondition = THOST_FTDC_CC_Immediately;
    order.StopPrice = 0;
    order.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
    // CTP hands the record back with a refusal: the answer then finds the host's request id.
    order.RequestID = requestId;
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqOrderInsert get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqOrderInsert(&order, requestId);
}

int AdapterCTP_Trade::reqOrderCancel(const OrderCancel* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null OrderCancelReq");
        return -1;
    }
    const std::string ref = textOf(req->m_orderLocalRef);
    if (ref.size() > kMaxOrderRef) {
        CTP_LOG_ERROR("AdapterID: %s, reqOrderCancel refused: OrderRef %s has more than %d characters",
                      m_params.m_adapterID.c_str(), ref.c_str(), static_cast<int>(kMaxOrderRef));
        return -1;
    }
    CThostFtdcInputOrderActionField action{};
    put(action.BrokerID, m_params.m_brokerID);
    put(action.InvestorID, m_params.m_investorID);
    put(action.UserID, m_params.m_userID);
    put(action.InstrumentID, textOf(req->m_instrumentKey.m_instrumentID));
    action.FrontID = req->m_frontID;
    action.SessionID = req->m_sessionID;
    put(action.OrderRef, ref);
    action.ActionFlag = THOST_FTDC_AF_Delete;
    action.OrderActionRef = toOrderActionRef(req->m_actionLocalRef, sizeof req->m_actionLocalRef);
    action.RequestID = requestId;
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqOrderCancel get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqOrderAction(&action, requestId);
}

int AdapterCTP_Trade::reqQryTradingAccount(const AccountQryReq* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null AccountQryReq");
        return -1;
    }
    CThostFtdcQryTradingAccountField qry{};
    const std::string user = textOf(req->m_userID), account = textOf(req->m_accountID);
    put(qry.BrokerID, user.empty() ? m_params.m_brokerID : user);
    put(qry.InvestorID, account.empty() ? m_params.m_investorID : account);
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqQryTradingAccount get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqQryTradingAccount(&qry, requestId);
}

int AdapterCTP_Trade::reqQryPosition(const PositionQryReq* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null PositionQryReq");
        return -1;
    }
    CThostFtdcQryInvestorPositionField qry{};
    const std::string user = textOf(req->m_userID), account = textOf(req->m_accountID);
    put(qry.BrokerID, user.empty() ? m_params.m_brokerID : user);
    put(qry.InvestorID, account.empty() ? m_params.m_investorID : account);
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqQryPosition get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqQryInvestorPosition(&qry, requestId);
}

int AdapterCTP_Trade::reqQryOrder(const OrderQryReq* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null OrderQryReq");
        return -1;
    }
    CThostFtdcQryOrderField qry{};
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqQryOrder get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqQryOrder(&qry, requestId);
}

int AdapterCTP_Trade::reqQryTrade(const TradeQryReq* req, int requestId)
{
    if (req == nullptr) {
        CTP_LOG_ERROR("receive a null TradeQryReq");
        return -1;
    }
    CThostFtdcQryTradeField qry{};
    std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
    if (m_ctpAPI == nullptr) {
        CTP_LOG_ERROR("reqQryTrade get a null m_ctpAPI,please check");
        return -1;
    }
    return m_ctpAPI->ReqQryTrade(&qry, requestId);
}

void AdapterCTP_Trade::OnFrontConnected()
{
    if (!running()) return;
    sigConnected(std::string(), m_params.m_tradeAddrs);
    CThostFtdcReqUserLoginField login{};
    put(login.BrokerID, m_params.m_brokerID);
    put(login.UserID, m_params.m_userID);
    put(login.Password, m_params.m_passwordQ);
    int result = -1;
    {
        std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
        if (m_ctpAPI == nullptr) {
            wipe(&login, sizeof login);
            CTP_LOG_ERROR("OnRspUserLogin get a null m_ctpAPI,please check");
            return;
        }
        result = m_ctpAPI->ReqUserLogin(&login, 0);
    }
    wipe(&login, sizeof login);
    CTP_LOG_INFO("AdapterID: %s, OnFrontConnected, ReqUserLogin return %d,", m_params.m_adapterID.c_str(), result);
}

void AdapterCTP_Trade::OnFrontDisconnected(int nReason)
{
    // A stop under way keeps its closing state and hears nothing of the loss.
    if (!changeStatus(kReady, kStarting) && status() != kStarting) return;
    CTP_LOG_WARN("AdapterID: %s, OnFrontDisconnected. reason: %d", m_params.m_adapterID.c_str(), nReason);
    sigDisconnected(std::string(), m_params.m_tradeAddrs, nReason);
}

void AdapterCTP_Trade::OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                                      int nRequestID, bool)
{
    if (!running()) return;
    const bool success = pRspInfo != nullptr && pRspInfo->ErrorID == 0;
    CTP_LOG_INFO("AdapterID: %s, OnRspUserLogin %s, UserID: %s", m_params.m_adapterID.c_str(),
                 success ? "SUCCESS" : "FAIL", pRspUserLogin ? textOf(pRspUserLogin->UserID).c_str() : "");
    UserLoginRsp rsp{};
    if (pRspUserLogin) {
        setText(rsp.m_userID, textOf(pRspUserLogin->UserID));
        rsp.m_tradingDay = originDateToInt(pRspUserLogin->TradingDay);
        setText(rsp.m_loginTime, textOf(pRspUserLogin->LoginTime));
        setText(rsp.m_brokerID, textOf(pRspUserLogin->BrokerID));
        setText(rsp.m_systemName, textOf(pRspUserLogin->SystemName));
        rsp.m_frontID = pRspUserLogin->FrontID;
        rsp.m_sessionID = pRspUserLogin->SessionID;
        setText(rsp.m_maxOrderRef, textOf(pRspUserLogin->MaxOrderRef));
        if (success) {
            m_frontID = pRspUserLogin->FrontID;
            m_sessionID = pRspUserLogin->SessionID;
        }
    } else {
        CTP_LOG_ERROR("receive a null OnRspUserLogin");
    }
    if (success) {
        if (!changeStatus(kStarting, kReady)) return; // stopped meanwhile
        if (m_params.m_confirm) {
            CThostFtdcSettlementInfoConfirmField confirm{};
            put(confirm.BrokerID, m_params.m_brokerID);
            put(confirm.InvestorID, m_params.m_userID);
            const Common::UTC now;
            put(confirm.ConfirmDate, now.toBeiJing1().substr(0, 8));
            put(confirm.ConfirmTime, now.toBeiJing().substr(11, 8));
            std::shared_lock<std::shared_mutex> apiLock(m_apiMutex);
            if (m_ctpAPI == nullptr)
                CTP_LOG_ERROR("OnRspUserLogin get a null m_ctpAPI,please check");
            else
                m_ctpAPI->ReqSettlementInfoConfirm(&confirm, 0);
        }
    }
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = nRequestID;
    sigUserLogin(&rsp, &info);
}

void AdapterCTP_Trade::OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo,
                                       int nRequestID, bool)
{
    if (!running()) return;
    const bool success = pRspInfo != nullptr && pRspInfo->ErrorID == 0;
    CTP_LOG_INFO("AdapterID: %s, OnRspUserLogout %s, UserID: %s", m_params.m_adapterID.c_str(),
                 success ? "SUCCESS" : "FAIL", pUserLogout ? textOf(pUserLogout->UserID).c_str() : "");
    if (success) changeStatus(kReady, kClosing);
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = nRequestID;
    if (!pUserLogout) {
        CTP_LOG_ERROR("receive a null OnRspUserLogout");
        return;
    }
    UserLogoutRsp rsp{};
    setText(rsp.m_brokerID, textOf(pUserLogout->BrokerID));
    setText(rsp.m_userID, textOf(pUserLogout->UserID));
    sigUserLogout(&rsp, &info);
}

void AdapterCTP_Trade::OnRspError(CThostFtdcRspInfoField* pRspInfo, int, bool)
{
    CTP_LOG_ERROR("AdapterID: %s, OnRspError, ErrorID: %d, ErrorMsg: %s", m_params.m_adapterID.c_str(),
                  pRspInfo ? pRspInfo->ErrorID : 0, pRspInfo ? textOf(pRspInfo->ErrorMsg).c_str() : "");
}

void AdapterCTP_Trade::OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo,
                                        int nRequestID, bool)
{
    if (!running()) return;
    if (!pInputOrder) {
        CTP_LOG_WARN("receive a null OnRspOrderInsert from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspOrderInsert, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pInputOrder->InvestorID).c_str());
    const OrderInsert order = originInputOrderToOrderInsert(*pInputOrder);
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = nRequestID;
    sigOrderInsert(&order, &info);
}

void AdapterCTP_Trade::OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo)
{
    if (!running()) return;
    if (!pInputOrder) {
        CTP_LOG_WARN("receive a null OnErrRtnOrderInsert from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnErrRtnOrderInsert, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pInputOrder->InvestorID).c_str());
    const OrderInsert order = originInputOrderToOrderInsert(*pInputOrder);
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = pInputOrder->RequestID;
    sigOrderInsert(&order, &info);
}

void AdapterCTP_Trade::OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction,
                                        CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool)
{
    if (!running()) return;
    if (!pInputOrderAction) {
        CTP_LOG_WARN("receive a null OnRspOrderAction from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspOrderAction, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pInputOrderAction->InvestorID).c_str());
    const OrderCancel cancel = originInputActionToOrderCancel(*pInputOrderAction);
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = nRequestID;
    sigOrderCancel(&cancel, &info);
}

void AdapterCTP_Trade::OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo)
{
    if (!running()) return;
    if (!pOrderAction) {
        CTP_LOG_WARN("receive a null OnErrRtnOrderAction from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnErrRtnOrderAction, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pOrderAction->InvestorID).c_str());
    const OrderCancel cancel = originActionToOrderCancel(*pOrderAction);
    RspInfo info = originInfoToRspInfo(pRspInfo);
    info.m_requestID = pOrderAction->RequestID;
    sigOrderCancel(&cancel, &info);
}

// A row reports the error its response info carries; no row and no error is an empty answer
// (error 0, no record); no row with an error reports the error.
RspInfo AdapterCTP_Trade::queryRspInfo(const void* row, const CThostFtdcRspInfoField* info, int requestID,
                                       const char* what) const
{
    RspInfo rsp{};
    rsp.m_requestID = requestID;
    if (info && info->ErrorID != 0) {
        rsp.m_errorID = info->ErrorID;
        setText(rsp.m_errorMsg, textOf(info->ErrorMsg));
    }
    if (!row) CTP_LOG_WARN("AdapterID: %s, %s answered without a row, ErrorID: %d", m_params.m_adapterID.c_str(), what,
                           rsp.m_errorID);
    return rsp;
}

void AdapterCTP_Trade::OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount,
                                              CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (!running()) return;
    const RspInfo info = queryRspInfo(pTradingAccount, pRspInfo, nRequestID, "OnRspQryTradingAccount");
    if (!pTradingAccount) {
        sigQryTradingAccount(nullptr, &info, bIsLast);
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspQryTradingAccount, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pTradingAccount->AccountID).c_str());
    const AccountQryRsp rsp = originAccountToAccountQryRsp(*pTradingAccount);
    sigQryTradingAccount(&rsp, &info, bIsLast);
}

void AdapterCTP_Trade::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition,
                                                CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast)
{
    if (!running()) return;
    const RspInfo info = queryRspInfo(pInvestorPosition, pRspInfo, nRequestID, "OnRspQryInvestorPosition");
    if (!pInvestorPosition) {
        sigQryPosition(nullptr, &info, bIsLast);
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspQryInvestorPosition, UserID: %s", m_params.m_adapterID.c_str(),
                 textOf(pInvestorPosition->InvestorID).c_str());
    const PositionQryRsp rsp = originPositionToPositionQryRsp(*pInvestorPosition);
    sigQryPosition(&rsp, &info, bIsLast);
}

void AdapterCTP_Trade::OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                     bool bIsLast)
{
    if (!running()) return;
    const RspInfo info = queryRspInfo(pOrder, pRspInfo, nRequestID, "OnRspQryOrder");
    if (!pOrder) {
        sigQryOrder(nullptr, &info, bIsLast);
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspQryOrder, OrderRef: %s", m_params.m_adapterID.c_str(),
                 textOf(pOrder->OrderRef).c_str());
    OrderQryRsp rsp{};
    rsp.m_orderRtn = originOrderToOrderRtn(*pOrder);
    sigQryOrder(&rsp, &info, bIsLast);
}

void AdapterCTP_Trade::OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                                     bool bIsLast)
{
    if (!running()) return;
    const RspInfo info = queryRspInfo(pTrade, pRspInfo, nRequestID, "OnRspQryTrade");
    if (!pTrade) {
        sigQryTrade(nullptr, &info, bIsLast);
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRspQryTrade, OrderRef: %s", m_params.m_adapterID.c_str(),
                 textOf(pTrade->OrderRef).c_str());
    TradeQryRsp rsp{};
    rsp.m_tradeRtn = originTradeToTradeRtn(*pTrade);
    sigQryTrade(&rsp, &info, bIsLast);
}

void AdapterCTP_Trade::OnRtnOrder(CThostFtdcOrderField* pOrder)
{
    if (!running()) return;
    if (!pOrder) {
        CTP_LOG_WARN("receive a null OnRtnOrder from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRtnOrder, UserID: %s", m_params.m_adapterID.c_str(), textOf(pOrder->InvestorID).c_str());
    const OrderRtn rtn = originOrderToOrderRtn(*pOrder);
    sigOrderRtn(&rtn);
}

void AdapterCTP_Trade::OnRtnTrade(CThostFtdcTradeField* pTrade)
{
    if (!running()) return;
    if (!pTrade) {
        CTP_LOG_WARN("receive a null OnRtnTrade from CTP");
        return;
    }
    CTP_LOG_INFO("AdapterID: %s, OnRtnTrade, UserID: %s", m_params.m_adapterID.c_str(), textOf(pTrade->InvestorID).c_str());
    const TradeRtn rtn = originTradeToTradeRtn(*pTrade);
    sigTradeRtn(&rtn);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
