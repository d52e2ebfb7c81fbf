// The OMD adapter against the loopback OMD feed server: settings, the trading-time window,
// decoding, recording, link loss, stop and start again, and the host example.
#include "AdapterOMD_Quote.h"

#include <QV/AdapterDll/Common/RawTickText.h>
#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/OmdFeedServer.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::OmdFeedServer;

namespace {

// 2024-01-02 at hh:mm:ss.mmm Hong Kong time, in ns since 1970.
uint64_t hkTime(int hh, int mm, int ss, int ms)
{
    const uint64_t day = 1704153600ull; // 2024-01-02 00:00 UTC
    return ((day + hh * 3600ull + mm * 60ull + ss - 8 * 3600ull) * 1000ull + ms) * 1000000ull;
}

bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<std::string> lines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> raw, trades;
    std::vector<boost::signals2::scoped_connection> links;
    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigRawMD.connect([this](const RawMD* r) { add(raw, std::string(r->m_source, 8)); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) {
            add(trades, std::string(r->m_source, 3) + "|" + r->m_instrumentKey.m_instrumentID + "|" +
                            std::to_string(r->m_tradeIndex));
        }));
    }
    void add(std::vector<std::string>& to, std::string what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        to.push_back(std::move(what));
        changed.notify_all();
    }
    std::size_t count(const std::vector<std::string>& of)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return of.size();
    }
    bool waitCount(const std::vector<std::string>& of, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return of.size() >= n; });
    }
};

// Each test in a folder of its own: the parser keeps its day files in the working one.
class AdapterOMDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_omd_XXXXXX";
        folder = ::mkdtemp(pattern);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    AdapterParams params(const std::string& addrs)
    {
        AdapterParams p;
        p.m_adapterID = "omd";
        p.m_quoteAddrs = addrs;
        p.m_subSource = "1,2";
        p.m_source = "OMD";
        p.m_reserved = folder;
        p.m_recordFile = folder + "/record";
        return p;
    }
    bool send(uint32_t ticker, const uint64_t when)
    {
        return server.sendBody(OmdFeedServer::block(1, ++seq, 1, OmdFeedServer::tradeTicker(700, ticker, 350000, 100), when));
    }

    std::string folder;
    std::filesystem::path previous;
    OmdFeedServer server;
    uint32_t seq = 0;
};

} // namespace

TEST(AdapterOMDWindow, EndsIncluded)
{
    const std::pair<int32_t, bool> cases[] = {{85959999, false}, {90000000, true},  {123000000, true},
                                              {123000001, false}, {125959999, false}, {130000000, true},
                                              {161000000, true},  {161000001, false}, {-1, false}};
    for (const auto& c : cases) EXPECT_EQ(c.second, AdapterOMD_Quote::inTradingWindow(c.first)) << c.first;
}

TEST_F(AdapterOMDTest, AddressesMustBeExactlyTwo)
{
    const std::pair<std::string, bool> cases[] = {{server.address(), false},
                                                  {server.address() + ";" + server.address() + ";" + server.address(), false},
                                                  {server.address() + " ; tcp://127.0.0.1:1;", true}};
    for (const auto& c : cases) {
        AdapterOMD_Quote adapter(params(c.first));
        EXPECT_EQ(c.second, adapter.hasFeedClient()) << c.first;
        if (!c.second) {
            EXPECT_EQ(-1, adapter.start());
            EXPECT_EQ(-1, adapter.subscribeMD(InstrumentKey{}));
            EXPECT_EQ(-1, adapter.stop());
        }
    }
}

