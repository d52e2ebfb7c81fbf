// The quote hub adapter against the loopback hub: subscription, every record kind, batches,
// raw blocks, CSV recording, link loss, restart, bad lengths and the host example.
#include "AdapterMD_Quote.h"
#include "MDClient.h"

#include <QV/AdapterDll/Common/CsvRecordText.h>
#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>
#include <QV/Testing/HostProcess.h>
#include <QV/Testing/OmdFeedServer.h>
#include <QV/Testing/QuoteHub.h>

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace QV::Base::Adapter;
using QV::Testing::QuoteHub;

namespace {

std::vector<std::string> lines(const std::string& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Every record raised, as "kind:number" in arrival order.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    std::map<std::string, int> perKind;
    std::vector<boost::signals2::scoped_connection> links;

    void attach(QuoteAdapter& a)
    {
        links.emplace_back(a.sigInstrumentStatus.connect([this](const InstrumentStatus* r) { add("status", r->m_updateTime); }));
        links.emplace_back(a.sigL1Tick.connect([this](const L1Tick* r) { add("l1", r->m_volume); }));
        links.emplace_back(a.sigForQuote.connect([this](const ForQuote*) { add("forquote", 0); }));
        links.emplace_back(a.sigL2Index.connect([this](const L2Index* r) { add("index", r->m_volume); }));
        links.emplace_back(a.sigL2Tick.connect([this](const L2Tick* r) { add("l2", r->m_tradeVolume); }));
        links.emplace_back(a.sigL2Order.connect([this](const L2Order* r) { add("order", r->m_orderIndex); }));
        links.emplace_back(a.sigL2Trade.connect([this](const L2Trade* r) { add("trade", r->m_tradeIndex); }));
        links.emplace_back(a.sigBatchMsg.connect([this](const BatchMsg* r) { add("batch", r->m_count); }));
        links.emplace_back(a.sigRawMD.connect([this](const RawMD* r) { add("raw", r->m_length); }));
        links.emplace_back(a.sigDisconnected.connect([this](const std::string&, const std::string&, int code) {
            add("disconnected", code);
        }));
    }
    void add(const std::string& kind, int64_t n)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(kind + ":" + std::to_string(n));
        ++perKind[kind];
        changed.notify_all();
    }
    int count(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return perKind[kind];
    }
    bool wait(const std::string& kind, int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return perKind[kind] >= n; });
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

class AdapterMDQuoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qv_quote_XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    boost::shared_ptr<QuoteAdapter> create(const std::string& extra)
    {
        const std::string xml =
            "<configure><adapters><item key=\"realMD\" value=\"hub\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_PLUGIN_DIR) + "\"/><hub><item key=\"dll\" value=\"QV_Adapter_Quote.dll\"/>"
            "<item key=\"name\" value=\"HUB01\"/><item key=\"quoteAddrs\" value=\"" + hub.address() + "\"/>" + extra +
            "</hub></adapters></configure>";
        EXPECT_EQ(0, config.loadText(xml));
        factory.loadConfig(config);
        return factory.createQuoteAdapter("hub");
    }
    AdapterParams params()
    {
        AdapterParams p;
        p.m_name = "HUB01";
        p.m_quoteAddrs = hub.address();
        p.m_subSource = "S";
        return p;
    }

    std::string folder;
    QuoteHub hub;
    QV::Base::Common::XmlConfig config;
    AdapterFactory factory;
};

std::string findFile(const std::string& root, const std::string& part)
{
    for (auto& f : std::filesystem::recursive_directory_iterator(root))
        if (f.path().filename().string().find(part) != std::string::npos) return f.path();
    return std::string();
}

} // namespace

