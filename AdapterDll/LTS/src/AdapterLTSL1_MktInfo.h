#pragma once

#include <QV/Base/Adapter/MktInfoAdapter.h>
#include <QV/sdk/lts/SecurityFtdcQueryApi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>

namespace QV {
namespace Base {
namespace Adapter {

// The instrument list from the LTS query interface: start logs in (random code, then login),
// queries every instrument and waits until the list is complete, the query fails or the wait
// limit (30 s) passes. Status: 1 while querying, 2 with a complete list, 0 stopped or after a
// failed start (so that a second start queries again). A stop is final for its run.
// start/stop: the host's thread; callbacks: the interface's threads.
class AdapterLTSL1_MktInfo : public CSecurityFtdcQuerySpi, public MktInfoAdapter {
public:
    explicit AdapterLTSL1_MktInfo(const AdapterParams& params);
    ~AdapterLTSL1_MktInfo() override;

    int start() override;
    int stop() override;

    void setWaitLimit(std::chrono::milliseconds limit) { m_waitLimit = limit; }
    int status() const { return __atomic_load_n(&m_status, __ATOMIC_SEQ_CST); }

    void OnFrontConnected() override;
    void OnRspFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* pAuthRandCode, CSecurityFtdcRspInfoField* pRspInfo,
                                int nRequestID, bool bIsLast) override;
    void OnRspUserLogin(CSecurityFtdcRspUserLoginField* pRspUserLogin, CSecurityFtdcRspInfoField* pRspInfo,
                        int nRequestID, bool bIsLast) override;
    void OnRspQryInstrument(CSecurityFtdcInstrumentField* pInstrument, CSecurityFtdcRspInfoField* pRspInfo,
                            int nRequestID, bool bIsLast) override;

    bool OriginInfoToInstrument(Instrument& out, const CSecurityFtdcInstrumentField& row);

private:
    enum class Query { Pending, Done, Failed };
    void setStatus(int status) { __atomic_store_n(&m_status, status, __ATOMIC_SEQ_CST); }
    void endQuery(Query outcome);

    CSecurityFtdcQueryApi* m_api = nullptr; // m_mutex
    std::atomic<bool> m_active{false};
    Query m_query = Query::Pending;         // m_mutex
    std::condition_variable_any m_ended;
    std::chrono::milliseconds m_waitLimit{30000};
};

} // namespace Adapter
} // namespace Base
} // namespace QV
