#include "AdapterLTSL1_MktInfo.h"
#include "AdapterLTSL1_Quote.h"
#include "LtsText.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

using namespace LtsText;

AdapterLTSL1_MktInfo::AdapterLTSL1_MktInfo(const AdapterParams& params) : MktInfoAdapter(params) {}

AdapterLTSL1_MktInfo::~AdapterLTSL1_MktInfo()
{
    stop();
}

int AdapterLTSL1_MktInfo::start()
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    if (status() != 0) return 0;
    const std::string flow = "MktInfo_LTSL1_" + m_params.m_userID + "_" +
                             AdapterDll::RecorderClock::beijingDay(AdapterDll::RecorderClock::nowMicroseconds());
    m_api = CSecurityFtdcQueryApi::CreateFtdcQueryApi(flow.c_str());
    if (!m_api) return -1;
    m_instruments.clear();
    m_query = Query::Pending;
    setStatus(1);
    m_active = true;
    m_api->RegisterSpi(this);
    for (auto front : splitTrimmed(m_params.m_mktInfoAddrs)) m_api->RegisterFront(&front[0]);
    m_api->Init();
    m_ended.wait_for(lock, m_waitLimit, [&] { return m_query != Query::Pending; });
    const bool ok = m_query == Query::Done && status() == 2;
    QV_LOG_INFO("", "AdapterID: %s, query Instrument %s, count=%d", m_params.m_adapterID.c_str(), ok ? "SUCCESS" : "FAIL",
                static_cast<int>(m_instruments.size()));
    if (ok) return 0;
    lock.unlock();
    // A failed start leaves nothing running, so the next start queries again.
    stop();
    return -1;
}

int AdapterLTSL1_MktInfo::stop()
{
    CSecurityFtdcQueryApi* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(3);
        m_active = false;
        if (m_query == Query::Pending) m_query = Query::Failed;
        m_ended.notify_all();
        api = m_api;
        m_api = nullptr;
        if (api) api->RegisterSpi(nullptr);
    }
    // Released outside the lock: the release waits for the interface's threads, whose
    // callbacks take it.
    if (api) api->Release();
    setStatus(0);
    return 0;
}

void AdapterLTSL1_MktInfo::endQuery(Query outcome)
{
    m_query = outcome;
    m_ended.notify_all();
}

void AdapterLTSL1_MktInfo::OnFrontConnected()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_active.load() || !m_api) return;
    QV_LOG_INFO("", "AdapterID: %s, OnFrontConnected.", m_params.m_adapterID.c_str());
    CSecurityFtdcAuthRandCodeField request;
    std::memset(&request, 0, sizeof request);
    m_api->ReqFetchAuthRandCode(&request, 0);
}

void AdapterLTSL1_MktInfo::OnRspFetchAuthRandCode(CSecurityFtdcAuthRandCodeField* code, CSecurityFtdcRspInfoField* info, int,
                                                  bool)
{
    try {
        if (info && info->ErrorID != 0) return;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return;
        CSecurityFtdcReqUserLoginField login;
        std::memset(&login, 0, sizeof login);
        copyField(login.BrokerID, m_params.m_brokerID);
        copyField(login.UserID, m_params.m_userID);
        copyField(login.Password, m_params.m_passwordM);
        copyField(login.UserProductInfo, m_params.m_userProductInfo);
        copyField(login.AuthCode, m_params.m_authCode);
        if (code) copyText(login.RandCode, code->RandCode);
        m_api->ReqUserLogin(&login, 0);
        wipe(&login, sizeof login);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, login request failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

void AdapterLTSL1_MktInfo::OnRspUserLogin(CSecurityFtdcRspUserLoginField*, CSecurityFtdcRspInfoField* info, int, bool)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_active.load() || !m_api) return;
    if (info && info->ErrorID != 0) {
        QV_LOG_ERROR("", "AdapterID: %s, OnRspUserLogin FAIL, ErrorID=%d, ErrorMsg=%s", m_params.m_adapterID.c_str(),
                     info->ErrorID, text(info->ErrorMsg).c_str());
        return;
    }
    CSecurityFtdcQryInstrumentField query;
    std::memset(&query, 0, sizeof query);
    m_api->ReqQryInstrument(&query, 0);
    QV_LOG_INFO("", "AdapterID: %s, OnRspUserLogin SUCCESS", m_params.m_adapterID.c_str());
}

