// The stand-in of the CTP trader API: a link thread per object (CtpLink) speaks our own wire
// to a loopback front; requests are framed and sent on the caller's thread.

#include "CtpLink.h"

#include <QV/sdk/ctp/StandIn.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

CtpStandIn::Library g_library;

class TraderApi final : public CThostFtdcTraderApi {
public:
    explicit TraderApi(const std::string& flowPath)
        : m_flowPath(flowPath),
          m_link(g_library, {[this] { connected(); }, [this](int reason) { disconnected(reason); },
                             [this](const CtpWire::Frame& f, int& reason) { return frame(f, reason); }})
    {
    }

    bool released() const { return m_released; }
    void markReleased() { m_released = true; }
    void end() { m_link.stop(); }

    void Release() override;

    void Init() override
    {
        if (!alive("Init")) return;
        // The flow files live under the flow path, as the kit keeps them.
        if (!m_flowPath.empty()) {
            if (std::FILE* f = std::fopen((m_flowPath + "Trade.con").c_str(), "ab")) std::fclose(f);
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
    void RegisterSpi(CThostFtdcTraderSpi* spi) override
    {
        if (!alive("RegisterSpi")) return;
        m_spi.store(spi);
        g_library.record(this, "RegisterSpi", spi ? "set" : "null", nullptr, 0, 0, 0);
    }
    void SubscribePrivateTopic(THOST_TE_RESUME_TYPE) override { unused("SubscribePrivateTopic"); }
    void SubscribePublicTopic(THOST_TE_RESUME_TYPE) override { unused("SubscribePublicTopic"); }
    int ReqAuthenticate(void*, int) override { return unused("ReqAuthenticate"); }

    int ReqUserLogin(CThostFtdcReqUserLoginField* req, int requestID) override
    {
        if (!alive("ReqUserLogin")) return -1;
        if (!req) return refuse("ReqUserLogin", requestID);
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
        return request("ReqUserLogout", CtpWire::ReqUserLogout, req, requestID);
    }
    int ReqUserPasswordUpdate(void*, int) override { return unused("ReqUserPasswordUpdate"); }
    int ReqTradingAccountPasswordUpdate(void*, int) override { return unused("ReqTradingAccountPasswordUpdate"); }
    int ReqOrderInsert(CThostFtdcInputOrderField* req, int requestID) override
    {
        return request("ReqOrderInsert", CtpWire::ReqOrderInsert, req, requestID);
    }
    int ReqParkedOrderInsert(void*, int) override { return unused("ReqParkedOrderInsert"); }
    int ReqParkedOrderAction(void*, int) override { return unused("ReqParkedOrderAction"); }
    int ReqOrderAction(CThostFtdcInputOrderActionField* req, int requestID) override
    {
        return request("ReqOrderAction", CtpWire::ReqOrderAction, req, requestID);
    }
    int ReqQueryMaxOrderVolume(void*, int) override { return unused("ReqQueryMaxOrderVolume"); }
    int ReqSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField* req, int requestID) override
    {
        return request("ReqSettlementInfoConfirm", CtpWire::ReqSettlementInfoConfirm, req, requestID);
    }
    int ReqQryOrder(CThostFtdcQryOrderField* req, int requestID) override
    {
        return request("ReqQryOrder", CtpWire::ReqQryOrder, req, requestID);
    }
    int ReqQryTrade(CThostFtdcQryTradeField* req, int requestID) override
    {
        return request("ReqQryTrade", CtpWire::ReqQryTrade, req, requestID);
    }
    int ReqQryInvestorPosition(CThostFtdcQryInvestorPositionField* req, int requestID) override
    {
        return request("ReqQryInvestorPosition", CtpWire::ReqQryInvestorPosition, req, requestID);
    }
    int ReqQryTradingAccount(CThostFtdcQryTradingAccountField* req, int requestID) override
    {
        return request("ReqQryTradingAccount", CtpWire::ReqQryTradingAccount, req, requestID);
    }
    int ReqQryInvestor(void*, int) override { return unused("ReqQryInvestor"); }
    int ReqQryTradingCode(void*, int) override { return unused("ReqQryTradingCode"); }
    int ReqQryInstrumentMarginRate(void*, int) override { return unused("ReqQryInstrumentMarginRate"); }
    int ReqQryInstrumentCommissionRate(void*, int) override { return unused("ReqQryInstrumentCommissionRate"); }
    int ReqQryExchange(void*, int) override { return unused("ReqQryExchange"); }
    int ReqQryProduct(void*, int) override { return unused("ReqQryProduct"); }
    int ReqQryInstrument(CThostFtdcQryInstrumentField* req, int requestID) override
    {
        return request("ReqQryInstrument", CtpWire::ReqQryInstrument, req, requestID);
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
    int refuse(const char* operation, int requestID)
    {
        g_library.record(this, operation, "null record", nullptr, 0, requestID, -3);
        return -3;
    }
    template <typename R>
    int request(const char* operation, uint16_t type, R* req, int requestID)
    {
        if (!alive(operation)) return -1;
        if (!req) return refuse(operation, requestID);
        std::string frame;
        frame.reserve(CtpWire::kHeaderSize + sizeof *req);
        CtpWire::appendRecord(frame, type, requestID, true, nullptr, req, sizeof *req);
        const int result = m_link.send(frame);
        g_library.record(this, operation, std::string(), req, sizeof *req, requestID, result);
        return result;
    }

    CThostFtdcTraderSpi* spi() { return m_spi.load(); }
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
            if (CtpWire::recordParts(f, rsp, rec)) {
                std::memcpy(m_tradingDay, rec, sizeof m_tradingDay - 1);
            }
        }
        return CtpWire::dispatchTrader(f, spi(), reason);
    }

