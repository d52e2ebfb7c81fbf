#pragma once

#include "HubProtocol.h"
#include "HubSession.h"
#include "L1Update.h"
#include "CodeTable.h"
#include "StockL1Client.h"

#include <QV/sdk/lts/SecurityFtdcMdApi.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The kit's level-1 market-data interface served from the quote hub. The request
// operations: any thread; Init, Join and Release: the caller's own thread. Callbacks of the
// hub connection come from a network thread, login answers from an application thread.
class CSecurityFtdcMdApi_Imp final : public CSecurityFtdcMdApi, public QV::Feeds::L1::HubOwner {
public:
    using HubRecord = std::array<char, QV::Feeds::L1::kInstrumentRecord>;

    CSecurityFtdcMdApi_Imp();

    void Release() override;
    void Init() override;
    int Join() override;
    const char* GetTradingDay() override;
    void RegisterFront(char* pszFrontAddress) override;
    void RegisterSpi(CSecurityFtdcMdSpi* pSpi) override;
    int SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID) override;
    int UnSubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID) override;
    int ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID) override;
    int ReqUserLogout(CSecurityFtdcUserLogoutField* pUserLogout, int nRequestID) override;

    // For the query API that owns an inner md API.
    bool started() const { return m_session.started(); }
    bool post(std::function<void()> task) { return m_session.post(std::move(task)); }
    // The instrument table as kit instrument fields, in key order (a copy taken under lock).
    std::vector<CSecurityFtdcInstrumentField> instrumentFields();
    QV::Feeds::L1::HubSession& session() { return m_session; }

    // The login answer: the request's broker and user, nothing else (the password is not kept).
    static CSecurityFtdcRspUserLoginField loginReply(const CSecurityFtdcReqUserLoginField& request);
    // A hub instrument record as the kit's instrument field.
    static CSecurityFtdcInstrumentField toInstrumentField(const char* record);

private:
    class DepthSink;

    ~CSecurityFtdcMdApi_Imp() override;

    void hubConnected() override;
    void hubResend(const std::function<bool(const void*, int)>& send) override;
    void hubLost(const boost::system::error_code& ec) override;
    void hubRaw(const void*, std::size_t) override {}
    void hubInstruments(const QV::Feeds::L1::HubPackage& package) override;
    void hubSubscribed(const QV::Feeds::L1::HubPackage& package) override;
    void hubQuotes(const QV::Feeds::L1::HubPackage& package, QV::Feeds::L1::RawRecordConverter& converter) override;

    QV::Feeds::L1::HubSession m_session;
    std::atomic<CSecurityFtdcMdSpi*> m_spi{nullptr};
    // The instrument table and the depth caches: rebuilt on a network thread, read by
    // instrument answers on an application thread.
    std::mutex m_tableMutex;
    std::map<std::string, HubRecord> m_instruments;
    QV::Feeds::L1::CodeTable<CSecurityFtdcDepthMarketDataField> m_sse;
    QV::Feeds::L1::CodeTable<CSecurityFtdcDepthMarketDataField> m_szse;
};
