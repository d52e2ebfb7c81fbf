#pragma once

// The agent adapter made by the adapter factory from its plug-in, with a recorder of
// everything it raises, and the loopback agents it talks to.

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Adapter/TradeAdapter.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/BridgeAgent.h>
#include <QV/Testing/TradeAgent.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AgentTest {

using namespace QV::Base::Adapter;
using namespace std::chrono_literals;

// Threads of this process.
inline int threadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

// Every signal as one line of text, in the order raised.
class Recorder {
public:
    void connect(TradeAdapter& a)
    {
        a.sigConnected.connect([this](const std::string&, const std::string&) { add("connected"); });
        a.sigDisconnected.connect([this](const std::string&, const std::string&, int reason) {
            add("disconnected " + std::to_string(reason));
        });
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + head(i) + " " + (r ? std::to_string(r->m_tradingDay) + " " + textOf(r->m_userID) : "null"));
        });
        a.sigUserLogout.connect([this](const UserLogoutRsp* r, const RspInfo* i) {
            add("logout " + head(i) + " " + (r ? textOf(r->m_userID) : "null"));
        });
        a.sigOrderInsert.connect([this](const OrderInsert* r, const RspInfo* i) {
            add("insert " + head(i) + " " + (r ? textOf(r->m_orderLocalRef) : "null"));
        });
        a.sigOrderCancel.connect([this](const OrderCancel* r, const RspInfo* i) {
            add("cancel " + head(i) + " " + (r ? textOf(r->m_orderLocalRef) : "null"));
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_orderInsert.m_orderSysRef) + " " +
                toName(r->m_status) + " " + std::to_string(r->m_tradeVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* r) {
            add("trade " + textOf(r->m_orderInsert.m_orderLocalRef) + " " + textOf(r->m_tradeID) + " " +
                std::to_string(r->m_tradeVolume));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qry order " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_orderRtn.m_orderInsert.m_orderLocalRef) : "null"));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qry trade " + head(i) + (last ? " last " : " more ") + (r ? textOf(r->m_tradeRtn.m_tradeID) : "null"));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qry position " + head(i) + (last ? " last " : " more ") +
                (r ? textOf(r->m_positionStatics.m_instrumentKey.m_instrumentID) + " " +
                         std::to_string(r->m_positionStatics.m_position) + " " + textOf(r->m_positionStatics.m_accountID)
                   : "null"));
        });
        a.sigQryPositionDetails.connect([this](const PositionDetailsQryRsp* r, const RspInfo* i, bool last) {
            add("qry detail " + head(i) + (last ? " last " : " more ") + (r ? textOf(r->m_positionDetail.m_tradeID) : "null"));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qry fund " + head(i) + (last ? " last " : " more ") +
                (r ? std::to_string(static_cast<long long>(r->m_accountInfo.m_available)) + " " +
                         textOf(r->m_accountInfo.m_accountID)
                   : "null"));
        });
    }

    // Waits for a line that starts with `prefix`, then hands it over and forgets it and all before it.
    bool take(const std::string& prefix, std::string* line = nullptr, std::chrono::milliseconds timeout = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const bool found = m_changed.wait_for(lock, timeout, [&] { return find(prefix) >= 0; });
        if (!found) return false;
        const int at = find(prefix);
        if (line) *line = m_lines[at];
        m_lines.erase(m_lines.begin(), m_lines.begin() + at + 1);
        return true;
    }
    // Waits for a line that starts with `prefix` and keeps every line.
    bool has(const std::string& prefix, std::chrono::milliseconds timeout = 20s)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return find(prefix) >= 0; });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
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
    std::string dump()
    {
        std::string all;
        for (const auto& l : lines()) all += l + "\n";
        return all;
    }

private:
    static std::string head(const RspInfo* i)
    {
        return "req " + std::to_string(i->m_requestID) + " error " + std::to_string(i->m_errorID) + " [" +
               textOf(i->m_errorMsg) + "]";
    }
    int find(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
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

// The plug-in as the factory loads it, and its two test hooks.
class Plugin {
public:
    static void* handle()
    {
        static void* plugin = ::dlopen(QV_AGENT_PLUGIN_DIR "/libQV_Adapter_Agent.so", RTLD_NOW | RTLD_LOCAL);
        return plugin;
    }
    static void setTimes(long answer, long query, long reconnect, long relogin, long connectWait)
    {
        auto set = reinterpret_cast<void (*)(long, long, long, long, long)>(::dlsym(handle(), "QV_Agent_setTimesMs"));
        ASSERT_NE(nullptr, set);
        set(answer, query, reconnect, relogin, connectWait);
    }
    static int serverPort(TradeAdapter* adapter)
    {
        auto get = reinterpret_cast<int (*)(TradeAdapter*)>(::dlsym(handle(), "QV_Agent_serverPort"));
        return get ? get(adapter) : -1;
    }
};

class AgentAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Plugin::handle()) << ::dlerror();
        Plugin::setTimes(10000, 10000, 50, 20, 5000);
    }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
    }

    // The adapter "agent" from an XML configuration with these settings.
    boost::shared_ptr<TradeAdapter> create(const std::map<std::string, std::string>& settings)
    {
        std::string xml = "<configure><adapters><item key=\"trade\" value=\"agent\"/><item key=\"pluginDir\" value=\"" +
                          std::string(QV_AGENT_PLUGIN_DIR) + "\"/><agent><item key=\"dll\" value=\"QV_Adapter_Agent.dll\"/>";
        for (const auto& s : settings) xml += "<item key=\"" + s.first + "\" value=\"" + s.second + "\"/>";
        xml += "</agent></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        auto made = factory.createTradeAdapter("agent");
        if (made) recorder.connect(*made);
        return made;
    }
    std::map<std::string, std::string> clientSettings(int port)
    {
        return {{"name", "agent client"},      {"userProductInfo", "agent"},
                {"tradeAddrs", "tcp://127.0.0.1:" + std::to_string(port)},
                {"brokerID", "9999"},          {"investorID", "A0001"},
                {"passwordT", "secret"}};
    }
    std::map<std::string, std::string> serverSettings(const std::string& allowed = "")
    {
        std::map<std::string, std::string> s{{"name", "agent server"},   {"userProductInfo", "bridge"},
                                             {"tradeAddrs", "tcp://127.0.0.1:0"},
                                             {"brokerID", "9999"},       {"investorID", "A0001"},
                                             {"passwordT", "secret"}};
        if (!allowed.empty()) s["allowedPeers"] = allowed;
        return s;
    }

    static OrderInsert order(const std::string& code, int volume, double price, const std::string& ref)
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = Exchange::SSE;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = Direction::Buy;
        o.m_offsetFlag = OffsetFlag::Open;
        o.m_volume = volume;
        o.m_price = price;
        o.m_orderType = OrderType::Limit;
        o.m_tradingDay = 20240105;
        o.m_insertTime = 93000;
        setText(o.m_orderLocalRef, ref);
        return o;
    }

    // The status follows the login call's answer, which may come after the pushed login answer.
    static bool waitOnline(TradeAdapter& a, bool online = true, std::chrono::milliseconds timeout = 20s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (a.isOnline() != online) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    Recorder recorder;
    boost::shared_ptr<TradeAdapter> adapter;
};

} // namespace AgentTest
