#include "CSecurityRWMdApi_Imp.h"

#include "HubProtocol.h"
#include "L1Update.h"
#include "TextColumn.h"

#include <QV/Base/Common/LogMacros.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace QV::Feeds::L1;
using QV::Base::Adapter::Exchange;
using QV::Base::Adapter::InstrumentKey;
using QV::Base::Adapter::L1Tick;
using QV::Base::Adapter::RspInfo;
using QV::Base::Adapter::UserLoginRsp;

namespace {

std::int64_t toInt64(double v)
{
    if (!(v == v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

struct TickTraits {
    static void key(L1Tick& e, const L1Update& u)
    {
        e.m_instrumentKey.m_exchangeID = u.market == Market::SSE ? Exchange::SSE : Exchange::SZSE;
        u.copyCodeTo(e.m_instrumentKey.m_instrumentID);
    }
    static void day(L1Tick& e, const L1Update& u)
    {
        e.m_tradingDay = static_cast<std::int32_t>(column::whole(u.day, 8));
    }
    static void time(L1Tick& e, const L1Update& u)
    {
        e.m_updateTime = u.hhmmss * 1000 + (u.millisKind == Millis::Line ? u.millis : 0);
    }
    static void set(L1Tick& e, int field, double v)
    {
        if (field >= fBidPrice1 && field < fBidVolume1) e.m_bidPrice[field - fBidPrice1] = v;
        else if (field >= fBidVolume1 && field < fAskPrice1) e.m_bidVolume[field - fBidVolume1] = toInt64(v);
        else if (field >= fAskPrice1 && field < fAskVolume1) e.m_askPrice[field - fAskPrice1] = v;
        else if (field >= fAskVolume1 && field < fFieldCount) e.m_askVolume[field - fAskVolume1] = toInt64(v);
        else switch (field) {
        case fOpen: e.m_openPrice = v; break;
        case fHigh: e.m_highestPrice = v; break;
        case fLow: e.m_lowestPrice = v; break;
        case fLast: e.m_lastPrice = v; break;
        case fClose: e.m_closePrice = v; break;
        case fPreClose: e.m_preClosePrice = v; break;
        case fTurnover: e.m_turnover = v; break;
        case fSettlement: e.m_settlementPrice = v; break;
        case fPreSettlement: e.m_preSettlementPrice = v; break;
        case fOpenInterest: e.m_openInterest = toInt64(v); break;
        case fPreIOPV: e.m_etfPreIOPV = v; break;
        case fIOPV: e.m_etfIOPV = v; break;
        case fUpper: e.m_upperLimitPrice = v; break;
        case fLower: e.m_lowerLimitPrice = v; break;
        default: break;
        }
    }
    static double normalVolume(double v) { return static_cast<double>(toInt64(v)); }
    static double volume(const L1Tick& e) { return static_cast<double>(e.m_volume); }
    static void setVolume(L1Tick& e, double v) { e.m_volume = toInt64(v); }
    static void phase(L1Tick& e, char c) { e.m_tradingPhase = c; }
};

} // namespace

class CSecurityRWMdApi_Imp::TickSink : public L1Sink {
public:
    explicit TickSink(CSecurityRWMdApi_Imp& api) : m_api(api) {}
    void apply(const L1Update& u) override
    {
        L1Tick& entry = (u.market == Market::SSE ? m_api.m_sse : m_api.m_szse).at(u.code, u.codeLength, u.slot);
        if (!applyUpdate<TickTraits>(entry, u)) return;
        if (CQVMdSpi* spi = m_api.m_spi.load()) spi->OnRtnL1Tick(&entry);
    }

private:
    CSecurityRWMdApi_Imp& m_api;
};

CSecurityRWMdApi_Imp::CSecurityRWMdApi_Imp() : m_session(*this, RawRecordConverter::Flavour::Broker) {}

CSecurityRWMdApi_Imp::~CSecurityRWMdApi_Imp()
{
    m_session.shutdown();
}

void CSecurityRWMdApi_Imp::Release()
{
    m_spi = nullptr;
    m_session.shutdown();
    delete this;
}

void CSecurityRWMdApi_Imp::Init()
{
    m_session.start();
}

int CSecurityRWMdApi_Imp::Join()
{
    return m_session.join();
}

const char* CSecurityRWMdApi_Imp::GetTradingDay()
{
    return nullptr;
}

void CSecurityRWMdApi_Imp::RegisterFront(char* pszFrontAddress)
{
    m_session.setFront(pszFrontAddress);
}

void CSecurityRWMdApi_Imp::RegisterSpi(CQVMdSpi* pSpi)
{
    m_spi = pSpi;
}

int CSecurityRWMdApi_Imp::SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID)
{
    return m_session.subscribe(ppInstrumentID, nCount, pExchageID);
}

int CSecurityRWMdApi_Imp::ReqUserLogin(UserLoginReq* pReqUserLogin, int nRequestID)
{
    if (!started() || !pReqUserLogin) return -1;
    // Only the broker id is echoed; the passwords stay with the caller.
    UserLoginRsp reply;
    std::memset(static_cast<void*>(&reply), 0, sizeof reply);
    copyText(reply.m_brokerID, sizeof reply.m_brokerID, pReqUserLogin->m_brokerID,
             textLength(pReqUserLogin->m_brokerID, sizeof pReqUserLogin->m_brokerID));
    const bool posted = m_session.post([this, reply, nRequestID]() mutable {
        RspInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        if (CQVMdSpi* spi = m_spi.load()) spi->OnRspUserLogin(&reply, &info, nRequestID, true);
    });
    return posted ? 0 : -1;
}

int CSecurityRWMdApi_Imp::ReqUserLogout(UserLoginReq*, int)
{
    return -1;
}

void CSecurityRWMdApi_Imp::hubConnected()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_instruments.clear();
    m_sse.clear();
    m_szse.clear();
}

void CSecurityRWMdApi_Imp::hubResend(const std::function<bool(const void*, int)>& send)
{
    m_session.resend(send);
}

void CSecurityRWMdApi_Imp::hubLost(const boost::system::error_code& ec)
{
    std::printf("onDisconnected:%d-%s\n", ec.value(), ec.message().c_str());
    std::fflush(stdout);
    if (CQVMdSpi* spi = m_spi.load()) spi->OnFrontDisconnected(4097);
}

void CSecurityRWMdApi_Imp::hubRaw(const void* package, std::size_t)
{
    if (CQVMdSpi* spi = m_spi.load()) spi->OnRtnRawPackage(static_cast<const char*>(package));
}

void CSecurityRWMdApi_Imp::hubInstruments(const HubPackage& package)
{
    std::size_t remainder = 0;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        remainder = storeInstruments(package.body, package.bodyLength, m_instruments,
                                     [this](const InstrumentRecordView& view, const std::string& code, const std::string& exchange) {
            CodeTable<L1Tick>* cache = exchange == "SH" ? &m_sse : exchange == "SZ" ? &m_szse : nullptr;
            if (!cache) return;
            L1Tick& entry = cache->at(code);
            entry.m_preClosePrice = view.preCloseAt77();
            entry.m_upperLimitPrice = view.upperLimit();
            entry.m_lowerLimitPrice = view.lowerLimit();
            entry.m_preSettlementPrice = view.preSettlement();
            entry.m_instrumentKey.m_exchangeID = exchange == "SH" ? Exchange::SSE : Exchange::SZSE;
            copyText(entry.m_instrumentKey.m_instrumentID, sizeof entry.m_instrumentKey.m_instrumentID, code.data(),
                     code.size());
        });
    }
    if (remainder)
        QV_LOG_WARN("", "DoHandlingRspQryInstrument, 有余数, pkg_len=%d", static_cast<int>(package.bodyLength));
    if (CQVMdSpi* spi = m_spi.load()) spi->OnFrontConnected();
}

void CSecurityRWMdApi_Imp::hubSubscribed(const HubPackage& package)
{
    const RecordSpan span = recordsOf(package.body, package.bodyLength, kSubscriptionRecord);
    for (std::size_t i = 0; i < span.count; ++i) {
        const char* r = span.first + kSubscriptionRecord * i;
        InstrumentKey key;
        std::memset(static_cast<void*>(&key), 0, sizeof key);
        const std::string exchange = text(r + 33, 3);
        key.m_exchangeID = exchange == "SH" ? Exchange::SSE : exchange == "SZ" ? Exchange::SZSE : Exchange::NA;
        copyText(key.m_instrumentID, sizeof key.m_instrumentID, r, textLength(r, 33));
        RspInfo info;
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        if (CQVMdSpi* spi = m_spi.load()) spi->OnRspSubMarketData(&key, &info, 0, i + 1 == span.count);
    }
}

void CSecurityRWMdApi_Imp::hubQuotes(const HubPackage& package, RawRecordConverter& converter)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    TickSink sink(*this);
    converter.convert(package.kind, package.body, package.bodyLength, sink);
}
