#pragma once

#include "HubProtocol.h"
#include "CodeTable.h"
#include "HubSession.h"
#include "StockL1Client.h"

#include <QV/feeds/L1FeedLts/QVMdApi.h>

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>

// The broker's level-1 interface over the quote hub: the same hub conversation as the kit
// interface, delivered as L1Tick and adapter records. Threads as CSecurityFtdcMdApi_Imp.
class CSecurityRWMdApi_Imp final : public CQVMdApi, public QV::Feeds::L1::HubOwner {
public:
    using L1Tick = QV::Base::Adapter::L1Tick;

    CSecurityRWMdApi_Imp();

    void Release() override;
    void Init() override;
    int Join() override;
    const char* GetTradingDay() override;
    void RegisterFront(char* pszFrontAddress) override;
    void RegisterSpi(CQVMdSpi* pSpi) override;
    int SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID) override;
    int ReqUserLogin(UserLoginReq* pReqUserLogin, int nRequestID) override;
    int ReqUserLogout(UserLoginReq* pReqUserLogout, int nRequestID) override;

    bool started() const { return m_session.started(); }
    QV::Feeds::L1::HubSession& session() { return m_session; }

private:
    class TickSink;

    ~CSecurityRWMdApi_Imp();

    void hubConnected() override;
    void hubResend(const std::function<bool(const void*, int)>& send) override;
    void hubLost(const boost::system::error_code& ec) override;
    void hubRaw(const void* package, std::size_t length) override;
    void hubInstruments(const QV::Feeds::L1::HubPackage& package) override;
    void hubSubscribed(const QV::Feeds::L1::HubPackage& package) override;
    void hubQuotes(const QV::Feeds::L1::HubPackage& package, QV::Feeds::L1::RawRecordConverter& converter) override;

    QV::Feeds::L1::HubSession m_session;
    std::atomic<CQVMdSpi*> m_spi{nullptr};
    std::mutex m_tableMutex;
    std::map<std::string, std::array<char, QV::Feeds::L1::kInstrumentRecord>> m_instruments;
    QV::Feeds::L1::CodeTable<L1Tick> m_sse;
    QV::Feeds::L1::CodeTable<L1Tick> m_szse;
};
