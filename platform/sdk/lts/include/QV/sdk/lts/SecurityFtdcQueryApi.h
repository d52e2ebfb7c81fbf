#pragma once

// The LTS kit's query interface. Programs built against the kit call these classes through
// their virtual tables, so the virtual operations stand in the kit's slot order and must not
// be reordered. The kit's query requests this library does not serve keep their slots
// under neutral names; each takes a request field pointer and a request id.

#include <QV/sdk/lts/SecurityFtdcMdApi.h>
#include <QV/sdk/lts/SecurityFtdcUserApiStruct.h>

class LTS_MDAPI_EXPORT CSecurityFtdcQuerySpi {
public:
    virtual void OnFrontConnected() {}                                                      // 0
    virtual void OnFrontDisconnected(int /*nReason*/) {}                                    // 1
    virtual void OnHeartBeatWarning(int /*nTimeLapse*/) {}                                  // 2
    virtual void OnRspError(CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 3
    virtual void OnRspUserLogin(CSecurityFtdcRspUserLoginField* /*pRspUserLogin*/,
                                CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 4
    virtual void OnRspUserLogout(CSecurityFtdcUserLogoutField* /*pUserLogout*/,
                                 CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 5
    virtual void OnRspFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* /*pAuthRandCode*/,
                                        CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 6
    // Never raised by this library.
    virtual void OnRspQuery07(void* /*pField*/, CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                              bool /*bIsLast*/) {}                                          // 7
    virtual void OnRspQryInstrument(CSecurityFtdcInstrumentField* /*pInstrument*/,
                                    CSecurityFtdcRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {} // 8

protected:
    ~CSecurityFtdcQuerySpi() = default;
};

class LTS_MDAPI_EXPORT CSecurityFtdcQueryApi {
public:
    // The text argument is accepted for the kit's signature and not used.
    static CSecurityFtdcQueryApi* CreateFtdcQueryApi(const char* pszFlowPath = "");

    CSecurityFtdcQueryApi() = default;
    CSecurityFtdcQueryApi(const CSecurityFtdcQueryApi&) = default;
    CSecurityFtdcQueryApi& operator=(const CSecurityFtdcQueryApi&) = default;

    virtual void Release() = 0;                                                            // 0
    virtual void Init() = 0;                                                               // 1
    virtual int Join() = 0;                                                                // 2
    virtual const char* GetTradingDay() = 0;                                               // 3
    virtual void RegisterFront(char* pszFrontAddress) = 0;                                 // 4
    virtual void RegisterSpi(CSecurityFtdcQuerySpi* pSpi) = 0;                             // 5
    virtual int ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) = 0; // 6
    virtual int ReqUserLogout(CSecurityFtdcUserLogoutField* pUserLogout, int nRequestID) = 0;       // 7
    virtual int ReqFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* pAuthRandCode, int nRequestID) = 0; // 8
    virtual int ReqQuery09(void* pField, int nRequestID) = 0;                              // 9
    virtual int ReqQryInstrument(CSecurityFtdcQryInstrumentField* pQryInstrument, int nRequestID) = 0; // 10
    virtual int ReqQuery11(void* pField, int nRequestID) = 0;
    virtual int ReqQuery12(void* pField, int nRequestID) = 0;
    virtual int ReqQuery13(void* pField, int nRequestID) = 0;
    virtual int ReqQuery14(void* pField, int nRequestID) = 0;
    virtual int ReqQuery15(void* pField, int nRequestID) = 0;
    virtual int ReqQuery16(void* pField, int nRequestID) = 0;
    virtual int ReqQuery17(void* pField, int nRequestID) = 0;
    virtual int ReqQuery18(void* pField, int nRequestID) = 0;
    virtual int ReqQuery19(void* pField, int nRequestID) = 0;
    virtual int ReqQuery20(void* pField, int nRequestID) = 0;
    virtual int ReqQuery21(void* pField, int nRequestID) = 0;
    virtual int ReqQuery22(void* pField, int nRequestID) = 0;
    virtual int ReqQuery23(void* pField, int nRequestID) = 0;
    virtual int ReqQuery24(void* pField, int nRequestID) = 0;
    virtual int ReqQuery25(void* pField, int nRequestID) = 0;
    virtual int ReqQuery26(void* pField, int nRequestID) = 0;
    virtual int ReqQuery27(void* pField, int nRequestID) = 0;
    virtual int ReqQuery28(void* pField, int nRequestID) = 0;
    virtual int ReqQuery29(void* pField, int nRequestID) = 0;
    virtual int ReqQuery30(void* pField, int nRequestID) = 0;
    virtual int ReqQuery31(void* pField, int nRequestID) = 0;
    virtual int ReqQuery32(void* pField, int nRequestID) = 0;
    virtual int ReqQuery33(void* pField, int nRequestID) = 0;
    virtual int ReqQuery34(void* pField, int nRequestID) = 0;
    virtual int ReqQuery35(void* pField, int nRequestID) = 0;                              // 35

protected:
    ~CSecurityFtdcQueryApi() = default;
};
