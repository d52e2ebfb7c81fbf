#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/sdk/lts/SecurityFtdcMdApi.h>

#include <atomic>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Level-1 snapshots of Shanghai and Shenzhen from the LTS level-1 market-data interface
// (served by L1FeedLts). Status: 1 from start to the login answer and after a lost link, 2
// logged in, 0 stopped. The subscribed keys outlive links and are subscribed again at every
// login. A stop is final: callbacks of a stopped run change nothing and raise nothing.
// Operations: any host thread; callbacks and records: the interface's threads.
class AdapterLTSL1_Quote : public CSecurityFtdcMdSpi, public QuoteAdapter {
public:
    explicit AdapterLTSL1_Quote(const AdapterParams& params);
    ~AdapterLTSL1_Quote() override;

    int start() override;
    int stop() override;
    int subscribeMD(const InstrumentKey& key) override;
    int unsubscribeMD(const InstrumentKey& key) override;
    int subscribeIndex(const InstrumentKey& key) override;
    int unsubscribeIndex(const InstrumentKey& key) override;
    std::map<std::string, std::string> report() override;

    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }

    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnHeartBeatWarning(int nTimeLapse) override;
    void OnRspUserLogin(CSecurityFtdcRspUserLoginField* pRspUserLogin, CSecurityFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
    void OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* pDepthMarketData) override;

    // False (with a log for an unknown exchange text) when the record cannot be delivered.
    bool OriginInfoToL1Tick(L1Tick& tick, const CSecurityFtdcDepthMarketDataField& d);
    // "SSE" -> 5, "SZE" -> 6, anything else 0; the text is read within its array.
    static Exchange exchangeFromText(const char* text, std::size_t size);
    static const char* exchangeName(Exchange exchange);

private:
    void setStatus(int status) { __atomic_store_n(&m_status, status, __ATOMIC_SEQ_CST); }
    bool allowed(const InstrumentKey& key) const;
    int change(std::set<InstrumentKey>& keys, const InstrumentKey& key, bool subscribe);
    void subscribeRemembered(Exchange exchange);

    CSecurityFtdcMdApi* m_api = nullptr; // m_mutex
    std::atomic<bool> m_active{false};   // from start to stop
};

} // namespace Adapter
} // namespace Base
} // namespace QV
