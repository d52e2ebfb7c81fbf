// The level-1 quote hub adapter against the loopback hub: instrument query and answer,
// subscription, completed snapshots, stamps, link loss, restart, lengths and the host example.
#include "AdapterL1_Quote.h"
#include "QuoteL1Client.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/QuoteHub.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::QuoteHub;

namespace {

struct Ticks {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<L1Tick> l1;
    std::vector<L2Tick> l2;
    std::vector<std::string> other;
    std::vector<boost::signals2::scoped_connection> links;
    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigL1Tick.connect([this](const L1Tick* r) { add(l1, *r); }));
        links.emplace_back(a.sigL2Tick.connect([this](const L2Tick* r) { add(l2, *r); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) { add(other, std::string(r->m_source, 8)); }));
        links.emplace_back(a.sigRawMD.connect([this](const RawMD*) { add(other, std::string("raw")); }));
    }
    template <class T>
    void add(std::vector<T>& to, const T& what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        to.push_back(what);
        changed.notify_all();
    }
    template <class T>
    bool wait(const std::vector<T>& of, std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return of.size() >= n; });
    }
};

class AdapterL1QuoteTest : public ::testing::Test {
protected:
    AdapterParams params(const std::string& source = "L1HUB")
    {
        AdapterParams p;
        p.m_name = "L1";
        p.m_source = source;
        p.m_quoteAddrs = hub.address();
        p.m_subSource = "SSE,SZSE";
        return p;
    }
    // The hub's first instrument, its code and reference prices.
    const QuoteHub::InstrumentInfo& first() { return hub.instruments()[1]; }

    QuoteHub hub;
};

} // namespace

TEST(AdapterL1QuoteSettings, TickLevelAndParserSettings)
{
    const std::pair<const char*, int> cases[] = {{"tcp://127.0.0.1:9000/md?szTickLevel=2", 2},
                                                 {"tcp://127.0.0.1:9000/md?szTickLevel=3", 1},
                                                 {"tcp://127.0.0.1:9000", 1},
                                                 {"not an address", 1}};
    for (const auto& c : cases) EXPECT_EQ(c.second, AdapterL1_Quote::tickLevelOf(c.first)) << c.first;
    AdapterParams p;
    p.m_reserved = " a ; ;b;";
    AdapterL1_Quote adapter(p);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), adapter.parserSettings());
}

TEST_F(AdapterL1QuoteTest, QueriesSubscribesCompletesTicksAndDoesItAgainAfterALostLinkAndARestart)
{
    const std::string xml = "<configure><adapters><item key=\"realMD\" value=\"l1\"/><item key=\"pluginDir\" value=\"" +
                            std::string(QV_PLUGIN_DIR) + "\"/><l1><item key=\"dll\" value=\"QV_Adapter_QuoteL1.dll\"/>"
                            "<item key=\"source\" value=\"L1HUB\"/><item key=\"subSource\" value=\"SSE,SZSE\"/>"
                            "<item key=\"quoteAddrs\" value=\"" + hub.address() + "\"/></l1></adapters></configure>";
    QV::Base::Common::XmlConfig config;
    ASSERT_EQ(0, config.loadText(xml));
    AdapterFactory factory;
    factory.loadConfig(config);
    auto adapter = factory.createQuoteAdapter("l1");
    ASSERT_TRUE(adapter);
    Ticks seen;
    seen.attach(*adapter);
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(hub.waitFor([&] { return hub.l1Subscriptions().size() >= static_cast<std::size_t>(run); }));
        EXPECT_EQ("SSE,SZSE", hub.l1Subscriptions().back());
        EXPECT_EQ(2801, hub.firstMessages().back());
        hub.push(1001, 1); // the hub's record carries no reference prices
        hub.push(1004, 1);
        hub.push(1006, 1);
        ASSERT_TRUE(seen.wait(seen.other, static_cast<std::size_t>(run)));
        adapter->stop();
    }
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_EQ(2u, seen.l1.size());
    ASSERT_EQ(2u, seen.l2.size());
    const auto& ins = first();
    const L1Tick& t = seen.l1[0];
    EXPECT_STREQ(ins.m_instrumentKey.m_instrumentID, t.m_instrumentKey.m_instrumentID);
    // Packed fields are copied out before they are compared.
    const double got[4] = {t.m_preClosePrice, t.m_preSettlementPrice, t.m_upperLimitPrice, t.m_lowerLimitPrice};
    EXPECT_DOUBLE_EQ(ins.m_preClose, got[0]);
    EXPECT_DOUBLE_EQ(ins.m_preSettlement, got[1]);
    EXPECT_DOUBLE_EQ(ins.m_upStopPrice, got[2]);
    EXPECT_DOUBLE_EQ(ins.m_downStopPrice, got[3]);
    EXPECT_EQ(std::string("L1HUB\0\0\0", 8), std::string(t.m_source, 8));
    const double l2PreClose = seen.l2[0].m_preClosePrice;
    EXPECT_DOUBLE_EQ(ins.m_preClose, l2PreClose);
    EXPECT_EQ(std::string("L1HUB\0\0\0", 8), seen.other[0]);
}

