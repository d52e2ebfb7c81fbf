#include "CSecurityFtdcMdApi_Imp.h"

#include "HubProtocol.h"

#include <QV/Base/Common/LogMacros.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace QV::Feeds::L1;

namespace {

using Depth = CSecurityFtdcDepthMarketDataField;

// Where each converted value goes in the depth record (packed: written by offset).
#define QV_AT(f) offsetof(Depth, f)
const std::size_t kDepthField[fFieldCount] = {
    QV_AT(OpenPrice),
    QV_AT(HighestPrice),
    QV_AT(LowestPrice),
    QV_AT(LastPrice),
    QV_AT(ClosePrice),
    QV_AT(PreClosePrice),
    QV_AT(Turnover),
    QV_AT(SettlementPrice),
    QV_AT(PreSettlementPrice),
    QV_AT(OpenInterest),
    QV_AT(PreIOPV),
    QV_AT(IOPV),
    QV_AT(UpperLimitPrice),
    QV_AT(LowerLimitPrice),
    QV_AT(BidPrice1),
    QV_AT(BidPrice2),
    QV_AT(BidPrice3),
    QV_AT(BidPrice4),
    QV_AT(BidPrice5),
    QV_AT(BidVolume1),
    QV_AT(BidVolume2),
    QV_AT(BidVolume3),
    QV_AT(BidVolume4),
    QV_AT(BidVolume5),
    QV_AT(AskPrice1),
    QV_AT(AskPrice2),
    QV_AT(AskPrice3),
    QV_AT(AskPrice4),
    QV_AT(AskPrice5),
    QV_AT(AskVolume1),
    QV_AT(AskVolume2),
    QV_AT(AskVolume3),
    QV_AT(AskVolume4),
    QV_AT(AskVolume5),
};
#undef QV_AT

struct DepthTraits {
    static void key(Depth& e, const L1Update& u)
    {
        std::strcpy(e.ExchangeID, u.market == Market::SSE ? "SSE" : "SZE");
        u.copyCodeTo(e.InstrumentID);
    }
    static void day(Depth& e, const L1Update& u) { std::memcpy(e.TradingDay, u.day, sizeof e.TradingDay); }
    static void time(Depth& e, const L1Update& u)
    {
        std::memcpy(e.UpdateTime, u.time, sizeof e.UpdateTime);
        if (u.millisKind != Millis::None) e.UpdateMillisec = u.millis;
    }
    static void set(Depth& e, int field, double v) { std::memcpy(reinterpret_cast<char*>(&e) + kDepthField[field], &v, sizeof v); }
    static double normalVolume(double v) { return v; }
    static double volume(const Depth& e) { return e.Volume; }
    static void setVolume(Depth& e, double v) { e.Volume = v; }
    static void phase(Depth& e, char c) { e.TradingPhase = c; }
};

} // namespace

// Applies converted records to the depth caches and hands changed entries on; runs under
// the table lock.
class CSecurityFtdcMdApi_Imp::DepthSink : public L1Sink {
public:
    explicit DepthSink(CSecurityFtdcMdApi_Imp& api) : m_api(api) {}
    void apply(const L1Update& u) override
    {
        Depth& entry = (u.market == Market::SSE ? m_api.m_sse : m_api.m_szse).at(u.code, u.codeLength, u.slot);
        if (!applyUpdate<DepthTraits>(entry, u)) return;
        if (CSecurityFtdcMdSpi* spi = m_api.m_spi.load()) spi->OnRtnDepthMarketData(&entry);
    }

private:
    CSecurityFtdcMdApi_Imp& m_api;
};

CSecurityFtdcMdApi_Imp::CSecurityFtdcMdApi_Imp() : m_session(*this, RawRecordConverter::Flavour::Lts) {}

CSecurityFtdcMdApi_Imp::~CSecurityFtdcMdApi_Imp()
{
    m_session.shutdown();
}

void CSecurityFtdcMdApi_Imp::Release()
{
    m_spi = nullptr;
    // Stops the client and joins the engine's threads: no callback runs after this.
    m_session.shutdown();
    delete this;
}

void CSecurityFtdcMdApi_Imp::Init()
{
    m_session.start();
}

