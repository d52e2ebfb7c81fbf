#pragma once
// The adapter against the loopback iAsia broker: settings, and a recorder that turns every
// answer and report into a short line.
#include "AdapteriAsia_Trade.h"

#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/LineLog.h>
#include <QV/Testing/IAsiaServer.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace iasia_test {

using namespace QV::Base::Adapter;

inline AdapterParams paramsFor(const QV::Testing::IAsiaServer& server)
{
    AdapterParams p;
    p.m_adapterID = "iasia";
    p.m_tradeAddrs = server.tradeAddrs();
    p.m_brokerID = "IABRK";
    p.m_passwordM = "ia-Sign-01";
    p.m_userID = "C1001";
    p.m_passwordT = "ia-Trade-02";
    p.m_operWay = "7";
    return p;
}

inline iAsiaTiming fastTiming()
{
    iAsiaTiming t;
    t.reconnectDelay = std::chrono::milliseconds(20);
    t.signOnDelay = std::chrono::milliseconds(1);
    t.pushSignOnDelay = std::chrono::milliseconds(1);
    t.fundsPause = std::chrono::milliseconds(5000);
    t.queryTimeout = std::chrono::milliseconds(20000);
    return t;
}

template <class R>
R zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

inline OrderInsert order(const std::string& ref, int exchange, const std::string& code, int volume, double price,
                         Direction d = Direction::Buy)
{
    auto o = zeroed<OrderInsert>();
    setText(o.m_orderLocalRef, ref);
    o.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_volume = volume;
    o.m_price = price;
    o.m_direction = d;
    o.m_orderType = OrderType::Limit;
    return o;
}

class Recorder : public QV::Testing::LineLog {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int) { add("disconnected"); });
        a.sigUserLogin.connect([this](const UserLoginRsp*, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + textOf(r->m_orderLocalRef) + " req=" + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + textOf(r->m_orderLocalRef) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " sys=" + textOf(r->m_orderInsert.m_orderSysRef) +
                " status=" + std::to_string(static_cast<int>(r->m_status)) +
                " traded=" + std::to_string(r->m_tradeVolume) + " remain=" + std::to_string(r->m_remainVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " id=" + textOf(r->m_tradeID) +
                " qty=" + std::to_string(r->m_tradeVolume));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("position req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) : std::string("null")) +
                (last ? " last" : "") + (i->m_errorID ? std::string(" ") + i->m_errorMsg : ""));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qorder req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderLocalRef) +
                         " status=" + std::to_string(static_cast<int>(r->m_orderRtn.m_status))
                   : std::string("null")) +
                (last ? " last" : ""));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qtrade req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? textOf(r->m_tradeRtn.m_tradeID) : std::string("null")) + (last ? " last" : ""));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("funds req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                (r ? std::to_string(static_cast<int>(r->m_accountInfo.m_currency)) : std::string("null")) +
                (last ? " last" : ""));
        });
    }
};

} // namespace iasia_test