void AdapterLTSL1_MktInfo::OnRspQryInstrument(CSecurityFtdcInstrumentField* row, CSecurityFtdcRspInfoField* info, int,
                                              bool isLast)
{
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || m_query != Query::Pending) return;
        if (info && info->ErrorID != 0) {
            QV_LOG_ERROR("", "AdapterID: %s, OnRspQryInstrument FAIL, ErrorID=%d, ErrorMsg=%s", m_params.m_adapterID.c_str(),
                         info->ErrorID, text(info->ErrorMsg).c_str());
            endQuery(Query::Failed);
            return;
        }
        Instrument instrument;
        if (row && OriginInfoToInstrument(instrument, *row)) m_instruments[instrument.m_instrumentKey] = instrument;
        if (isLast) {
            setStatus(2);
            endQuery(Query::Done);
            QV_LOG_INFO("", "AdapterID: %s, qry instrument success with count=%d", m_params.m_adapterID.c_str(),
                        static_cast<int>(m_instruments.size()));
        }
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, instrument row failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

bool AdapterLTSL1_MktInfo::OriginInfoToInstrument(Instrument& out, const CSecurityFtdcInstrumentField& row)
{
    std::memset(&out, 0, sizeof out);
    const std::string code = text(row.InstrumentID);
    const std::string exchangeText = text(row.ExchangeID);
    std::memcpy(out.m_instrumentKey.m_instrumentID, code.data(), std::min(code.size(), sizeof out.m_instrumentKey.m_instrumentID - 1));
    const Exchange exchange = AdapterLTSL1_Quote::exchangeFromText(row.ExchangeID, sizeof row.ExchangeID);
    if (exchange == Exchange::NA) {
        QV_LOG_ERROR("", "AdapterID: %s, convert Exchange fail, exchange=%s", m_params.m_adapterID.c_str(), exchangeText.c_str());
        return false;
    }
    out.m_instrumentKey.m_exchangeID = exchange;
    copyText(out.m_insName, row.InstrumentName);
    copyText(out.m_productID, row.ProductID);
    InstrumentType type = InstrumentType::Security;
    switch (row.ProductClass) {
    case '1': type = InstrumentType::Futures; break;
    case '2': type = InstrumentType::Options; break;
    case '6':
    case '7':
    case '8':
    case '9': {
        const bool index = exchange == Exchange::SSE ? code.compare(0, 3, "000") == 0 : code.compare(0, 3, "399") == 0;
        type = index ? InstrumentType::Index : InstrumentType::Security;
        break;
    }
    default:
        QV_LOG_INFO("", "AdapterID: %s, convert InstrumentType fail. Exchange=%s, Instrument=%s, InstrumentType=%c",
                    m_params.m_adapterID.c_str(), exchangeText.c_str(), code.c_str(), row.ProductClass);
        return false;
    }
    out.m_insType = static_cast<int32_t>(type);
    out.m_delivDate = static_cast<int32_t>((static_cast<int64_t>(row.DeliveryYear) * 100 + row.DeliveryMonth) * 100 + 1);
    out.m_createDate = std::atoi(text(row.CreateDate).c_str());
    out.m_openDate = std::atoi(text(row.OpenDate).c_str());
    out.m_expireDate = std::atoi(text(row.ExpireDate).c_str());
    out.m_startDelivDate = std::atoi(text(row.StartDelivDate).c_str());
    out.m_endDelivDate = std::atoi(text(row.EndDelivDate).c_str());
    out.m_multiple = row.VolumeMultiple;
    out.m_tick = row.PriceTick;
    out.m_strike = row.ExecPrice;
    out.m_maxMOVol = row.MaxMarketOrderVolume;
    out.m_minMOVol = row.MinMarketOrderVolume;
    out.m_maxLOVol = row.MaxLimitOrderVolume;
    out.m_minLOVol = row.MinLimitOrderVolume;
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
