#include "AdapterLTSL1_Quote.h"
#include "LtsText.h"

#include <QV/AdapterDll/Common/RecorderClock.h>
#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/Utils.h>

#include <cmath>
#include <cstring>
#include <exception>

namespace QV {
namespace Base {
namespace Adapter {

using namespace LtsText;
namespace {

double valid(double v) { return Common::Utils::isInvalid(v) ? 0.0 : v; }

// Whole units, truncated toward zero; out-of-range values saturate.
int64_t whole(double v)
{
    v = valid(v);
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

} // namespace

AdapterLTSL1_Quote::AdapterLTSL1_Quote(const AdapterParams& params) : QuoteAdapter(params) {}

AdapterLTSL1_Quote::~AdapterLTSL1_Quote()
{
    stop();
}

Exchange AdapterLTSL1_Quote::exchangeFromText(const char* text, std::size_t size)
{
    const std::string t(text, strnlen(text, size));
    if (t == "SSE") return Exchange::SSE;
    if (t == "SZE") return Exchange::SZSE;
    return Exchange::NA;
}

const char* AdapterLTSL1_Quote::exchangeName(Exchange exchange)
{
    return exchange == Exchange::SSE ? "SSE" : exchange == Exchange::SZSE ? "SZE" : nullptr;
}

int AdapterLTSL1_Quote::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != 0 || m_api) return -1;
    const std::string flow = "Quote_LTSL1_" + m_params.m_adapterID + "_" +
                             AdapterDll::RecorderClock::beijingDay(AdapterDll::RecorderClock::nowMicroseconds());
    m_api = CSecurityFtdcMdApi::CreateFtdcMdApi(flow.c_str());
    if (!m_api) return -1;
    setStatus(1);
    m_active = true;
    m_api->RegisterSpi(this);
    for (auto front : splitTrimmed(m_params.m_quoteAddrs, ';')) m_api->RegisterFront(&front[0]);
    m_api->Init();
    return 0;
}

int AdapterLTSL1_Quote::stop()
{
    CSecurityFtdcMdApi* api = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        setStatus(3);
        m_active = false;
        api = m_api;
        m_api = nullptr;
        if (api) api->RegisterSpi(nullptr);
    }
    // Released outside the lock: the release waits for the interface's threads, whose login
    // callback takes the lock.
    if (api) api->Release();
    setStatus(0);
    return 0;
}

std::map<std::string, std::string> AdapterLTSL1_Quote::report()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return {{"status", std::to_string(status())},
            {"subscribedMD", std::to_string(m_subMDKeys.size())},
            {"subscribedIndex", std::to_string(m_subIndexKeys.size())}};
}

bool AdapterLTSL1_Quote::allowed(const InstrumentKey& key) const
{
    return exchangeName(key.m_exchangeID) && m_params.m_quoteExchanges.count(key.m_exchangeID);
}

int AdapterLTSL1_Quote::change(std::set<InstrumentKey>& keys, const InstrumentKey& key, bool subscribe)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!allowed(key)) return -1;
    if (subscribe) keys.insert(key);
    else keys.erase(key);
    if (status() != 2 || !m_api) return -1;
    char code[sizeof key.m_instrumentID];
    std::memcpy(code, key.m_instrumentID, sizeof code);
    code[sizeof code - 1] = 0;
    char* codes[] = {code};
    char exchange[4];
    std::strcpy(exchange, exchangeName(key.m_exchangeID));
    return subscribe ? m_api->SubscribeMarketData(codes, 1, exchange) : m_api->UnSubscribeMarketData(codes, 1, exchange);
}

int AdapterLTSL1_Quote::subscribeMD(const InstrumentKey& key) { return change(m_subMDKeys, key, true); }
int AdapterLTSL1_Quote::unsubscribeMD(const InstrumentKey& key) { return change(m_subMDKeys, key, false); }
int AdapterLTSL1_Quote::subscribeIndex(const InstrumentKey& key) { return change(m_subIndexKeys, key, true); }
int AdapterLTSL1_Quote::unsubscribeIndex(const InstrumentKey& key) { return change(m_subIndexKeys, key, false); }