int CSecurityFtdcMdApi_Imp::Join()
{
    return m_session.join();
}

const char* CSecurityFtdcMdApi_Imp::GetTradingDay()
{
    return nullptr;
}

void CSecurityFtdcMdApi_Imp::RegisterFront(char* pszFrontAddress)
{
    m_session.setFront(pszFrontAddress);
}

void CSecurityFtdcMdApi_Imp::RegisterSpi(CSecurityFtdcMdSpi* pSpi)
{
    m_spi = pSpi;
}

int CSecurityFtdcMdApi_Imp::SubscribeMarketData(char* ppInstrumentID[], int nCount, char* pExchageID)
{
    return m_session.subscribe(ppInstrumentID, nCount, pExchageID);
}

int CSecurityFtdcMdApi_Imp::UnSubscribeMarketData(char*[], int, char*)
{
    return -1;
}

int CSecurityFtdcMdApi_Imp::ReqUserLogin(CSecurityFtdcReqUserLoginField* pReqUserLoginField, int nRequestID)
{
    if (!started() || !pReqUserLoginField) return -1;
    CSecurityFtdcRspUserLoginField reply = CSecurityFtdcMdApi_Imp::loginReply(*pReqUserLoginField);
    const bool posted = post([this, reply, nRequestID]() mutable {
        CSecurityFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        if (CSecurityFtdcMdSpi* spi = m_spi.load()) spi->OnRspUserLogin(&reply, &info, nRequestID, true);
    });
    return posted ? 0 : -1;
}

CSecurityFtdcRspUserLoginField CSecurityFtdcMdApi_Imp::loginReply(const CSecurityFtdcReqUserLoginField& request)
{
    CSecurityFtdcRspUserLoginField reply;
    std::memset(&reply, 0, sizeof reply);
    copyText(reply.BrokerID, sizeof reply.BrokerID, request.BrokerID, textLength(request.BrokerID, sizeof request.BrokerID));
    copyText(reply.UserID, sizeof reply.UserID, request.UserID, textLength(request.UserID, sizeof request.UserID));
    return reply;
}

int CSecurityFtdcMdApi_Imp::ReqUserLogout(CSecurityFtdcUserLogoutField*, int)
{
    return -1;
}

CSecurityFtdcInstrumentField CSecurityFtdcMdApi_Imp::toInstrumentField(const char* r)
{
    CSecurityFtdcInstrumentField f;
    std::memset(&f, 0, sizeof f);
    auto copy = [r](char* target, std::size_t capacity, std::size_t at, std::size_t width) {
        copyText(target, capacity, r + at, textLength(r + at, width));
    };
    copy(f.InstrumentID, sizeof f.InstrumentID, 8, 33);
    copy(f.InstrumentName, sizeof f.InstrumentName, 41, 33);
    std::strcpy(f.ExchangeID, kitExchange(r + 74, 3));
    copy(f.ExchangeInstID, sizeof f.ExchangeInstID, 140, 33);
    f.InstrumentType = r[110] == 'C' ? '1' : r[110] == 'P' ? '2' : '0';
    f.MaxMarketOrderVolume = readI32(r + 112);
    f.MinMarketOrderVolume = readI32(r + 116);
    f.MaxLimitOrderVolume = readI32(r + 120);
    f.MinLimitOrderVolume = readI32(r + 124);
    f.VolumeMultiple = readI32(r + 128);
    f.PriceTick = readF64(r + 132);
    f.ProductClass = r[173];
    copy(f.CreateDate, sizeof f.CreateDate, 174, 18);
    copy(f.OpenDate, sizeof f.OpenDate, 174, 18);
    copy(f.ExpireDate, sizeof f.ExpireDate, 192, 9);
    copy(f.StartDelivDate, sizeof f.StartDelivDate, 201, 9);
    copy(f.EndDelivDate, sizeof f.EndDelivDate, 201, 9);
    const long delivery = std::strtol(text(r + 201, 9).c_str(), nullptr, 10);
    f.DeliveryYear = static_cast<std::int32_t>(delivery / 10000);
    f.DeliveryMonth = static_cast<std::int32_t>(delivery / 100 % 100);
    f.IsTrading = 1;
    f.ExecPrice = readF64(r + 210);
    f.MinBuyVolume = readI32(r + 218);
    f.MinSellVolume = readI32(r + 222);
    return f;
}

