#pragma once

// The CTP trader API as its programs call it: the callback interface and the API object are
// called through their virtual tables, so the operations keep the kit's order; slots this
// system never uses keep their places with untyped records.

#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#define TRADER_API_EXPORT __attribute__((visibility("default")))

// Callbacks come on the API's own thread; the records live only for the call and may be null.
class TRADER_API_EXPORT CThostFtdcTraderSpi {
public:
    virtual void OnFrontConnected() {}
    virtual void OnFrontDisconnected(int /*nReason*/) {}
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}
    virtual void OnRspAuthenticate(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* /*pRspUserLogin*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                                int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspUserLogout(CThostFtdcUserLogoutField* /*pUserLogout*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspUserPasswordUpdate(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspTradingAccountPasswordUpdate(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspOrderInsert(CThostFtdcInputOrderField* /*pInputOrder*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                                  int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspParkedOrderInsert(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspParkedOrderAction(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspOrderAction(CThostFtdcInputOrderActionField* /*pInputOrderAction*/,
                                  CThostFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQueryMaxOrderVolume(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryOrder(CThostFtdcOrderField* /*pOrder*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                               int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQryTrade(CThostFtdcTradeField* /*pTrade*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                               int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* /*pInvestorPosition*/,
                                          CThostFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQryTradingAccount(CThostFtdcTradingAccountField* /*pTradingAccount*/,
                                        CThostFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQryInvestor(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryTradingCode(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryInstrumentMarginRate(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryInstrumentCommissionRate(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryExchange(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryProduct(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQryInstrument(CThostFtdcInstrumentField* /*pInstrument*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                                    int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspQryDepthMarketData(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspQrySettlementInfo(void*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspError(CThostFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRtnOrder(CThostFtdcOrderField* /*pOrder*/) {}
    virtual void OnRtnTrade(CThostFtdcTradeField* /*pTrade*/) {}
    virtual void OnErrRtnOrderInsert(CThostFtdcInputOrderField* /*pInputOrder*/, CThostFtdcRspInfoField* /*pRspInfo*/) {}
    virtual void OnErrRtnOrderAction(CThostFtdcOrderActionField* /*pOrderAction*/, CThostFtdcRspInfoField* /*pRspInfo*/) {}

protected:
    virtual ~CThostFtdcTraderSpi() = default;
};

// Every request returns 0 when it was sent, -1 when the front is not connected, and another
// negative number for a request the API itself refuses. Requests: any thread; the record is
// copied before the call returns.
class TRADER_API_EXPORT CThostFtdcTraderApi {
public:
    // The flow files go under pszFlowPath (a path prefix, as the kit treats it). Null when the
    // object cannot be made.
    static CThostFtdcTraderApi* CreateFtdcTraderApi(const char* pszFlowPath = "");
    static const char* GetApiVersion();

    // Ends the API's thread and frees the object; no callback comes once it has returned.
    virtual void Release() = 0;
    // Starts connecting to the registered fronts.
    virtual void Init() = 0;
    // Waits until the object is released.
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    // "tcp://host:port"
    virtual void RegisterFront(char* pszFrontAddress) = 0;
    virtual void RegisterNameServer(char* pszNsAddress) = 0;
    virtual void RegisterFensUserInfo(void* pFensUserInfo) = 0;
    // Null stops the callbacks.
    virtual void RegisterSpi(CThostFtdcTraderSpi* pSpi) = 0;
    virtual void SubscribePrivateTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
    virtual void SubscribePublicTopic(THOST_TE_RESUME_TYPE nResumeType) = 0;
    virtual int ReqAuthenticate(void* pReqAuthenticateField, int nRequestID) = 0;
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;
    virtual int ReqUserPasswordUpdate(void* pUserPasswordUpdate, int nRequestID) = 0;
    virtual int ReqTradingAccountPasswordUpdate(void* pTradingAccountPasswordUpdate, int nRequestID) = 0;
    virtual int ReqOrderInsert(CThostFtdcInputOrderField* pInputOrder, int nRequestID) = 0;
    virtual int ReqParkedOrderInsert(void* pParkedOrder, int nRequestID) = 0;
    virtual int ReqParkedOrderAction(void* pParkedOrderAction, int nRequestID) = 0;
    virtual int ReqOrderAction(CThostFtdcInputOrderActionField* pInputOrderAction, int nRequestID) = 0;
    virtual int ReqQueryMaxOrderVolume(void* pQueryMaxOrderVolume, int nRequestID) = 0;
    virtual int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* pSettlementInfoConfirm,
                                         int nRequestID) = 0;
    virtual int ReqQryOrder(CThostFtdcQryOrderField* pQryOrder, int nRequestID) = 0;
    virtual int ReqQryTrade(CThostFtdcQryTradeField* pQryTrade, int nRequestID) = 0;
    virtual int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* pQryInvestorPosition, int nRequestID) = 0;
    virtual int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* pQryTradingAccount, int nRequestID) = 0;
    virtual int ReqQryInvestor(void* pQryInvestor, int nRequestID) = 0;
    virtual int ReqQryTradingCode(void* pQryTradingCode, int nRequestID) = 0;
    virtual int ReqQryInstrumentMarginRate(void* pQryInstrumentMarginRate, int nRequestID) = 0;
    virtual int ReqQryInstrumentCommissionRate(void* pQryInstrumentCommissionRate, int nRequestID) = 0;
    virtual int ReqQryExchange(void* pQryExchange, int nRequestID) = 0;
    virtual int ReqQryProduct(void* pQryProduct, int nRequestID) = 0;
    virtual int ReqQryInstrument(CThostFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0;

protected:
    ~CThostFtdcTraderApi() = default;
};