TEST_F(AdapterOMDTest, DecodesRecordsInsideTheWindowAndRecordsThemAcrossARestart)
{
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
    const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"omd\"/><item key=\"pluginDir\" value=\"" +
                            std::string(QV_PLUGIN_DIR) +
                            "\"/><omd><item key=\"dll\" value=\"QV_Adapter_OMD.dll\"/><item key=\"quoteAddrs\" value=\"" +
                            server.address() + ";tcp://127.0.0.1:1\"/><item key=\"source\" value=\"OMD\"/>"
                            "<item key=\"subSource\" value=\"1\"/><item key=\"reserved\" value=\"" + folder +
                            "\"/><item key=\"recordFile\" value=\"" + folder + "/record\"/></omd></adapters></configure>";
    ASSERT_EQ(0, config.loadText(xml));
    factory.loadConfig(config);
    // Outlives the adapter: packages read before a stop are still handed on afterwards, on
    // the adapter's threads, until it is gone.
    Seen seen;
    auto adapter = factory.createQuoteAdapter("omd");
    ASSERT_TRUE(adapter);
    seen.attach(*adapter);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        EXPECT_TRUE(adapter->isOnline());
        ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= static_cast<std::size_t>(run); }));
        EXPECT_EQ("1", server.subscriptions().back());
        ASSERT_TRUE(send(10 * run + 1, hkTime(8, 59, 59, 999))); // before the window: raw only
        ASSERT_TRUE(send(10 * run + 2, hkTime(12, 30, 0, 0)));
        ASSERT_TRUE(seen.waitCount(seen.trades, static_cast<std::size_t>(run)));
        ASSERT_TRUE(seen.waitCount(seen.raw, 2u * run));
        adapter->stop();
        EXPECT_FALSE(adapter->isOnline());
    }
    EXPECT_EQ(2u, seen.count(seen.trades)); // no doubled signals after the second start
    {
        std::lock_guard<std::mutex> lock(seen.mutex);
        EXPECT_EQ("OMD|00700|12", seen.trades[0]);
        EXPECT_EQ("OMD|00700|22", seen.trades[1]);
        EXPECT_EQ(std::string("OMD\0\0\0\0\0", 8), seen.raw[0]);
    }
    // Both runs wrote into the one file of the day, with one head.
    std::string file;
    for (auto& day : std::filesystem::directory_iterator(folder + "/record"))
        for (auto& f : std::filesystem::directory_iterator(day.path()))
            if (f.path().filename().string().find("_StockTransaction_LTSLV2@") != std::string::npos) file = f.path();
    ASSERT_FALSE(file.empty());
    const auto l = lines(file);
    ASSERT_EQ(3u, l.size());
    EXPECT_EQ(QV::AdapterDll::RawTickText::tradeHead(), l[0]);
    EXPECT_NE(std::string::npos, l[1].find(" 12:30:00.000000,"));
    EXPECT_NE(std::string::npos, l[1].find(",OMD,HKEX,00700,"));
}

TEST_F(AdapterOMDTest, ResubscribesAfterALostLinkAndSendsTheConfiguredText)
{
    Seen seen; // outlives the adapter, as above
    AdapterOMD_Quote adapter(params(server.address() + ";tcp://127.0.0.1:1"));
    adapter.setReconnectDelay(std::chrono::milliseconds(20));
    seen.attach(adapter);
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; }));
    EXPECT_EQ(0, adapter.subscribeIndex(InstrumentKey{}));
    InstrumentKey key{};
    key.m_exchangeID = Exchange::HKEX;
    EXPECT_EQ(0, adapter.subscribeMD(key));
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 2; }));
    EXPECT_EQ("1,2", server.subscriptions()[1]); // the setting, not the key
    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return server.acceptedConnections() >= 2 && server.subscriptions().size() >= 3; }));
    ASSERT_TRUE(eventually([&] { return send(5, hkTime(10, 0, 0, 0)) && seen.count(seen.trades) >= 1; }));
    adapter.stop();
    EXPECT_EQ(0u, adapter.recorder().lost());
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterOMDHostExample, ShowsRecordsInTheHostsConsole)
{
    OmdFeedServer server;
    char pattern[] = "/tmp/qv_omd_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (auto at = xml.find("127.0.0.1:19101"); at != std::string::npos; at = xml.find("127.0.0.1:19101"))
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(server.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("omd started")) << host.output();
        ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; })) << host.output();
        server.sendBody(OmdFeedServer::block(1, 1, 1, OmdFeedServer::tradeTicker(700, 1, 350000, 100), hkTime(10, 0, 0, 0)));
        EXPECT_TRUE(host.waitFor("l2trade HKEX.00700")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::filesystem::remove_all(folder);
}
#endif
