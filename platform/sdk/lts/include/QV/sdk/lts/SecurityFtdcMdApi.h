#pragma once

// The LTS kit's level-1 market-data interface. Programs built against the kit call these
// classes through their virtual tables, so the virtual operations stand in the kit's slot
// order and must not be reordered.

#include <QV/sdk/lts/SecurityFtdcUserApiStruct.h>

#define LTS_MDAPI_EXPORT __attribute__((visibility("default")))

class LTS_MDAPI_EXPORT CSecurityFtdcMdSpi {
public:
    virtual void OnFrontConnected() {}                                                      // 0
    virtual void OnFrontDisconnected(int /*nReason*/) {}                                    // 1
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}                                  // 2
    virtual void OnRspError(CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 3
    virtual void OnRspUserLogin(CSecurityFtdcRspUserLoginField* /*pRspUserLogin*/,
                                CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 4
    virtual void OnRspUserLogout(CSecurityFtdcUserLogoutField* /*pUserLogout*/,
                                 CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 5
    virtual void OnRspSubMarketData(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                    CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 6
    virtual void OnRspUnSubMarketData(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                      CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 7
    virtual void OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* /*pDepthMarketData*/) {} // 8
    // Never raised by this library; kept so the table has the kit's ten slots.
    virtual void OnRtnReserved(void* /*pData*/) {}                                          // 9

protected:
    ~CSecurityFtdcMdSpi() = default;
};

class LTS_MDAPI_EXPORT CSecurityFtdcMdApi {
public:
    // The text argument is accepted for the kit's signature and not used.
    static CSecurityFtdcMdApi* CreateFtdcMdApi(const char* pszFlowPath = "");

    CSecurityFtdcMdApi() = default;
    CSecurityFtdcMdApi(const CSecurityFtdcMdApi&) = default;
    CSecurityFtdcMdApi& operator=(const CSecurityFtdcMdApi&) = default;

    virtual void Release() = 0;                                                            // 0
    virtual void Init() = 0;                                                               // 1
    virtual int Join() = 0;                                                                // 2
    virtual const char* GetTradingDay() = 0;                                               // 3
    virtual void RegisterFront(char* pszFrontAddress) = 0;                                 // 4
    virtual void RegisterSpi(CSecurityFtdcMdSpi* pSpi) = 0;                                // 5
    virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID) = 0;   // 6
    virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID) = 0; // 7
    virtual int ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0; // 8
    virtual int ReqUserLogout(CSecurityFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;       // 9

protected:
    ~CSecurityFtdcMdApi() = default;
};