TEST(AdapterMDQuoteText, SubscriptionMessage)
{
    AdapterParams p;
    p.m_subSource = "SH";
    p.m_subDataType = "L2";
    EXPECT_EQ("SH||L2|", AdapterMD_Quote::subscriptionText(p));
    boost::asio::io_context io;
    auto client = boost::make_shared<MDClient>(io, "tcp://127.0.0.1:1");
    client->setSubString(AdapterMD_Quote::subscriptionText(p));
    const auto& m = client->subMessage();
    ASSERT_EQ(16u, m.size());
    int32_t head[2];
    std::memcpy(head, m.data(), 8);
    EXPECT_EQ(1101, head[0]);
    EXPECT_EQ(16, head[1]);
    EXPECT_EQ(std::string("SH||L2|\0", 8), std::string(m.data() + 8, 8));
}

TEST_F(AdapterMDQuoteTest, EveryKindRaisedAndRecordedAndARestartDoublesNothing)
{
    auto adapter = create("<item key=\"type\" value=\"hub\"/><item key=\"subSource\" value=\"A\"/>"
                          "<item key=\"subExchange\" value=\"B\"/><item key=\"subDataType\" value=\"C\"/>"
                          "<item key=\"subFlowType\" value=\"D\"/><item key=\"recordFile\" value=\"" + folder +
                          "/YYYY/MMDD\"/>");
    ASSERT_TRUE(adapter);
    Seen seen;
    seen.attach(*adapter);
    EXPECT_EQ(-1, adapter->subscribeMD(InstrumentKey{}));
    EXPECT_EQ(-9999, adapter->subscribeQuote(InstrumentKey{}));
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(0, adapter->start());
        EXPECT_EQ(0, adapter->start()); // already started: nothing changes
        EXPECT_TRUE(adapter->isOnline());
        ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= static_cast<std::size_t>(run); }));
        EXPECT_EQ("A|B|C|D", hub.subscriptions().back());
        for (int kind = 1000; kind <= 1006; ++kind) hub.push(kind, 1);
        hub.pushBatches(1001, 3, 3); // parseBatch off: the batch as a whole only
        hub.sendBody(QuoteHub::rawBlock(2008, "omd bytes"));
        ASSERT_TRUE(seen.wait("raw", run));
        adapter->stop();
        EXPECT_FALSE(adapter->isOnline());
    }
    for (const char* kind : {"status", "l1", "forquote", "index", "l2", "order", "trade", "batch", "raw"})
        EXPECT_EQ(2, seen.count(kind)) << kind;
    const auto events = seen.all();
    EXPECT_EQ("l1:1", events[1]);
    EXPECT_EQ("batch:3", events[7]);
    EXPECT_EQ("l1:5", events[10]); // second run: the hub numbered on past the batch
    // The L1Tick file holds both level-1 records and both index records, under one head.
    const auto l1 = lines(findFile(folder, "_L1Tick_hub@"));
    ASSERT_EQ(6u, l1.size()) << findFile(folder, "_L1Tick_hub@"); // head, 2 lines, empty separator, 2 lines
    EXPECT_EQ(CsvRecordText::head(1001), l1[0]);
    EXPECT_EQ("", l1[3]);
    EXPECT_EQ(4u, lines(findFile(folder, "_L2Trade_hub@")).size());
    EXPECT_EQ(4u, lines(findFile(folder, "_L2Tick_hub@")).size());
    EXPECT_EQ(4u, lines(findFile(folder, "_L2Order_hub@")).size());
}

TEST_F(AdapterMDQuoteTest, BatchItemsFirstThenTheBatchAndAResubscriptionAfterALostLink)
{
    AdapterParams p = params();
    p.m_parseBatch = true;
    AdapterMD_Quote adapter(p);
    adapter.setReconnectDelay(std::chrono::milliseconds(20));
    Seen seen;
    seen.attach(adapter);
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= 1; }));
    hub.pushBatches(1006, 4, 4);
    ASSERT_TRUE(seen.wait("batch", 1));
    EXPECT_EQ((std::vector<std::string>{"trade:1", "trade:2", "trade:3", "trade:4", "batch:4"}), seen.all());
    hub.dropClients();
    ASSERT_TRUE(seen.wait("disconnected", 1));
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= 2; }));
    EXPECT_TRUE(adapter.isOnline()); // through the reconnect
    hub.push(1006, 1);
    ASSERT_TRUE(seen.wait("trade", 5));
    adapter.stop();
}

