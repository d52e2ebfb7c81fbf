#pragma once

#include <QV/sdk/lts/SecurityFtdcMdApi.h>
#include <QV/sdk/lts/SecurityFtdcQueryApi.h>

#include <atomic>

class CSecurityFtdcMdApi_Imp;

// The kit's query interface, answered from what the hub delivered to an inner md API, which
// is its only connection and calls back into its md callback face. Requests: any thread;
// Init, Join and Release: the caller's own thread. Answers come from an application thread.
class CSecurityFtdcQueryApi_Imp final : public CSecurityFtdcQueryApi, public CSecurityFtdcMdSpi {
public:
    CSecurityFtdcQueryApi_Imp();

    void Release() override;
    void Init() override;
    int Join() override;
    const char* GetTradingDay() override;
    void RegisterFront(char* pszFrontAddress) override;
    void RegisterSpi(CSecurityFtdcQuerySpi* pSpi) override;
    int ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) override;
    int ReqUserLogout(CSecurityFtdcUserLogoutField* pUserLogout, int nRequestID) override;
    int ReqFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* pAuthRandCode, int nRequestID) override;
    int ReqQuery09(void*, int) override { return -1; }
    int ReqQryInstrument(CSecurityFtdcQryInstrumentField* pQryInstrument, int nRequestID) override;
    int ReqQuery11(void*, int) override { return -1; }
    int ReqQuery12(void*, int) override { return -1; }
    int ReqQuery13(void*, int) override { return -1; }
    int ReqQuery14(void*, int) override { return -1; }
    int ReqQuery15(void*, int) override { return -1; }
    int ReqQuery16(void*, int) override { return -1; }
    int ReqQuery17(void*, int) override { return -1; }
    int ReqQuery18(void*, int) override { return -1; }
    int ReqQuery19(void*, int) override { return -1; }
    int ReqQuery20(void*, int) override { return -1; }
    int ReqQuery21(void*, int) override { return -1; }
    int ReqQuery22(void*, int) override { return -1; }
    int ReqQuery23(void*, int) override { return -1; }
    int ReqQuery24(void*, int) override { return -1; }
    int ReqQuery25(void*, int) override { return -1; }
    int ReqQuery26(void*, int) override { return -1; }
    int ReqQuery27(void*, int) override { return -1; }
    int ReqQuery28(void*, int) override { return -1; }
    int ReqQuery29(void*, int) override { return -1; }
    int ReqQuery30(void*, int) override { return -1; }
    int ReqQuery31(void*, int) override { return -1; }
    int ReqQuery32(void*, int) override { return -1; }
    int ReqQuery33(void*, int) override { return -1; }
    int ReqQuery34(void*, int) override { return -1; }
    int ReqQuery35(void*, int) override { return -1; }

    // The md callback face: connection events go on to the query callback.
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspError(CSecurityFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;

    CSecurityFtdcMdApi_Imp* inner() { return m_md; }

private:
    ~CSecurityFtdcQueryApi_Imp();

    // Requests are answered only when the inner API runs the threads that answer them.
    bool accepting() const;

    std::atomic<CSecurityFtdcQuerySpi*> m_spi{nullptr};
    CSecurityFtdcMdApi_Imp* m_md;
    bool m_started = false;
};
