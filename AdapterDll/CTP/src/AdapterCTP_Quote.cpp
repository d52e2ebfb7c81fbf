#include "AdapterCTP_Quote.h"

#include "CtpCodes.h"
#include "CtpHelpers.h"
#include "CtpLog.h"

#include <QV/Base/Adapter/SplitString.h>
#include <QV/Base/Adapter/TextField.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

using namespace CtpCodes;

namespace {
constexpr int kMaxCodesPerCall = 1000;

} // namespace

AdapterCTP_Quote::AdapterCTP_Quote(const AdapterParams& params) : QuoteAdapter(params), m_source(params.m_source) {}

AdapterCTP_Quote::~AdapterCTP_Quote() { stop(); }

int AdapterCTP_Quote::status() const { return loadStatus(m_status); }
void AdapterCTP_Quote::setStatus(int s) { storeStatus(m_status, s); }
bool AdapterCTP_Quote::changeStatus(int from, int to) { return exchangeStatus(m_status, from, to); }
bool AdapterCTP_Quote::running() const { return runningStatus(status()); }

int AdapterCTP_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != kStopped) return -1;
    std::vector<std::string> products;
    splitString(m_params.m_reserved, ",", products);
    m_codeExchange.clear();
    for (const auto& entry : m_instruments) {
        const Instrument& instrument = entry.second;
        if ((instrument.m_insType & static_cast<int32_t>(InstrumentType::Futures)) == 0) continue;
        m_codeExchange[textOf(entry.first.m_instrumentID)] = entry.first.m_exchangeID;
        subscribeMD(entry.first);
        if (std::find(products.begin(), products.end(), textOf(instrument.m_productID)) != products.end())
            subscribeQuote(entry.first);
    }
    CThostFtdcMdApi* api = CThostFtdcMdApi::CreateFtdcMdApi("", m_params.m_usingUdp, m_params.m_multicast);
    if (api == nullptr) return -1;
    m_ctpAPI = api;
    setStatus(kStarting);
    startApi(api, this, m_params.m_quoteAddrs);
    return 0;
}

int AdapterCTP_Quote::stop()
{
    std::lock_guard<std::mutex> stopLock(m_stopMutex);
    CThostFtdcMdApi* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(kClosing);
        api = m_ctpAPI;
        m_ctpAPI = nullptr;
    }
    // Released outside the mutex: the login answer holds it while it subscribes again.
    if (api) {
        api->RegisterSpi(nullptr);
        api->Release();
    }
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setStatus(kStopped);
    return 0;
}

int AdapterCTP_Quote::subscribeMD(const InstrumentKey& key) { return change(key, Kind::MD, true); }
int AdapterCTP_Quote::unsubscribeMD(const InstrumentKey& key) { return change(key, Kind::MD, false); }
int AdapterCTP_Quote::subscribeQuote(const InstrumentKey& key) { return change(key, Kind::Quote, true); }
int AdapterCTP_Quote::unsubscribeQuote(const InstrumentKey& key) { return change(key, Kind::Quote, false); }

int AdapterCTP_Quote::change(const InstrumentKey& key, Kind kind, bool add)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_params.m_quoteExchanges.count(key.m_exchangeID) == 0) return -1;
    std::set<InstrumentKey>& keys = kind == Kind::MD ? m_subMDKeys : m_subQuoteKeys;
    if (add)
        keys.insert(key);
    else
        keys.erase(key);
    if (status() != kReady || m_ctpAPI == nullptr) return -1;
    return sendCodes(std::set<InstrumentKey>{key}, kind, add);
}