TEST_F(AdapterMDQuoteTest, ManyRecordsArriveInOrderNoneLost)
{
    AdapterMD_Quote adapter(params());
    std::mutex mutex;
    std::condition_variable changed;
    int64_t last = 0, count = 0;
    bool ordered = true;
    adapter.sigL2Trade.connect([&](const L2Trade* r) {
        std::lock_guard<std::mutex> lock(mutex);
        ordered = ordered && r->m_tradeIndex == last + 1;
        last = r->m_tradeIndex;
        ++count;
        changed.notify_all();
    });
    ASSERT_EQ(0, adapter.start());
    ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= 1; }));
    hub.push(1006, 20000);
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return count >= 20000; }));
    EXPECT_TRUE(ordered);
    lock.unlock();
    adapter.stop();
}

TEST_F(AdapterMDQuoteTest, LengthsFromTheHubAreChecked)
{
    AdapterParams p = params();
    p.m_parseBatch = true;
    AdapterMD_Quote adapter(p);
    Seen seen;
    seen.attach(adapter);
    boost::asio::io_context io;
    auto client = boost::make_shared<MDClient>(io, "tcp://127.0.0.1:1");
    client->setAdapter(&adapter);
    const auto& ins = hub.instruments()[0];
    auto send = [&](const std::string& body) { client->onPackage(body.data(), static_cast<unsigned>(body.size()), nullptr); };

    const std::string tick = QuoteHub::record(1004, ins, 1);
    send(tick.substr(0, tick.size() - 1)); // cut: dropped
    std::string shortItem = QuoteHub::batch(1006, {QuoteHub::record(1006, ins, 2), QuoteHub::record(1006, ins, 3)});
    int32_t bad = 60; // below a record header: the walk stops there
    std::memcpy(&shortItem[16 + 114 + 4], &bad, 4);
    send(shortItem);
    std::string pastEnd = QuoteHub::batch(1006, {QuoteHub::record(1006, ins, 4)});
    bad = 200; // runs past the batch
    std::memcpy(&pastEnd[16 + 4], &bad, 4);
    send(pastEnd);
    std::string overlong = QuoteHub::batch(1006, {QuoteHub::record(1006, ins, 5)});
    bad = static_cast<int32_t>(overlong.size()) + 100; // the batch claims more than arrived
    std::memcpy(&overlong[4], &bad, 4);
    send(overlong);
    std::string raw = QuoteHub::rawBlock(2008, "abc");
    raw[4] = static_cast<char>(raw.size() + 1);
    send(raw);
    send(std::string("\xe9\x03\x00\x00", 4)); // shorter than a header
    EXPECT_EQ((std::vector<std::string>{"trade:2", "batch:2", "batch:1"}), seen.all());
}

#ifdef QV_HOST_PROGRAM
TEST(AdapterMDQuoteHostExample, ShowsRecordsInTheHostsConsole)
{
    QuoteHub hub;
    char pattern[] = "/tmp/qv_quote_host_XXXXXX";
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
        ASSERT_TRUE(host.waitFor("hub started")) << host.output();
        ASSERT_TRUE(hub.waitFor([&] { return hub.subscriptions().size() >= 1; })) << host.output();
        hub.push(1001, 1);
        hub.push(1006, 1);
        EXPECT_TRUE(host.waitFor("[hub] tick SSE.")) << host.output();
        EXPECT_TRUE(host.waitFor("[hub] l2trade SSE.")) << host.output();
        EXPECT_TRUE(host.send("quit"));
        host.waitFor("never printed", std::chrono::seconds(2));
    }
    EXPECT_FALSE(findFile(folder + "/record", "_L1Tick_hub@").empty());
    std::filesystem::remove_all(folder);
}
#endif
