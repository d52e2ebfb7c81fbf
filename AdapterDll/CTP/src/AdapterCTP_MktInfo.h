#pragma once

#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace QV {
namespace Base {
namespace Adapter {

// The instrument list of a CTP trader front: start logs in with the settings' passwordM,
// queries every instrument and returns once the last row has come (0), or the login or the
// query failed, the wait ran out or stop was called (-1; the API is then released and a new
// start tries again). The host reads getInstrument after start returned 0; rows of a later
// reconnection never touch that map. start and stop: any host thread.
class AdapterCTP_MktInfo : public CThostFtdcTraderSpi, public MktInfoAdapter {
public:
    explicit AdapterCTP_MktInfo(const AdapterParams& params);
    ~AdapterCTP_MktInfo() override;

    int start() override;
    int stop() override;

    // How long start waits for the query (30 s unless a test shortens it), for adapters made
    // from now on.
    static void setDefaultQueryTimeout(std::chrono::milliseconds timeout);

    // API callbacks: the API's thread.
    void OnFrontConnected() override;
    void OnFrontDisconnected(int nReason) override;
    void OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                        bool bIsLast) override;
    void OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo, int nRequestID,
                            bool bIsLast) override;

private:
    int status() const;
    void setStatus(int status);
    // Ends the wait of the current query with its outcome; later calls change nothing.
    void finish(bool success);
    CThostFtdcTraderApi* api() const { return m_ctpAPI.load(); }

    std::chrono::milliseconds m_timeout;
    std::atomic<CThostFtdcTraderApi*> m_ctpAPI{nullptr};
    std::mutex m_stopMutex;

    // The query of the running start: its rows, its outcome and whether start still waits.
    std::mutex m_queryMutex;
    std::condition_variable m_queryDone;
    std::map<InstrumentKey, Instrument> m_rows;
    bool m_collecting = false;
    bool m_done = false;
    bool m_success = false;
    bool m_stopRequested = false;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
