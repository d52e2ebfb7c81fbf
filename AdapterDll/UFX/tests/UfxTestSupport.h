#pragma once

#include "AdapterUfx_Trade.h"

#include <QV/Base/Adapter/AdapterParams.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Testing/UfxGateway.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace ufx_test {

using namespace QV::Base::Adapter;

// The kit stand-in's connects and subscriptions (a fixed second in the adapter) get a
// generous limit in this program and the host programs it starts: many copies of the tests
// may share a loaded machine.
inline const bool kGenerousKitWaits = ::setenv("T2_STANDIN_LEAST_WAIT_MS", "30000", 0) == 0;

inline AdapterParams paramsFor(const QV::Testing::UfxGateway& gw, bool futures)
{
    AdapterParams p;
    p.m_adapterID = futures ? "ufxfut" : "ufxstk";
    p.m_name = "UFX01";
    p.m_tradeAddrs = gw.tradeAddrs();
    p.m_userID = "1001";
    p.m_passwordT = "ufxpass";
    p.m_topicID = "A8001";
    if (futures) p.m_investorID = "F01|FS1|FH1";
    else p.m_brokerID = "S01|C1";
    p.m_authCode = "sub1|APPDATA12";
    return p;
}

// Collects the adapter's answers and reports as short texts.
class Recorder {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int code) {
            add("disconnected " + std::to_string(code));
        });
        a.sigUserLogin.connect([this](const UserLoginRsp*, const RspInfo* i) { add(std::string("login ") + i->m_errorMsg); });
        a.sigUserLogout.connect([this](const UserLogoutRsp*, const RspInfo* i) { add(std::string("logout ") + i->m_errorMsg); });
        a.sigOrderInsert.connect([this](const OrderInsert* o, const RspInfo* i) {
            add("insert " + std::string(o->m_orderLocalRef) + " " + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderCancel.connect([this](const OrderCancel* c, const RspInfo* i) {
            add("cancel " + std::string(c->m_orderSysID) + " " + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + std::string(r->m_orderInsert.m_orderLocalRef) + " " + r->m_orderInsert.m_orderSysRef + " " +
                std::to_string(static_cast<int>(r->m_status)) + " traded " + std::to_string(r->m_tradeVolume) +
                " remain " + std::to_string(r->m_remainVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* t) {
            add("trade " + std::string(t->m_orderInsert.m_orderLocalRef) + " " + t->m_tradeID + " " +
                std::to_string(t->m_tradeVolume) + " " + std::to_string(t->m_tradeDay));
        });
    }
    // Waits up to 20 s for n events and takes them.
    std::vector<std::string> take(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= n; });
        const std::size_t k = std::min(n, m_events.size());
        std::vector<std::string> out(m_events.begin(), m_events.begin() + static_cast<long>(k));
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<long>(k));
        return out;
    }
    // Waits for an event that starts with `prefix`, dropping those before it.
    bool waitFor(const std::string& prefix, std::string* found = nullptr)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        bool ok = m_cv.wait_for(lock, std::chrono::seconds(20), [&] {
            for (const auto& e : m_events)
                if (e.compare(0, prefix.size(), prefix) == 0) return true;
            return false;
        });
        if (!ok) return false;
        while (m_events.front().compare(0, prefix.size(), prefix) != 0) m_events.erase(m_events.begin());
        if (found) *found = m_events.front();
        m_events.erase(m_events.begin());
        return true;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.clear();
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_events;
};

inline OrderInsert order(const std::string& ref, int exchange, const std::string& code, int volume, double price = 10.5,
                         int direction = 1)
{
    OrderInsert o;
    std::memset(&o, 0, sizeof o);
    std::strncpy(o.m_orderLocalRef, ref.c_str(), sizeof o.m_orderLocalRef - 1);
    o.m_instrumentKey.m_exchangeID = static_cast<Exchange>(exchange);
    std::strncpy(o.m_instrumentKey.m_instrumentID, code.c_str(), sizeof o.m_instrumentKey.m_instrumentID - 1);
    o.m_volume = volume;
    o.m_price = price;
    o.m_direction = static_cast<Direction>(direction);
    o.m_orderType = OrderType::Limit;
    o.m_offsetFlag = OffsetFlag::Open;
    o.m_hedgeFlag = HedgeFlag::Speculation;
    return o;
}

} // namespace ufx_test