std::vector<CSecurityFtdcInstrumentField> CSecurityFtdcMdApi_Imp::instrumentFields()
{
    std::vector<CSecurityFtdcInstrumentField> out;
    std::lock_guard<std::mutex> lock(m_tableMutex);
    out.reserve(m_instruments.size());
    for (const auto& entry : m_instruments) out.push_back(toInstrumentField(entry.second.data()));
    return out;
}

void CSecurityFtdcMdApi_Imp::hubConnected()
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    m_instruments.clear();
    m_sse.clear();
    m_szse.clear();
}

void CSecurityFtdcMdApi_Imp::hubResend(const std::function<bool(const void*, int)>& send)
{
    m_session.resend(send);
}

void CSecurityFtdcMdApi_Imp::hubLost(const boost::system::error_code& ec)
{
    QV_LOG_DEBUG("", "StockL1Client::onConnectionError called, value=%d, msg=%s,", ec.value(), ec.message().c_str());
    std::printf("onConnectionError:%d-%s\n", ec.value(), ec.message().c_str());
    std::fflush(stdout);
    if (CSecurityFtdcMdSpi* spi = m_spi.load()) spi->OnFrontDisconnected(4097);
}

void CSecurityFtdcMdApi_Imp::hubInstruments(const HubPackage& package)
{
    std::size_t remainder = 0;
    {
        std::lock_guard<std::mutex> lock(m_tableMutex);
        remainder = storeInstruments(package.body, package.bodyLength, m_instruments,
                                     [this](const InstrumentRecordView& view, const std::string& code, const std::string& exchange) {
            CodeTable<Depth>* cache = exchange == "SH" ? &m_sse : exchange == "SZ" ? &m_szse : nullptr;
            if (!cache) return;
            Depth& entry = cache->at(code);
            entry.PreClosePrice = view.preClose();
            entry.UpperLimitPrice = view.upperLimit();
            entry.LowerLimitPrice = view.lowerLimit();
            copyText(entry.InstrumentID, sizeof entry.InstrumentID, code.data(), code.size());
            copyText(entry.ExchangeInstID, sizeof entry.ExchangeInstID, code.data(), code.size());
            std::strcpy(entry.ExchangeID, exchange == "SH" ? "SSE" : "SZE");
        });
    }
    if (remainder)
        QV_LOG_WARN("", "DoHandlingRspQryInstrument, 有余数, pkg_len=%d", static_cast<int>(package.bodyLength));
    if (CSecurityFtdcMdSpi* spi = m_spi.load()) spi->OnFrontConnected();
}

void CSecurityFtdcMdApi_Imp::hubSubscribed(const HubPackage& package)
{
    const RecordSpan span = recordsOf(package.body, package.bodyLength, kSubscriptionRecord);
    if (span.remainder)
        QV_LOG_WARN("", "DoHandlingRspSubMarketData, 有余数, pkg_len=%d", static_cast<int>(package.bodyLength));
    for (std::size_t i = 0; i < span.count; ++i) {
        const char* r = span.first + kSubscriptionRecord * i;
        CSecurityFtdcSpecificInstrumentField field;
        std::memset(&field, 0, sizeof field);
        std::memcpy(field.InstrumentID, r, std::min<std::size_t>(textLength(r, 33), 30));
        std::strcpy(field.ExchangeID, kitExchange(r + 33, 3));
        CSecurityFtdcRspInfoField info;
        std::memset(&info, 0, sizeof info);
        if (CSecurityFtdcMdSpi* spi = m_spi.load()) spi->OnRspSubMarketData(&field, &info, 0, i + 1 == span.count);
    }
}

void CSecurityFtdcMdApi_Imp::hubQuotes(const HubPackage& package, RawRecordConverter& converter)
{
    std::lock_guard<std::mutex> lock(m_tableMutex);
    DepthSink sink(*this);
    converter.convert(package.kind, package.body, package.bodyLength, sink);
}
