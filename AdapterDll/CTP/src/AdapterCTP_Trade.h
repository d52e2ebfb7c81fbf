#pragma once

#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>

namespace QV {
namespace Base {
namespace Adapter {

// Futures trading through a CTP trader front. start creates the API object and connects; the
// API reconnects by itself and every front connection logs in again (with the settings'
// passwordQ). Answers and reports come on the base's signals from the API's thread.
// start, stop, join and the requests: any host thread. A stop is final for its run: once it
// has begun, callbacks change nothing and raise nothing, and none comes after it returns.
class AdapterCTP_Trade : public CThostFtdcTraderSpi, public TradeAdapter {
public:
    explicit AdapterCTP_Trade(const AdapterParams& params);
    ~AdapterCTP_Trade() override;

    int start() override;
    int stop() override;
    // Waits until the adapter is stopped; -1 at once unless it is logged in.
    int join() override;

    int reqOrderInsert(const OrderInsert* req, int requestId) override;
    int reqOrderCancel(const OrderCancel* req, int requestId) override;
    int reqQryOrder(const OrderQryReq* req, int requestId) override;
    int reqQryTrade(const TradeQryReq* req, int requestId) override;
    int reqQryPosition(const PositionQryReq* req, int requestId) override;
    int reqQryTradingAccount(const AccountQryReq* req, int requestId) override;

    // API callbacks: the API's thread.
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
    void OnRspUserLogout(CThostFtdcUserLogoutField* pUserLogout, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                         bool bIsLast) override;
    void OnRspOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                          bool bIsLast) override;
    void OnRspOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, CThostFtdcRspInfoField* pRspInfo,
                          int nRequestID, bool bIsLast) override;
    void OnRspQryOrder(CThostFtdcOrderField* pOrder, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override;
    void OnRspQryTrade(CThostFtdcTradeField* pTrade, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override;
    void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* pInvestorPosition, CThostFtdcRspInfoField* pRspInfo,
                                  int nRequestID, bool bIsLast) override;
    void OnRspQryTradingAccount(CThostFtdcTradingAccountField* pTradingAccount, CThostFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnOrder(CThostFtdcOrderField* pOrder) override;
    void OnRtnTrade(CThostFtdcTradeField* pTrade) override;
    void OnErrRtnOrderInsert(CThostFtdcInputOrderField* pInputOrder, CThostFtdcRspInfoField* pRspInfo) override;
    void OnErrRtnOrderAction(CThostFtdcOrderActionField* pOrderAction, CThostFtdcRspInfoField* pRspInfo) override;

private:
    int status() const;
    void setStatus(int status);
    bool changeStatus(int from, int to);
    // True while the current run may still report: started and not being stopped.
    bool running() const;
    // The query answer of a row or of no row (see the definition).
    RspInfo queryRspInfo(const void* row, const CThostFtdcRspInfoField* info, int requestID, const char* what) const;

    // Requests hold it shared while they use the API object; stop takes it alone to take the
    // object away, so it is never released under a running request.
    mutable std::shared_mutex m_apiMutex;
    CThostFtdcTraderApi* m_ctpAPI = nullptr;
    std::atomic<int32_t> m_frontID{0};
    std::atomic<int32_t> m_sessionID{0};
    std::mutex m_stopMutex;
    std::mutex m_joinMutex;
    std::condition_variable m_joinChanged;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
