// The stand-in of the CTP market-data API: a link thread per object (CtpLink) speaks our own
// wire to a loopback front; requests are framed and sent on the caller's thread.

#include "ApiCore.h"

#include <QV/sdk/ctp/StandIn.h>
#include <QV/sdk/ctp/ThostFtdcMdApi.h>

#include <memory>

namespace {

CtpStandIn::Library g_library;

class MdApi final : public CThostFtdcMdApi {
public:
    explicit MdApi(const std::string& flowPath) : m_core(g_library, this, flowPath, &CtpWire::dispatchMd) {}

    void Release() override;

    void Init() override { m_core.init("Md.con"); }
    int Join() override { return m_core.join(); }
    const char* GetTradingDay() override { return m_core.tradingDay(); }
    void RegisterFront(char* address) override { m_core.registerFront(address); }
    void RegisterNameServer(char*) override { m_core.unused("RegisterNameServer"); }
    void RegisterFensUserInfo(void*) override { m_core.unused("RegisterFensUserInfo"); }
    void RegisterSpi(CThostFtdcMdSpi* spi) override { m_core.registerSpi(spi); }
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
        if (!m_core.alive("ReqUserLogin")) return -1;
        if (!req) return -3;
        return m_core.login(*req, requestID);
    }
    int ReqUserLogout(CThostFtdcUserLogoutField* req, int requestID) override
    {
        if (!m_core.alive("ReqUserLogout")) return -1;
        if (!req) return -3;
        std::string frame;
        CtpWire::appendRecord(frame, CtpWire::ReqUserLogout, requestID, true, nullptr, req, sizeof *req);
        const int result = m_core.link().send(frame);
        g_library.record(this, "ReqUserLogout", std::string(), req, sizeof *req, requestID, result);
        return result;
    }

private:
    int codeList(const char* operation, uint16_t type, char* codes[], int count)
    {
        if (!m_core.alive(operation)) return -1;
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
        const int result = m_core.link().send(frame);
        g_library.record(this, operation, text, nullptr, 0, 0, result);
        return result;
    }

    CtpStandIn::ApiCore<CThostFtdcMdSpi> m_core;
};

// Released objects are kept (threads ended, sockets closed) so that a late call on one is
// caught as a violation instead of reaching freed memory.
std::mutex g_releasedMutex;
std::vector<std::unique_ptr<MdApi>> g_released;

void MdApi::Release()
{
    if (!m_core.release()) return;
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

std::vector<QV::sdk::ctp::StandInCall> ctpMdStandInCalls() { return g_library.calls(); }
void ctpMdStandInClear() { g_library.clear(); }
QV::sdk::ctp::StandInCounts ctpMdStandInCounts() { return g_library.counts(); }
void ctpMdStandInJournal(bool on) { g_library.journalOn = on; }
void ctpMdStandInReconnectMs(int ms) { g_library.reconnectMs = ms; }
