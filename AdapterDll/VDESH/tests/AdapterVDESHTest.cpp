// The VDE adapter against the loopback VDE feed server: made by the factory from its
// configuration, records stamped and passed on, link loss, stop and start again.
#include "AdapterVDESH_Quote.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/VdeFeedServer.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <functional>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::VdeFeedServer;

namespace {

fast::Message trade(const std::string& code, std::uint64_t index)
{
    fast::Message m;
    m.setUInt("TradeIndex", index).setUInt("TradeChannel", 3).setText("SecurityID", code).setUInt("TradeTime", 9301525)
        .setUInt("TradePrice", 10500).setUInt("TradeQty", 1200000).setUInt("TradeMoney", 1260000000)
        .setUInt("TradeBuyNo", 100 + index).setUInt("TradeSellNo", 200 + index).setText("TradeBSFlag", "B");
    return m;
}

fast::Message index(const std::string& code)
{
    fast::Message m;
    m.setUInt("DataTimeStamp", 93000).setText("SecurityID", code).setUInt("PreCloseIndex", 300000000)
        .setUInt("OpenIndex", 300000000).setUInt("Turnover", 123450).setUInt("HighIndex", 310000000)
        .setUInt("LowIndex", 290000000).setUInt("LastIndex", 305000000).setInt("CloseIndex", 0)
        .setUInt("TotalVolumeTraded", 1000000000);
    return m;
}

// Polls a condition that no peer event announces (the adapter's status), up to a limit.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// What the adapter raised, by kind, with the source field and adapter date of each.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> raw, trades, indices;
    std::vector<int> adapterDates;
    std::vector<boost::signals2::scoped_connection> links;

    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigRawMD.connect([this](const RawMD* r) { add(raw, std::string(r->m_source, 8)); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) {
            add(trades, std::string(r->m_source, 8) + "|" + r->m_instrumentKey.m_instrumentID, r->m_adapterDate);
        }));
        links.emplace_back(a.sigL2Index.connect([this](const L2Index* r) {
            add(indices, std::string(r->m_source, 8) + "|" + r->m_instrumentKey.m_instrumentID, r->m_adapterDate);
        }));
    }
    void add(std::vector<std::string>& to, std::string what, int date = 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        to.push_back(std::move(what));
        if (date) adapterDates.push_back(date);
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

class AdapterVDESHTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    boost::shared_ptr<QuoteAdapter> create(const std::string& source, bool parse)
    {
        const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"vde\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_PLUGIN_DIR) +
                                "\"/><vde><item key=\"dll\" value=\"QV_Adapter_VDESH.dll\"/>"
                                "<item key=\"quoteAddrs\" value=\"" + server.address() +
                                "\"/><item key=\"source\" value=\"" + source +
                                "\"/><item key=\"parseSource\" value=\"" + (parse ? "true" : "false") +
                                "\"/><item key=\"subSource\" value=\"600000\"/></vde></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        return factory.createQuoteAdapter("vde");
    }

    VdeFeedServer server;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

} // namespace

TEST_F(AdapterVDESHTest, FromTheFactoryStampsRecordsAndStartsAgainAfterStop)
{
    auto adapter = create("VDESH", true);
    ASSERT_TRUE(adapter);
    Seen seen;
    seen.attach(*adapter);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= static_cast<std::size_t>(run); }));
        ASSERT_TRUE(eventually([&] { return adapter->isOnline(); }));
        EXPECT_EQ("600000", server.subscriptions().back());
        server.resetEncoders();
        server.sendPacket(6, {{3201, trade("600000", run)}});
        server.sendPacket(7, {{3113, index("000300")}});
        // Trades and indices are decoded on different workers, so one kind may arrive before
        // the other; a stop discards what is still queued. Wait for both before stopping.
        ASSERT_TRUE(seen.waitCount(seen.trades, static_cast<std::size_t>(run)));
        ASSERT_TRUE(seen.waitCount(seen.indices, static_cast<std::size_t>(run)));
        ASSERT_TRUE(seen.waitCount(seen.raw, static_cast<std::size_t>(2 * run)));
        adapter->stop();
        EXPECT_FALSE(adapter->isOnline());
    }
    // One of each per run: a second start did not connect the forwarders twice.
    EXPECT_EQ(2u, seen.count(seen.trades));
    EXPECT_EQ(2u, seen.count(seen.indices));
    EXPECT_EQ(4u, seen.count(seen.raw));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ(std::string("VDESH\0\0\0|600000", 15), seen.trades[0]);
    EXPECT_EQ(std::string("VDESH\0\0\0", 8), seen.raw[0]);
    for (int d : seen.adapterDates) EXPECT_GT(d, 20200101);
}

