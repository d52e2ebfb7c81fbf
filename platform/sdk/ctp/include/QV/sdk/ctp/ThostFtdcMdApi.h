#pragma once

// The CTP market-data API as its programs call it (see ThostFtdcTraderApi.h for the rules).

#include <QV/sdk/ctp/ThostFtdcUserApiStruct.h>

#define MD_API_EXPORT __attribute__((visibility("default")))

// Callbacks come on the API's own thread; the records live only for the call and may be null.
class MD_API_EXPORT CThostFtdcMdSpi {
public:
    virtual void OnFrontConnected() {}
    virtual void OnFrontDisconnected(int /*nReason*/) {}
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}
    virtual void OnRspUserLogin(CThostFtdcRspUserLoginField* /*pRspUserLogin*/, CThostFtdcRspInfoField* /*pRspInfo*/,
                                int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspUserLogout(CThostFtdcUserLogoutField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspError(CThostFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
    virtual void OnRspSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspUnSubMarketData(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspSubForQuoteRsp(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRspUnSubForQuoteRsp(CThostFtdcSpecificInstrumentField*, CThostFtdcRspInfoField*, int, bool) {}
    virtual void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* /*pDepthMarketData*/) {}
    virtual void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* /*pForQuoteRsp*/) {}

protected:
    virtual ~CThostFtdcMdSpi() = default;
};

class MD_API_EXPORT CThostFtdcMdApi {
public:
    // Null when the object cannot be made.
    static CThostFtdcMdApi* CreateFtdcMdApi(const char* pszFlowPath = "", const bool bIsUsingUdp = false,
                                            const bool bIsMulticast = false);
    static const char* GetApiVersion();

    virtual void Release() = 0;
    virtual void Init() = 0;
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    virtual void RegisterFront(char* pszFrontAddress) = 0;
    virtual void RegisterNameServer(char* pszNsAddress) = 0;
    virtual void RegisterFensUserInfo(void* pFensUserInfo) = 0;
    virtual void RegisterSpi(CThostFtdcMdSpi* pSpi) = 0;
    // At most 1000 codes per call.
    virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
    virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount) = 0;
    virtual int SubscribeForQuoteRsp(char* ppInstrumentID[], int nCount) = 0;
    virtual int UnSubscribeForQuoteRsp(char* ppInstrumentID[], int nCount) = 0;
    virtual int ReqUserLogin(CThostFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0;
    virtual int ReqUserLogout(CThostFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;

protected:
    ~CThostFtdcMdApi() = default;
};