void AdapterLTSL1_Quote::OnFrontConnected()
{
    try {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return;
        QV_LOG_INFO("", "AdapterID: %s, OnFrontConnected.", m_params.m_adapterID.c_str());
        CSecurityFtdcReqUserLoginField login;
        std::memset(&login, 0, sizeof login);
        copyField(login.BrokerID, m_params.m_brokerID);
        copyField(login.UserID, m_params.m_userID);
        copyField(login.Password, m_params.m_passwordQ);
        m_api->ReqUserLogin(&login, 0);
        wipe(&login, sizeof login);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, login request failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

void AdapterLTSL1_Quote::OnFrontDisconnected(int nReason)
{
    if (!m_active.load()) return;
    setStatus(1);
    QV_LOG_WARN("", "AdapterID: %s, OnFrontDisconnected, nReason=%d", m_params.m_adapterID.c_str(), nReason);
}

void AdapterLTSL1_Quote::OnHeartBeatWarning(int nTimeLapse)
{
    QV_LOG_WARN("", "AdapterID: %s, OnHeartBeatWarning, nTimeLapse=%d", m_params.m_adapterID.c_str(), nTimeLapse);
}

void AdapterLTSL1_Quote::OnRspUserLogin(CSecurityFtdcRspUserLoginField* pRspUserLogin, CSecurityFtdcRspInfoField* pRspInfo,
                                        int, bool)
{
    try {
        const bool ok = pRspInfo && pRspInfo->ErrorID == 0;
        const std::string user =
            pRspUserLogin ? std::string(pRspUserLogin->UserID, strnlen(pRspUserLogin->UserID, sizeof pRspUserLogin->UserID))
                          : std::string();
        QV_LOG_INFO("", "AdapterID: %s, OnRspUserLogin %s, UserID: %s", m_params.m_adapterID.c_str(), ok ? "SUCCESS" : "FAIL",
                    user.c_str());
        if (!ok) return;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (!m_active.load() || !m_api) return;
        setStatus(2);
        subscribeRemembered(Exchange::SSE);
        subscribeRemembered(Exchange::SZSE);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, login answer failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

void AdapterLTSL1_Quote::subscribeRemembered(Exchange exchange)
{
    // Each code once, snapshot keys first, then index keys.
    std::vector<std::string> codes;
    std::set<std::string> seen;
    for (const auto* keys : {&m_subMDKeys, &m_subIndexKeys})
        for (const auto& key : *keys)
            if (key.m_exchangeID == exchange) {
                std::string code(key.m_instrumentID, strnlen(key.m_instrumentID, sizeof key.m_instrumentID));
                if (seen.insert(code).second) codes.push_back(code);
            }
    if (codes.empty()) return;
    std::vector<char*> pointers;
    for (auto& c : codes) pointers.push_back(&c[0]);
    char name[4];
    std::strcpy(name, exchangeName(exchange));
    m_api->SubscribeMarketData(pointers.data(), static_cast<int>(pointers.size()), name);
}

void AdapterLTSL1_Quote::OnRtnDepthMarketData(CSecurityFtdcDepthMarketDataField* d)
{
    if (!d || !m_active.load()) return;
    try {
        L1Tick tick;
        if (OriginInfoToL1Tick(tick, *d)) sigL1Tick(&tick);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "AdapterID: %s, snapshot failed: %s", m_params.m_adapterID.c_str(), e.what());
    }
}

bool AdapterLTSL1_Quote::OriginInfoToL1Tick(L1Tick& t, const CSecurityFtdcDepthMarketDataField& d)
{
    std::memset(&t, 0, sizeof t);
    t.m_type = MsgType::L1Tick;
    t.m_length = static_cast<int32_t>(sizeof t);
    setSource(t.m_source, m_params.m_source);
    t.m_tradingDay = std::atoi(std::string(d.TradingDay, strnlen(d.TradingDay, sizeof d.TradingDay)).c_str());
    std::memcpy(t.m_instrumentKey.m_instrumentID, d.InstrumentID,
                std::min(strnlen(d.InstrumentID, sizeof d.InstrumentID), sizeof t.m_instrumentKey.m_instrumentID - 1));
    const Exchange exchange = exchangeFromText(d.ExchangeID, sizeof d.ExchangeID);
    if (exchange == Exchange::NA) {
        QV_LOG_ERROR("", "AdapterID: %s, convert origin info to Exchange fail.", m_params.m_adapterID.c_str());
        return false;
    }
    t.m_instrumentKey.m_exchangeID = exchange;
    t.m_lastPrice = valid(d.LastPrice);
    t.m_preSettlementPrice = valid(d.PreSettlementPrice);
    t.m_preClosePrice = valid(d.PreClosePrice);
    t.m_preOpenInterest = whole(d.PreOpenInterest);
    t.m_openPrice = valid(d.OpenPrice);
    t.m_highestPrice = valid(d.HighestPrice);
    t.m_lowestPrice = valid(d.LowestPrice);
    t.m_volume = whole(d.Volume);
    t.m_turnover = valid(d.Turnover);
    t.m_openInterest = whole(d.OpenInterest);
    t.m_closePrice = valid(d.ClosePrice);
    t.m_settlementPrice = valid(d.SettlementPrice);
    t.m_upperLimitPrice = valid(d.UpperLimitPrice);
    t.m_lowerLimitPrice = valid(d.LowerLimitPrice);
    const double bids[5] = {d.BidPrice1, d.BidPrice2, d.BidPrice3, d.BidPrice4, d.BidPrice5};
    const double bidVolumes[5] = {d.BidVolume1, d.BidVolume2, d.BidVolume3, d.BidVolume4, d.BidVolume5};
    const double asks[5] = {d.AskPrice1, d.AskPrice2, d.AskPrice3, d.AskPrice4, d.AskPrice5};
    const double askVolumes[5] = {d.AskVolume1, d.AskVolume2, d.AskVolume3, d.AskVolume4, d.AskVolume5};
    for (int i = 0; i < 5; ++i) {
        t.m_bidPrice[i] = valid(bids[i]);
        t.m_bidVolume[i] = whole(bidVolumes[i]);
        t.m_askPrice[i] = valid(asks[i]);
        t.m_askVolume[i] = whole(askVolumes[i]);
    }
    const std::string time(d.UpdateTime, strnlen(d.UpdateTime, sizeof d.UpdateTime));
    int hh = 0, mm = 0, ss = 0;
    if (std::sscanf(time.c_str(), "%d:%d:%d", &hh, &mm, &ss) == 3)
        t.m_updateTime = (hh * 10000 + mm * 100 + ss) * 1000 + d.UpdateMillisec;
    AdapterDll::RecorderClock::localDateTime(0, t.m_adapterDate, t.m_adapterTime);
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
