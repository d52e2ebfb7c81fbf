#pragma once

// The broker's own level-1 interface of the quote hub: the framework's L1Tick and adapter
// records instead of the LTS field structs. Callers use these classes through their virtual
// tables, so the slot order is fixed.

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>

#define QV_L1FEED_EXPORT __attribute__((visibility("default")))

// Implemented by the caller. The library raises slots 0, 1, 4, 6, 12 and 17 (the hub
// callbacks on a network thread, the login answer on an application thread); records live
// only for the call.
class QV_L1FEED_EXPORT CQVMdSpi {
public:
    using L1Tick = QV::Base::Adapter::L1Tick;
    using L2Tick = QV::Base::Adapter::L2Tick;
    using L2Index = QV::Base::Adapter::L2Index;
    using L2Order = QV::Base::Adapter::L2Order;
    using L2Trade = QV::Base::Adapter::L2Trade;
    using InstrumentKey = QV::Base::Adapter::InstrumentKey;
    using RspInfo = QV::Base::Adapter::RspInfo;
    using UserLoginRsp = QV::Base::Adapter::UserLoginRsp;
    using UserLogoutRsp = QV::Base::Adapter::UserLogoutRsp;

    virtual void OnFrontConnected() {}                                                              // 0
    virtual void OnFrontDisconnected(int /*nReason*/) {}                                            // 1
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}                                          // 2
    virtual void OnRspError(RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}         // 3
    virtual void OnRspUserLogin(UserLoginRsp* /*pRsp*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 4
    virtual void OnRspUserLogout(UserLogoutRsp* /*pRsp*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 5
    virtual void OnRspSubMarketData(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 6
    virtual void OnRspUnSubMarketData(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 7
    virtual void OnRspSubL2MarketData(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 8
    virtual void OnRspUnSubL2MarketData(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 9
    virtual void OnRspSubL2Index(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 10
    virtual void OnRspUnSubL2Index(InstrumentKey* /*pKey*/, RspInfo* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 11
    virtual void OnRtnL1Tick(L1Tick* /*pTick*/) {}                                                  // 12
    virtual void OnRtnL2Tick(L2Tick* /*pTick*/) {}                                                  // 13
    virtual void OnRtnL2Index(L2Index* /*pIndex*/) {}                                               // 14
    virtual void OnRtnL2Order(L2Order* /*pOrder*/) {}                                               // 15
    virtual void OnRtnL2Trade(L2Trade* /*pTrade*/) {}                                               // 16
    // The whole hub package as received, before it is handled.
    virtual void OnRtnRawPackage(const char* /*pPackage*/) {}                                       // 17

protected:
    ~CQVMdSpi() = default;
};

class QV_L1FEED_EXPORT CQVMdApi {
public:
    using UserLoginReq = QV::Base::Adapter::UserLoginReq;

    // The text argument is not used.
    static CQVMdApi* CreateQVMdApi(const char* pszFlowPath = "");

    CQVMdApi() = default;
    CQVMdApi(const CQVMdApi&) = default;
    CQVMdApi& operator=(const CQVMdApi&) = default;

    virtual void Release() = 0;                                                                     // 0
    virtual void Init() = 0;                                                                        // 1
    virtual int Join() = 0;                                                                         // 2
    virtual const char* GetTradingDay() = 0;                                                        // 3
    virtual void RegisterFront(char* pszFrontAddress) = 0;                                          // 4
    virtual void RegisterSpi(CQVMdSpi* pSpi) = 0;                                                   // 5
    // The defaults of slots 6 to 13 return -1.
    virtual int SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID);          // 6
    virtual int UnSubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID);        // 7
    virtual int SubscribeL2MarketData(char* ppInstrumentID[], int nCount, char* pExchageID);        // 8
    virtual int UnSubscribeL2MarketData(char* ppInstrumentID[], int nCount, char* pExchageID);      // 9
    virtual int SubscribeL2Index(char* ppInstrumentID[], int nCount, char* pExchageID);             // 10
    virtual int UnSubscribeL2Index(char* ppInstrumentID[], int nCount, char* pExchageID);           // 11
    virtual int SubscribeL2OrderAndTrade();                                                         // 12
    virtual int UnSubscribeL2OrderAndTrade();                                                       // 13
    virtual int ReqUserLogin(UserLoginReq* pReqUserLogin, int nRequestID) = 0;                      // 14
    virtual int ReqUserLogout(UserLoginReq* pReqUserLogout, int nRequestID) = 0;                    // 15

protected:
    ~CQVMdApi() = default;
};

// The query interface of the broker family; its creator returns null.
class QV_L1FEED_EXPORT CSecurityRWQueryApi {
public:
    static CSecurityRWQueryApi* CreateFtdcQueryApi(const char* pszFlowPath = "");

    CSecurityRWQueryApi() = default;
    CSecurityRWQueryApi(const CSecurityRWQueryApi&) = default;
    CSecurityRWQueryApi& operator=(const CSecurityRWQueryApi&) = default;

    virtual void Release() = 0;
    virtual void Init() = 0;
    virtual int Join() = 0;
    virtual const char* GetTradingDay() = 0;
    virtual void RegisterFront(char* pszFrontAddress) = 0;

protected:
    ~CSecurityRWQueryApi() = default;
};
