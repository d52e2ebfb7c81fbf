#pragma once
// The adapter against the loopback Apex system: settings, a row of texts, and a recorder that
// turns every answer and report into a short line.
#include "APEXQRow.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/ApexServer.h>
#include <QV/Testing/LineQueue.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace apex_test {

using namespace QV::Base::Adapter;

// Customer 100001 of the loopback system.
inline AdapterParams paramsFor(const QV::Testing::ApexServer& server, int sessions = 1,
                               const std::string& customer = "100001", const std::string& tradePassword = "246810")
{
    AdapterParams p;
    p.m_adapterID = "apex";
    p.m_tradeAddrs = server.tradeAddrs();
    p.m_quoteAddrs = "127.0.0.1;00-11-22-33-44-55";
    p.m_brokerID = "8888, 0001";
    p.m_userID = "apexuser";
    p.m_passwordM = "apexpass";
    p.m_investorID = customer;
    p.m_passwordT = tradePassword;
    p.m_operWay = "7";
    p.m_sessionCount = sessions;
    return p;
}

// The adapter's entry in a host configuration, loaded from the plug-in folder.
inline std::string entryXml(const std::string& id, const AdapterParams& p)
{
    auto item = [](const std::string& k, const std::string& v) { return "<item key=\"" + k + "\" value=\"" + v + "\"/>"; };
    return "<" + id + ">" + item("dll", "QV_Adapter_Apex.dll") + item("name", id) + item("tradeAddrs", p.m_tradeAddrs) +
           item("quoteAddrs", p.m_quoteAddrs) + item("brokerID", p.m_brokerID) + item("userID", p.m_userID) +
           item("passwordM", p.m_passwordM) + item("investorID", p.m_investorID) + item("passwordT", p.m_passwordT) +
           item("operWay", p.m_operWay) + item("sessionCount", std::to_string(p.m_sessionCount)) + "</" + id + ">";
}

template <class R>
R zeroed()
{
    R r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    return r;
}

inline OrderInsert order(const std::string& ref, Exchange exchange, const std::string& code, int volume,
                         double price = 10.5, Direction d = Direction::Buy)
{
    auto o = zeroed<OrderInsert>();
    setText(o.m_orderLocalRef, ref);
    o.m_instrumentKey.m_exchangeID = exchange;
    setText(o.m_instrumentKey.m_instrumentID, code);
    o.m_volume = volume;
    o.m_price = price;
    o.m_direction = d;
    o.m_orderType = OrderType::Limit;
    o.m_insertTime = 93000;
    return o;
}

inline OrderCancel cancelOf(const std::string& sysID)
{
    auto c = zeroed<OrderCancel>();
    setText(c.m_orderSysID, sysID);
    return c;
}

// A row given as tag-to-text, read as the kit reads an answer.
class MapRow : public APEXQRow {
public:
    MapRow(std::map<long, std::string> fields = {}) : m_fields(std::move(fields)) {}
    std::string text(long tag) const override
    {
        auto it = m_fields.find(tag);
        return it == m_fields.end() ? std::string() : it->second;
    }
    long number(long tag) const override { return std::strtol(text(tag).c_str(), nullptr, 10); }
    double real(long tag) const override { return std::strtod(text(tag).c_str(), nullptr); }
    std::map<long, std::string>& fields() { return m_fields; }

private:
    std::map<long, std::string> m_fields;
};

class Recorder : public QV::Testing::LineQueue {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + i->m_errorMsg + " " + textOf(r->m_userID));
        });
        a.sigUserLogout.connect([this](const UserLogoutRsp*, const RspInfo* i) { add(std::string("logout ") + i->m_errorMsg); });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + textOf(r->m_orderLocalRef) + " req=" + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + " " + i->m_errorMsg + " vol=" + std::to_string(r->m_volume));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + textOf(r->m_orderSysID) + " req=" + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " sys=" + textOf(r->m_orderInsert.m_orderSysRef) +
                " status=" + std::to_string(static_cast<int>(r->m_status)) +
                " traded=" + std::to_string(r->m_tradeVolume) + " remain=" + std::to_string(r->m_remainVolume) +
                " vol=" + std::to_string(r->m_orderInsert.m_volume) + " user=" + textOf(r->m_orderInsert.m_userID));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " sys=" + textOf(r->m_orderInsert.m_orderSysRef) +
                " qty=" + std::to_string(r->m_tradeVolume) + " user=" + textOf(r->m_orderInsert.m_userID));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qpos req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + (last ? " last" : ""));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qorder req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) + " ref=" +
                textOf(r->m_orderRtn.m_orderInsert.m_orderLocalRef) + (last ? " last" : ""));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qtrade req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " +
                textOf(r->m_tradeRtn.m_tradeID) + (last ? " last" : ""));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("funds req=" + std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " available=" +
                std::to_string(static_cast<long>(r->m_accountInfo.m_available)) +
                " repo=" + std::to_string(static_cast<long>(r->m_accountInfo.m_reverseRepoMV)) + (last ? " last" : ""));
        });
    }
};

} // namespace apex_test

#include <QV/Base/Common/Log.h>
namespace apex_test {
// QV_APEX_TEST_LOG=<log4cxx configuration> logs the tests' adapters.
inline const bool logConfigured = [] {
    if (const char* path = std::getenv("QV_APEX_TEST_LOG")) QV::Base::Common::Log::init(path);
    return true;
}();
} // namespace apex_test
