// The stand-in of the CTP market-data API: a link thread per object (CtpLink) speaks our own
// wire to a loopback front; requests are framed and sent on the caller's thread.

#include "CtpLink.h"

#include <QV/sdk/ctp/StandIn.h>
#include <QV/sdk/ctp/ThostFtdcMdApi.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

CtpStandIn::Library g_library;

class MdApi final : public CThostFtdcMdApi {
public:
    explicit MdApi(const std::string& flowPath)
        : m_flowPath(flowPath),
          m_link(g_library, {[this] { connected(); }, [this](int reason) { disconnected(reason); },
                             [this](const CtpWire::Frame& f, int& reason) { return frame(f, reason); }})
    {
    }

    void Release() override;

    void Init() override
    {
        if (!alive("Init")) return;
        if (!m_flowPath.empty()) {
            if (std::FILE* f = std::fopen((m_flowPath + "Md.con").c_str(), "ab")) std::fclose(f);
        }
        g_library.record(this, "Init", m_flowPath, nullptr, 0, 0, 0);
        m_link.start();
    }
    int Join() override
    {
        if (!alive("Join")) return -1;
        m_link.join();
        return 0;
    }
    const char* GetTradingDay() override { return m_tradingDay; }
    void RegisterFront(char* address) override
    {
        if (!alive("RegisterFront")) return;
        const std::string text = address ? address : "";
        g_library.record(this, "RegisterFront", text, nullptr, 0, 0, 0);
        m_link.addFront(text);
    }
    void RegisterNameServer(char*) override { unused("RegisterNameServer"); }
    void RegisterFensUserInfo(void*) override { unused("RegisterFensUserInfo"); }
    void RegisterSpi(CThostFtdcMdSpi* spi) override
    {
        if (!alive("RegisterSpi")) return;
        m_spi.store(spi);
        g_library.record(this, "RegisterSpi", spi ? "set" : "null", nullptr, 0, 0, 0);
    }
    int SubscribeMarketData(char* codes[], int count) override
    {
        return codeList("SubscribeMarketData", CtpWire::SubMarketData, codes, count);
    }
    int UnSubscribeMarketData(char* codes[], int count) override
    {
        return codeList("UnSubscribeMarketData", CtpWire::UnSubMarketData, codes, count);
    }
    int SubscribeForQuoteRsp(char* codes[], int count) override
    {
        return codeList("SubscribeForQuoteRsp", CtpWire::SubForQuote, codes, count);
    }
    int UnSubscribeForQuoteRsp(char* codes[], int count) override
    {
        return codeList("UnSubscribeForQuoteRsp", CtpWire::UnSubForQuote, codes, count);
    }
    int ReqUserLogin(CThostFtdcReqUserLoginField* req, int requestID) override
    {
        if (!alive("ReqUserLogin")) return -1;
        if (!req) return -3;
        std::string frame;
        CtpWire::appendRecord(frame, CtpWire::ReqUserLogin, requestID, true, nullptr, req, sizeof *req);
        const int result = m_link.send(frame);
        std::memset(&frame[CtpWire::kHeaderSize], 0, frame.size() - CtpWire::kHeaderSize);
        CThostFtdcReqUserLoginField kept = *req;
        std::memset(kept.Password, 0, sizeof kept.Password);
        g_library.record(this, "ReqUserLogin", std::string(), &kept, sizeof kept, requestID, result);
        return result;
    }
    int ReqUserLogout(CThostFtdcUserLogoutField* req, int requestID) override
    {
        if (!alive("ReqUserLogout")) return -1;
        if (!req) return -3;
        std::string frame;
        CtpWire::appendRecord(frame, CtpWire::ReqUserLogout, requestID, true, nullptr, req, sizeof *req);
        const int result = m_link.send(frame);
        g_library.record(this, "ReqUserLogout", std::string(), req, sizeof *req, requestID, result);
        return result;
    }

private:
    bool alive(const char* operation)
    {
        if (!m_released) return true;
        ++g_library.violations;
        g_library.record(this, operation, "released", nullptr, 0, 0, -1);
        return false;
    }
    int unused(const char* operation)
    {
        if (!alive(operation)) return -1;
        g_library.record(this, operation, "not supported", nullptr, 0, 0, -3);
        return -3;
    }
    int codeList(const char* operation, uint16_t type, char* codes[], int count)
    {
        if (!alive(operation)) return -1;
        std::string text;
        if (codes == nullptr || count <= 0 || count > static_cast<int>(CtpWire::kMaxCodes)) {
            g_library.record(this, operation, text, nullptr, 0, 0, -3);
            return -3;
        }
        for (int i = 0; i < count; ++i) {
            if (i) text += ",";
            if (codes[i]) text += codes[i];
        }
        std::string frame;
        CtpWire::appendCodes(frame, type, codes, count);
        const int result = m_link.send(frame);
        g_library.record(this, operation, text, nullptr, 0, 0, result);
        return result;
    }

