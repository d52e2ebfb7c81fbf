#pragma once

// The TAP adapter made by the adapter factory from its plug-in, against a loopback TAP front,
// with a recorder of everything it raises.

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/TapFront.h>
#include <QV/sdk/tap/StandInJournal.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace TapTest {

using namespace QV::Base::Adapter;
using namespace std::chrono_literals;

// Every signal as one line of text, in the order raised.
class Recorder {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string& address) { add("connected " + address); });
        a.sigDisconnected.connect([this](const std::string& text, const std::string&, int reason) {
            add("disconnected " + std::to_string(reason) + (text.empty() ? "" : " " + text));
        });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + textOf(r->m_userID) + " " +
                std::to_string(r->m_tradingDay) + " [" + textOf(i->m_errorMsg) + "]");
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert refused " + head(i) + " " + textOf(r->m_orderLocalRef) + " " + textOf(r->m_instrumentKey.m_instrumentID));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel refused " + head(i) + " " + textOf(r->m_orderSysID) + " " + textOf(r->m_orderLocalRef));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderSysRef) + " " + textOf(r->m_orderInsert.m_orderLocalRef) + " " +
                toName(r->m_status) + " " + std::to_string(r->m_tradeVolume) + "/" + std::to_string(r->m_remainVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderSysRef) + " " + textOf(r->m_orderInsert.m_orderLocalRef) + " " +
                textOf(r->m_tradeID) + " " + std::to_string(r->m_tradeVolume) + " " + textOf(r->m_orderInsert.m_instrumentKey.m_instrumentID));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qry order " + head(i) + " " + (last ? "last " : "more ") + (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderSysRef) : "null"));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qry trade " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_tradeRtn.m_tradeID) + " " + textOf(r->m_tradeRtn.m_orderInsert.m_orderLocalRef) : "null"));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qry position " + head(i) + " " + (last ? "last " : "more ") +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                         std::to_string(r->m_positionStatics.m_position)
                   : "null"));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qry fund " + head(i) + " " + (last ? "last " : "more ") +
                (r ? std::to_string(static_cast<long long>(r->m_accountInfo.m_available)) + " " +
                         toName(r->m_accountInfo.m_currency)
                   : "null"));
        });
    }

    // Waits for a line that starts with `prefix`, then hands over and forgets it and all before it.
    bool take(const std::string& prefix, std::string* line = nullptr, std::chrono::milliseconds timeout = 10s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool found = m_changed.wait_for(lock, timeout, [&] { return find(prefix) >= 0; });
        if (!found) return false;
        const int at = find(prefix);
        if (line) *line = m_lines[at];
        m_lines.erase(m_lines.begin(), m_lines.begin() + at + 1);
        return true;
    }
    int count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const auto& l : m_lines) n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_lines.begin(), m_lines.end()};
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static std::string head(const RspInfo* i)
    {
        return "req " + std::to_string(i->m_requestID) + " error " + std::to_string(i->m_errorID) + " [" +
               textOf(i->m_errorMsg) + "]";
    }
    int find(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (m_lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        }
        return -1;
    }
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_lines;
};

class TapAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(front.start());
        setRetryInterval(20ms);
        QV::sdk::tap::clearStandInCalls();
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        front.stop();
        EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects());
        EXPECT_EQ(0, QV::sdk::tap::standInContractViolations());
    }

    static void setRetryInterval(std::chrono::milliseconds interval)
    {
        // The factory's later load of the plug-in finds this one.
        void* plugin = ::dlopen(QV_TAP_PLUGIN_DIR "/libQV_Adapter_TapTrade.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(nullptr, plugin) << ::dlerror();
        auto set = reinterpret_cast<void (*)(int)>(::dlsym(plugin, "QV_TapTrade_setRetryIntervalMs"));
        ASSERT_NE(nullptr, set);
        set(static_cast<int>(interval.count()));
    }

    boost::shared_ptr<TradeAdapter> create(const std::string& user = "demo", const std::string& password = "secret",
                                           const std::string& account = "A0001", const std::string& address = "")
    {
        const std::string addrs = address.empty() ? "tcp://127.0.0.1:" + std::to_string(front.port()) : address;
        const std::string xml = "<configure><adapters><item key=\"trade\" value=\"tap\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_TAP_PLUGIN_DIR) +
                                "\"/><tap><item key=\"dll\" value=\"QV_Adapter_TapTrade.dll\"/>"
                                "<item key=\"tradeAddrs\" value=\"" + addrs + "\"/><item key=\"userID\" value=\"" + user +
                                "\"/><item key=\"passwordT\" value=\"" + password +
                                "\"/><item key=\"investorID\" value=\"" + account + "\"/></tap></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        auto made = factory.createTradeAdapter("tap");
        if (made) recorder.connect(*made);
        return made;
    }

    // Started and logged in.
    void startReady()
    {
        adapter = create();
        ASSERT_TRUE(adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("login 0"));
        ASSERT_TRUE(adapter->isOnline());
    }

    static OrderInsert order(const std::string& code, Direction direction, int volume, double price,
                             const std::string& ref, OrderType type = OrderType::Limit)
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = Exchange::SHFE;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = direction;
        o.m_volume = volume;
        o.m_price = price;
        o.m_orderType = type;
        setText(o.m_orderLocalRef, ref);
        return o;
    }

    std::vector<QV::Testing::TapFront::Request> requestsOf(uint16_t type) const
    {
        std::vector<QV::Testing::TapFront::Request> out;
        for (auto& r : front.requests()) {
            if (r.type == type) out.push_back(r);
        }
        return out;
    }

    QV::Testing::TapFront front;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    Recorder recorder;
    boost::shared_ptr<TradeAdapter> adapter;
};

} // namespace TapTest
