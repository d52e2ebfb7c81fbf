#include "AdapterCTP_MktInfo.h"

#include "CtpCodes.h"
#include "CtpHelpers.h"
#include "CtpLog.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/UTC.h>

#include <cstring>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CtpCodes;

namespace {

std::atomic<int64_t> g_queryTimeoutMs{30000};

} // namespace

void AdapterCTP_MktInfo::setDefaultQueryTimeout(std::chrono::milliseconds timeout) { g_queryTimeoutMs = timeout.count(); }

AdapterCTP_MktInfo::AdapterCTP_MktInfo(const AdapterParams& params)
    : MktInfoAdapter(params), m_timeout(std::chrono::milliseconds(g_queryTimeoutMs.load()))
{
}

AdapterCTP_MktInfo::~AdapterCTP_MktInfo() { stop(); }

int AdapterCTP_MktInfo::status() const { return loadStatus(m_status); }
void AdapterCTP_MktInfo::setStatus(int s) { storeStatus(m_status, s); }

int AdapterCTP_MktInfo::start()
{
    CThostFtdcTraderApi* created = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (status() == kReady) return 0;     // loaded already
        if (status() != kStopped) return -1; // another start waits, or a stop runs
        const std::string path = flowPath("MktInfo", m_params.m_userID, Common::UTC().toBeiJing1().substr(0, 8));
        created = CThostFtdcTraderApi::CreateFtdcTraderApi(path.c_str());
        if (created == nullptr) return -1;
        {
            std::lock_guard<std::mutex> query(m_queryMutex);
            m_rows.clear();
            m_collecting = true;
            m_done = false;
            m_success = false;
            m_stopRequested = false;
        }
        m_ctpAPI = created;
        setStatus(kStarting);
        startApi(created, this, m_params.m_mktInfoAddrs);
    }

    // Waited without the adapter's mutex, so that stop can end the wait.
    bool success = false;
    bool stopped = false;
    std::map<InstrumentKey, Instrument> rows;
    {
        std::unique_lock<std::mutex> query(m_queryMutex);
        m_queryDone.wait_for(query, m_timeout, [this] { return m_done || m_stopRequested; });
        success = m_done && m_success && !m_stopRequested;
        stopped = m_stopRequested;
        m_collecting = false;
        if (success) rows.swap(m_rows);
        m_rows.clear();
    }

    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int count = 0;
    if (success) {
        m_instruments.swap(rows);
        count = static_cast<int>(m_instruments.size());
        setStatus(kReady);
    } else if (!stopped && m_ctpAPI.load() == created) {
        // A failed start leaves nothing behind, so that the next start tries again.
        m_ctpAPI = nullptr;
        setStatus(kClosing);
        created->RegisterSpi(nullptr);
        created->Release();
        setStatus(kStopped);
    }
    CTP_LOG_INFO("AdapterID: %s, query Instrument %s, count=%d", m_params.m_adapterID.c_str(),
                 success ? "SUCCESS" : "FAIL", count);
    return success ? 0 : -1;
}

int AdapterCTP_MktInfo::stop()
{
    std::lock_guard<std::mutex> stopLock(m_stopMutex);
    CThostFtdcTraderApi* api = nullptr;
    {
        // Taken after a start has set its query up (start waits without it).
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(kClosing);
        api = m_ctpAPI.exchange(nullptr);
        // Wakes a waiting start: it gives up and leaves the API to this stop.
        std::lock_guard<std::mutex> query(m_queryMutex);
        m_stopRequested = true;
        m_collecting = false;
        m_queryDone.notify_all();
    }
    if (api) {
        api->RegisterSpi(nullptr);
        api->Release();
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setStatus(kStopped);
    return 0;
}

void AdapterCTP_MktInfo::finish(bool success)
{
    {
        std::lock_guard<std::mutex> query(m_queryMutex);
        if (!m_collecting || m_done) return;
        m_done = true;
        m_success = success;
    }
    m_queryDone.notify_all();
}

void AdapterCTP_MktInfo::OnFrontConnected()
{
    CThostFtdcTraderApi* a = api();
    if (!a) return;
    CThostFtdcReqUserLoginField login{};
    put(login.BrokerID, m_params.m_brokerID);
    put(login.UserID, m_params.m_userID);
    put(login.Password, m_params.m_passwordM);
    const int result = a->ReqUserLogin(&login, 0);
    wipe(&login, sizeof login);
    if (result != 0) finish(false);
}

void AdapterCTP_MktInfo::OnFrontDisconnected(int nReason)
{
    CTP_LOG_WARN("AdapterID: %s, OnFrontDisconnected. reason: %d", m_params.m_adapterID.c_str(), nReason);
}

void AdapterCTP_MktInfo::OnRspUserLogin(CThostFtdcRspUserLoginField*, CThostFtdcRspInfoField* pRspInfo, int, bool)
{
    if (pRspInfo && pRspInfo->ErrorID != 0) {
        CTP_LOG_WARN("AdapterID:%s, 登录CTP交易服务器失败, ErrorID:%d, ErrorMsg:%s,", m_params.m_adapterID.c_str(),
                     pRspInfo->ErrorID, textOf(pRspInfo->ErrorMsg).c_str());
        finish(false);
        return;
    }
    CThostFtdcTraderApi* a = api();
    if (!a) return;
    CThostFtdcQryInstrumentField qry{};
    const int result = a->ReqQryInstrument(&qry, 0);
    if (result != 0) {
        CTP_LOG_WARN("AdapterID:%s, 合约查询请求发送失败,调用返回值:%d", m_params.m_adapterID.c_str(), result);
        finish(false);
    }
}

void AdapterCTP_MktInfo::OnRspQryInstrument(CThostFtdcInstrumentField* pInstrument, CThostFtdcRspInfoField* pRspInfo,
                                            int, bool bIsLast)
{
    if (pRspInfo && pRspInfo->ErrorID != 0) {
        CTP_LOG_WARN("AdapterID:%s, 合约查询失败, ErrorID:%d, ErrorMsg:%s,", m_params.m_adapterID.c_str(),
                     pRspInfo->ErrorID, textOf(pRspInfo->ErrorMsg).c_str());
        finish(false);
        return;
    }
    if (pInstrument) {
        Instrument instrument{};
        std::string why;
        if (originInfoToInstrument(*pInstrument, instrument, why)) {
            std::lock_guard<std::mutex> query(m_queryMutex);
            // Rows of a reconnection after start returned are not kept: the host reads the map.
            if (m_collecting) m_rows[instrument.m_instrumentKey] = instrument;
        } else if (why == "exchange") {
            CTP_LOG_ERROR("AdapterID: %s, convert Exchange fail, exchange=%s", m_params.m_adapterID.c_str(),
                          textOf(pInstrument->ExchangeID).c_str());
        } else {
            CTP_LOG_INFO("AdapterID: %s, convert InstrumentType fail. Exchange=%s, Instrument=%s, InstrumentType=%c",
                         m_params.m_adapterID.c_str(), textOf(pInstrument->ExchangeID).c_str(),
                         textOf(pInstrument->InstrumentID).c_str(), pInstrument->ProductClass);
        }
    }
    if (bIsLast) {
        std::size_t count = 0;
        {
            std::lock_guard<std::mutex> query(m_queryMutex);
            count = m_rows.size();
        }
        CTP_LOG_INFO("AdapterID: %s, qry instrument success with count=%d", m_params.m_adapterID.c_str(),
                     static_cast<int>(count));
        finish(true);
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