    CThostFtdcMdSpi* spi() { return m_spi.load(); }
    void connected()
    {
        if (auto* s = spi()) s->OnFrontConnected();
    }
    void disconnected(int reason)
    {
        if (auto* s = spi()) s->OnFrontDisconnected(reason);
    }
    bool frame(const CtpWire::Frame& f, int& reason)
    {
        if (f.type == CtpWire::RspUserLogin && (f.flags & CtpWire::HasRecord)) {
            const unsigned char* rsp = nullptr;
            const unsigned char* rec = nullptr;
            if (CtpWire::recordParts(f, rsp, rec)) std::memcpy(m_tradingDay, rec, sizeof m_tradingDay - 1);
        }
        return CtpWire::dispatchMd(f, spi(), reason);
    }

    std::atomic<bool> m_released{false};
    std::string m_flowPath;
    char m_tradingDay[9] = {};
    std::atomic<CThostFtdcMdSpi*> m_spi{nullptr};
    CtpStandIn::Link m_link;

};

std::mutex g_releasedMutex;
std::vector<std::unique_ptr<MdApi>> g_released;

void MdApi::Release()
{
    if (m_released.exchange(true)) {
        ++g_library.violations;
        return;
    }
    m_spi.store(nullptr);
    m_link.stop();
    g_library.record(this, "Release", std::string(), nullptr, 0, 0, 0);
    --g_library.live;
    std::lock_guard<std::mutex> lock(g_releasedMutex);
    g_released.emplace_back(this);
}

} // namespace

CThostFtdcMdApi* CThostFtdcMdApi::CreateFtdcMdApi(const char* pszFlowPath, const bool bIsUsingUdp, const bool bIsMulticast)
{
    const std::string flowPath = pszFlowPath ? pszFlowPath : "";
    auto* api = new MdApi(flowPath);
    ++g_library.live;
    g_library.record(api, "CreateFtdcMdApi",
                     flowPath + (bIsUsingUdp ? " udp" : " tcp") + (bIsMulticast ? " multicast" : " unicast"), nullptr, 0,
                     0, 0);
    return api;
}

const char* CThostFtdcMdApi::GetApiVersion() { return "thostmduserapi stand-in 6.3.15"; }

std::vector<QV::sdk::ctp::StandInCall> ctpMdStandInCalls()
{
    std::lock_guard<std::mutex> lock(g_library.journalMutex);
    return g_library.journal;
}
void ctpMdStandInClear()
{
    std::lock_guard<std::mutex> lock(g_library.journalMutex);
    g_library.journal.clear();
}
QV::sdk::ctp::StandInCounts ctpMdStandInCounts() { return g_library.counts(); }
void ctpMdStandInJournal(bool on) { g_library.journalOn = on; }
void ctpMdStandInReconnectMs(int ms) { g_library.reconnectMs = ms; }
