#pragma once

#include <QV/Base/Adapter/QuoteAdapter.h>
#include <QV/sdk/ctp/ThostFtdcMdApi.h>

#include <map>
#include <mutex>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Level-1 quotes and requests for quote through a CTP market-data front. The subscriptions are
// remembered and sent again after every login; a subscription before the login is kept and
// answered -1. Ticks and requests for quote come on the base's signals from the API's thread.
// start, stop and the subscriptions: any host thread. A stop is final for its run.
class AdapterCTP_Quote : public CThostFtdcMdSpi, public QuoteAdapter {
public:
    explicit AdapterCTP_Quote(const AdapterParams& params);
    ~AdapterCTP_Quote() override;

    int start() override;
    int stop() override;
    int subscribeMD(const InstrumentKey& key) override;
    int unsubscribeMD(const InstrumentKey& key) override;
    int subscribeQuote(const InstrumentKey& key) override;
    int unsubscribeQuote(const InstrumentKey& key) override;

    // API callbacks: the API's thread.
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
    void OnRspError(CThostFtdcRspInfoField* pRspInfo, int nRequestID, bool bIsLast) override;
    void OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData) override;
    void OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp) override;

private:
    enum class Kind { MD, Quote };
    int change(const InstrumentKey& key, Kind kind, bool add);
    int status() const;
    void setStatus(int status);
    bool changeStatus(int from, int to);
    bool running() const;
    // Sends the codes of a set in calls of at most 1000 codes; the mutex is held.
    int sendCodes(const std::set<InstrumentKey>& keys, Kind kind, bool add);

    CThostFtdcMdApi* m_ctpAPI = nullptr; // guarded by m_mutex
    // Built by start before the API exists; read by the API's thread without a lock.
    std::map<std::string, Exchange> m_codeExchange;
    std::string m_source;
    std::mutex m_stopMutex;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