TEST_F(AdapterVDESHTest, RawOnlyWithoutDecodingAndALongSourceIsCut)
{
    auto adapter = create("ABCDEFGHIJKL", false);
    ASSERT_TRUE(adapter);
    Seen seen;
    seen.attach(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; }));
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    ASSERT_TRUE(seen.waitCount(seen.raw, 1));
    adapter->stop();
    EXPECT_EQ(0u, seen.count(seen.trades));
    std::lock_guard<std::mutex> lock(seen.mutex);
    EXPECT_EQ("ABCDEFGH", seen.raw[0]);
}

TEST_F(AdapterVDESHTest, LinkLossAndStopBeforeStart)
{
    AdapterParams params;
    params.m_adapterID = "vde";
    params.m_quoteAddrs = server.address();
    params.m_parseSource = true;
    params.m_subSource = "600000";
    params.m_source = "VDESH";
    AdapterVDESH_Quote adapter(params);
    // A stop before any start leaves a startable adapter.
    EXPECT_EQ(0, adapter.stop());
    EXPECT_EQ(0, adapter.status());
    adapter.setReconnectDelay(std::chrono::milliseconds(20));
    Seen seen;
    seen.attach(adapter);
    ASSERT_EQ(0, adapter.start());
    EXPECT_EQ(-1, adapter.start()); // already running
    ASSERT_TRUE(eventually([&] { return adapter.isOnline(); }));
    // The server has taken the connection over once it holds the subscription.
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; }));
    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 2; }));
    ASSERT_TRUE(eventually([&] { return adapter.isOnline(); }));
    server.resetEncoders();
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    EXPECT_TRUE(seen.waitCount(seen.trades, 1));
    adapter.stop();
    EXPECT_EQ(0, adapter.status());
}

TEST(AdapterVDESHBadAddress, StartFailsInOrder)
{
    AdapterParams params;
    params.m_quoteAddrs = "nonsense";
    AdapterVDESH_Quote adapter(params);
    EXPECT_EQ(-1, adapter.start());
    EXPECT_EQ(0, adapter.status());
    EXPECT_EQ(0, adapter.stop());
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterVDESHHostExample, ShowsRecordsInTheHostsConsole)
{
    VdeFeedServer server;
    ASSERT_TRUE(server.ok());
    char pattern[] = "/tmp/qv_vdesh_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    ASSERT_NE(std::string::npos, xml.find("tcp://127.0.0.1:19001"));
    for (auto at = xml.find("127.0.0.1:19001"); at != std::string::npos; at = xml.find("127.0.0.1:19001"))
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(server.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;
    std::system(("cp " QV_EXAMPLE_DIR "/template.xml " + folder).c_str());
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("vdesh started")) << host.output();
        ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; })) << host.output();
        server.sendPacket(6, {{3201, trade("600000", 1)}});
        EXPECT_TRUE(host.waitFor("l2trade SSE.600000")) << host.output();
        EXPECT_TRUE(host.send("quotes count"));
        EXPECT_TRUE(host.waitFor("per second")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::system(("rm -rf " + folder).c_str());
}
#endif
