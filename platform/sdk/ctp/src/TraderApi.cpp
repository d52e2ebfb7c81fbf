// The stand-in of the CTP trader API: a link thread per object (CtpLink) speaks our own wire
// to a loopback front; requests are framed and sent on the caller's thread.

#include "ApiCore.h"

#include <QV/sdk/ctp/StandIn.h>
#include <QV/sdk/ctp/ThostFtdcTraderApi.h>

#include <memory>

namespace {

CtpStandIn::Library g_library;

class TraderApi final : public CThostFtdcTraderApi {
public:
    explicit TraderApi(const std::string& flowPath) : m_core(g_library, this, flowPath, &CtpWire::dispatchTrader) {}

    void Release() override;

    void Init() override { m_core.init("Trade.con"); }
    int Join() override { return m_core.join(); }
    const char* GetTradingDay() override { return m_core.tradingDay(); }
    void RegisterFront(char* address) override { m_core.registerFront(address); }
    void RegisterNameServer(char*) override { unused("RegisterNameServer"); }
    void RegisterFensUserInfo(void*) override { unused("RegisterFensUserInfo"); }
    void RegisterSpi(CThostFtdcTraderSpi* spi) override { m_core.registerSpi(spi); }
    void SubscribePrivateTopic(THOST_TE_RESUME_TYPE) override { unused("SubscribePrivateTopic"); }
    void SubscribePublicTopic(THOST_TE_RESUME_TYPE) override { unused("SubscribePublicTopic"); }
    int ReqAuthenticate(void*, int) override { return unused("ReqAuthenticate"); }

    int ReqUserLogin(CThostFtdcReqUserLoginField* req, int requestID) override
    {
        if (!m_core.alive("ReqUserLogin")) return -1;
        if (!req) return refuse("ReqUserLogin", requestID);
        return m_core.login(*req, requestID);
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
    int unused(const char* operation) { return m_core.unused(operation); }
    int refuse(const char* operation, int requestID)
    {
        g_library.record(this, operation, "null record", nullptr, 0, requestID, -3);
        return -3;
    }
    template <typename R>
    int request(const char* operation, uint16_t type, R* req, int requestID)
    {
        if (!m_core.alive(operation)) return -1;
        if (!req) return refuse(operation, requestID);
        std::string frame;
        frame.reserve(CtpWire::kHeaderSize + sizeof *req);
        CtpWire::appendRecord(frame, type, requestID, true, nullptr, req, sizeof *req);
        const int result = m_core.link().send(frame);
        g_library.record(this, operation, std::string(), req, sizeof *req, requestID, result);
        return result;
    }

    CtpStandIn::ApiCore<CThostFtdcTraderSpi> m_core;
};

// Released objects are kept (threads ended, sockets closed) so that a late call on one is
// caught as a violation instead of reaching freed memory.
std::mutex g_releasedMutex;
std::vector<std::unique_ptr<TraderApi>> g_released;

void TraderApi::Release()
{
    if (!m_core.release()) return;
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

std::vector<QV::sdk::ctp::StandInCall> ctpTraderStandInCalls() { return g_library.calls(); }
void ctpTraderStandInClear() { g_library.clear(); }
QV::sdk::ctp::StandInCounts ctpTraderStandInCounts() { return g_library.counts(); }
void ctpTraderStandInJournal(bool on) { g_library.journalOn = on; }
void ctpTraderStandInReconnectMs(int ms) { g_library.reconnectMs = ms; }