int AdapterCTP_Quote::sendCodes(const std::set<InstrumentKey>& keys, Kind kind, bool add)
{
    std::vector<std::string> codes;
    codes.reserve(keys.size());
    for (const auto& key : keys) codes.push_back(textOf(key.m_instrumentID));
    int result = 0;
    for (std::size_t first = 0; first < codes.size(); first += kMaxCodesPerCall) {
        std::vector<char*> batch;
        for (std::size_t i = first; i < codes.size() && i < first + kMaxCodesPerCall; ++i) batch.push_back(&codes[i][0]);
        const int n = static_cast<int>(batch.size());
        int rc = 0;
        if (kind == Kind::MD)
            rc = add ? m_ctpAPI->SubscribeMarketData(batch.data(), n) : m_ctpAPI->UnSubscribeMarketData(batch.data(), n);
        else
            rc = add ? m_ctpAPI->SubscribeForQuoteRsp(batch.data(), n) : m_ctpAPI->UnSubscribeForQuoteRsp(batch.data(), n);
        if (rc != 0) result = rc;
    }
    return result;
}

void AdapterCTP_Quote::OnFrontConnected()
{
    if (!running()) return;
    sigConnected(std::string(), m_params.m_quoteAddrs);
    CTP_LOG_INFO("AdapterID: %s, OnFrontConnected.", m_params.m_adapterID.c_str());
    CThostFtdcReqUserLoginField login{};
    put(login.BrokerID, m_params.m_brokerID);
    put(login.UserID, m_params.m_userID);
    put(login.Password, m_params.m_passwordQ);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_ctpAPI) m_ctpAPI->ReqUserLogin(&login, 0);
    }
    wipe(&login, sizeof login);
}

void AdapterCTP_Quote::OnFrontDisconnected(int nReason)
{
    if (!changeStatus(kReady, kStarting) && status() != kStarting) return;
    CTP_LOG_WARN("AdapterID: %s, OnFrontDisconnected. reason: %d", m_params.m_adapterID.c_str(), nReason);
    sigDisconnected(std::string(), m_params.m_quoteAddrs, nReason);
}

void AdapterCTP_Quote::OnRspUserLogin(CThostFtdcRspUserLoginField* pRspUserLogin, CThostFtdcRspInfoField* pRspInfo,
                                      int, bool)
{
    if (!running()) return;
    const bool success = pRspInfo != nullptr && pRspInfo->ErrorID == 0;
    CTP_LOG_INFO("AdapterID: %s, OnRspUserLogin %s, UserID: %s", m_params.m_adapterID.c_str(),
                 success ? "SUCCESS" : "FAIL", pRspUserLogin ? textOf(pRspUserLogin->UserID).c_str() : "");
    if (!success) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!changeStatus(kStarting, kReady) || m_ctpAPI == nullptr) return;
    if (!m_subMDKeys.empty()) sendCodes(m_subMDKeys, Kind::MD, true);
    if (!m_subQuoteKeys.empty()) sendCodes(m_subQuoteKeys, Kind::Quote, true);
}

void AdapterCTP_Quote::OnRspError(CThostFtdcRspInfoField* pRspInfo, int, bool)
{
    CTP_LOG_WARN("AdapterID: %s, OnRspError, ErrorID: %d, ErrorMsg: %s", m_params.m_adapterID.c_str(),
                 pRspInfo ? pRspInfo->ErrorID : 0, pRspInfo ? textOf(pRspInfo->ErrorMsg).c_str() : "");
}

void AdapterCTP_Quote::OnRtnDepthMarketData(CThostFtdcDepthMarketDataField* pDepthMarketData)
{
    if (!pDepthMarketData || !running()) return;
    L1Tick tick{};
    if (!originInfoToL1Tick(*pDepthMarketData, m_source, m_codeExchange, tick)) {
        CTP_LOG_ERROR("AdapterID: %s, originInfoToL1Tick convert origin info to Exchange fail.",
                      m_params.m_adapterID.c_str());
        return;
    }
    sigL1Tick(&tick);
}

void AdapterCTP_Quote::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* pForQuoteRsp)
{
    if (!pForQuoteRsp || !running()) return;
    ForQuote forQuote{};
    if (!originInfoToForQuote(*pForQuoteRsp, m_source, m_codeExchange, forQuote)) {
        CTP_LOG_ERROR("AdapterID: %s, originInfoToForQuote convert origin info to Exchange fail.",
                      m_params.m_adapterID.c_str());
        return;
    }
    sigForQuote(&forQuote);
}

} // namespace Adapter
} // namespace Base
} // namespace QV