    std::string m_flowPath;
    char m_tradingDay[9] = {};
    std::atomic<CThostFtdcTraderSpi*> m_spi{nullptr};
    std::atomic<bool> m_released{false};
    CtpStandIn::Link m_link;
};

// Released objects are kept (threads ended, sockets closed) so that a late call on one is
// caught as a violation instead of reaching freed memory.
std::mutex g_releasedMutex;
std::vector<std::unique_ptr<TraderApi>> g_released;

void TraderApi::Release()
{
    if (m_released.exchange(true)) {
        ++g_library.violations;
        return;
    }
    m_spi.store(nullptr);
    end();
    g_library.record(this, "Release", std::string(), nullptr, 0, 0, 0);
    --g_library.live;
    std::lock_guard<std::mutex> lock(g_releasedMutex);
    g_released.emplace_back(this);
}

} // namespace

CThostFtdcTraderApi* CThostFtdcTraderApi::CreateFtdcTraderApi(const char* pszFlowPath)
{
    const std::string flowPath = pszFlowPath ? pszFlowPath : "";
    auto* api = new TraderApi(flowPath);
    ++g_library.live;
    g_library.record(api, "CreateFtdcTraderApi", flowPath, nullptr, 0, 0, 0);
    return api;
}

const char* CThostFtdcTraderApi::GetApiVersion() { return "thosttraderapi stand-in 6.3.15"; }

std::vector<QV::sdk::ctp::StandInCall> ctpTraderStandInCalls()
{
    std::lock_guard<std::mutex> lock(g_library.journalMutex);
    return g_library.journal;
}
void ctpTraderStandInClear()
{
    std::lock_guard<std::mutex> lock(g_library.journalMutex);
    g_library.journal.clear();
}
QV::sdk::ctp::StandInCounts ctpTraderStandInCounts() { return g_library.counts(); }
void ctpTraderStandInJournal(bool on) { g_library.journalOn = on; }
void ctpTraderStandInReconnectMs(int ms) { g_library.reconnectMs = ms; }