TEST_F(AdapterL1QuoteTest, DirectSubscriptionAndResubscriptionAfterALostLink)
{
    AdapterParams p = params();
    p.m_usingUdp = true;
    AdapterL1_Quote adapter(p);
    adapter.setReconnectDelay(std::chrono::milliseconds(20));
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(hub.waitFor([&] { return hub.l1Subscriptions().size() >= 1; }));
    EXPECT_EQ(2802, hub.firstMessages().at(0));
    EXPECT_EQ(0, hub.instrumentQueries());
    hub.dropClients();
    ASSERT_TRUE(hub.waitFor([&] { return hub.l1Subscriptions().size() >= 2; }));
    adapter.stop();
}

TEST_F(AdapterL1QuoteTest, AnswersRemaindersExemptExchangesAndLongSources)
{
    AdapterL1_Quote adapter(params("ABCDEFGHIJ"));
    Ticks seen;
    seen.attach(adapter);
    auto engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
    auto client =
        boost::make_shared<QuoteL1Client>(&adapter, engine->netIO(), engine->appIO(), "tcp://127.0.0.1:1", false);
    auto send = [&](const std::string& body) { client->onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr); };

    std::string answer = QuoteHub::instrumentAnswer({hub.instruments()[0], hub.instruments()[1]}) + "12345";
    int32_t length = static_cast<int32_t>(answer.size());
    std::memcpy(&answer[4], &length, 4);
    send(answer);
    EXPECT_EQ(2u, client->instrumentCount()); // whole records only
    send(answer.substr(0, 7));                 // no record at all
    EXPECT_EQ(2u, client->instrumentCount());

    QuoteHub::InstrumentInfo index = hub.instruments()[0];
    index.m_instrumentKey.m_exchangeID = Exchange::INDEX;
    std::string tick = QuoteHub::record(1001, index, 1);
    send(tick);
    send(tick.substr(0, tick.size() - 1)); // cut: dropped
    send(QuoteHub::rawBlock(2001, "vde"));  // not this hub's kind: ignored
    std::string raw = QuoteHub::rawBlock(2006, "abc");
    raw[4] = 1; // declares less than arrived: dropped
    send(raw);
    std::lock_guard<std::mutex> lock(seen.mutex);
    ASSERT_EQ(1u, seen.l1.size());
    const double preClose = seen.l1[0].m_preClosePrice;
    EXPECT_EQ(0.0, preClose); // exchange 13 has no reference prices
    EXPECT_EQ("ABCDEFGH", std::string(seen.l1[0].m_source, 8));
    EXPECT_TRUE(seen.other.empty());
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterL1QuoteHostExample, ShowsRecordsInTheHostsConsole)
{
    QuoteHub hub;
    char pattern[] = "/tmp/qv_quotel1_host_XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::ifstream example(QV_EXAMPLE_DIR "/qvhost.xml");
    std::stringstream text;
    text << example.rdbuf();
    std::string xml = text.str();
    for (auto at = xml.find("127.0.0.1:19201"); at != std::string::npos; at = xml.find("127.0.0.1:19201"))
        xml.replace(at, 15, "127.0.0.1:" + std::to_string(hub.port()));
    std::ofstream(folder + "/qvhost.xml") << xml;
    {
        QV::Testing::HostProcess host;
        ASSERT_TRUE(host.start(QV_HOST_PROGRAM, folder, QV_PLUGIN_DIR));
        ASSERT_TRUE(host.waitFor("l1hub started")) << host.output();
        ASSERT_TRUE(hub.waitFor([&] { return hub.l1Subscriptions().size() >= 1; })) << host.output();
        hub.push(1001, 1);
        EXPECT_TRUE(host.waitFor("[l1hub] tick SSE.")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    std::filesystem::remove_all(folder);
}
#endif
