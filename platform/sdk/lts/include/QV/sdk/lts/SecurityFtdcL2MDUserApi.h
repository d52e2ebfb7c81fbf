#pragma once

// The LTS kit's level-2 market-data interface (libL2mduserapi.so). Programs built against
// the kit call these classes through their virtual tables, so the virtual operations stand
// in the kit's slot order and must not be reordered. Callbacks arrive on the kit's own
// thread, one at a time; the records they carry live only for the call.

#include <QV/sdk/lts/SecurityFtdcL2MDUserApiStruct.h>

#define LTS_L2MDAPI_EXPORT __attribute__((visibility("default")))

namespace _LTS_ {

class LTS_L2MDAPI_EXPORT CSecurityFtdcL2MDUserSpi {
public:
    virtual void OnFrontConnected() {}                                   // 0
    virtual void OnFrontDisconnected(int /*nReason*/) {}                 // 1
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}               // 2
    virtual void OnRspError(CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 3
    virtual void OnRspUserLogin(CSecurityFtdcUserLoginField* /*pUserLogin*/, CSecurityFtdcRspInfoField* /*pRspInfo*/,
                                int /*nRequestID*/, bool /*bIsLast*/) {} // 4
    virtual void OnRspUserLogout(CSecurityFtdcUserLogoutField* /*pUserLogout*/, CSecurityFtdcRspInfoField* /*pRspInfo*/,
                                 int /*nRequestID*/, bool /*bIsLast*/) {} // 5
    virtual void OnRspSubL2MarketData(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                      CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 6
    virtual void OnRspUnSubL2MarketData(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                        CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 7
    virtual void OnRspSubL2Index(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                 CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 8
    virtual void OnRspUnSubL2Index(CSecurityFtdcSpecificInstrumentField* /*pSpecificInstrument*/,
                                   CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 9
    virtual void OnRtnL2MarketData(CSecurityFtdcL2MarketDataField* /*pL2MarketData*/) {} // 10
    virtual void OnRtnL2Index(CSecurityFtdcL2IndexField* /*pL2Index*/) {}                // 11
    virtual void OnRspSubL2OrderAndTrade(CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {} // 12
    virtual void OnRspUnSubL2OrderAndTrade(CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                           bool /*bIsLast*/) {} // 13
    virtual void OnRtnL2Order(CSecurityFtdcL2OrderField* /*pL2Order*/) {} // 14
    virtual void OnRtnL2Trade(CSecurityFtdcL2TradeField* /*pL2Trade*/) {} // 15

protected:
    ~CSecurityFtdcL2MDUserSpi() = default;
};

class LTS_L2MDAPI_EXPORT CSecurityFtdcL2MDUserApi {
public:
    // A new interface object, or none when the kit cannot make one. The flag asks for the
    // multicast transport, which the adapters do not use.
    static CSecurityFtdcL2MDUserApi* CreateFtdcL2MDUserApi(bool bIsMulticast = false);

    // Ends the kit's threads (a callback under way finishes first) and deletes the object;
    // nothing may be called on it afterwards.
    virtual void Release() = 0;                                                                     // 0
    // Connects to the registered front and keeps reconnecting while the object lives.
    virtual void Init() = 0;                                                                        // 1
    virtual int Join() = 0;                                                                         // 2
    virtual const char* GetTradingDay() = 0;                                                        // 3
    virtual void RegisterFront(char* pszFrontAddress) = 0;                                          // 4
    // Null detaches: no callback starts afterwards.
    virtual void RegisterSpi(CSecurityFtdcL2MDUserSpi* pSpi) = 0;                                   // 5
    virtual int SubscribeL2MarketData(char* ppInstrumentID[], int nCount, char* pExchageID) = 0;    // 6
    virtual int UnSubscribeL2MarketData(char* ppInstrumentID[], int nCount, char* pExchageID) = 0;  // 7
    virtual int SubscribeL2Index(char* ppInstrumentID[], int nCount, char* pExchageID) = 0;         // 8
    virtual int UnSubscribeL2Index(char* ppInstrumentID[], int nCount, char* pExchageID) = 0;       // 9
    virtual int SubscribeL2OrderAndTrade() = 0;                                                     // 10
    virtual int UnSubscribeL2OrderAndTrade() = 0;                                                   // 11
    virtual int ReqUserLogin(CSecurityFtdcUserLoginField* pUserLogin, int nRequestID) = 0;          // 12
    virtual int ReqUserLogout(CSecurityFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;       // 13

protected:
    ~CSecurityFtdcL2MDUserApi() = default;
};

} // namespace _LTS_
