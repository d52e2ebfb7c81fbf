// The client against the loopback VDE feed server: subscription, raw blocks, decoding,
// link loss and reconnection, sequence faults, bad blocks, start and stop. The tests run
// in the build folder, where "template.xml" is the level-2 test template.
#include <QV/feeds/VdeClient/VdeClient.h>

#include <QV/Testing/VdeFeedServer.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using QV::Base::Adapter::L1Tick;
using QV::Base::Adapter::L2Index;
using QV::Base::Adapter::L2Tick;
using QV::Base::Adapter::L2Trade;
using QV::Base::Adapter::RawMD;
using QV::Feeds::VdeClient;
using QV::Testing::VdeFeedServer;
using fast::Message;

namespace {

Message trade(const std::string& code, std::uint64_t index)
{
    Message m;
    m.setUInt("TradeIndex", index).setUInt("TradeChannel", 3).setText("SecurityID", code).setUInt("TradeTime", 9301525)
        .setUInt("TradePrice", 10500).setUInt("TradeQty", 1200000).setUInt("TradeMoney", 1260000000)
        .setUInt("TradeBuyNo", 100 + index).setUInt("TradeSellNo", 200 + index).setText("TradeBSFlag", "B");
    return m;
}

Message index(const std::string& code)
{
    Message m;
    m.setUInt("DataTimeStamp", 93000).setText("SecurityID", code).setUInt("PreCloseIndex", 300000000)
        .setUInt("OpenIndex", 300000000).setUInt("Turnover", 123450).setUInt("HighIndex", 310000000)
        .setUInt("LowIndex", 290000000).setUInt("LastIndex", 305000000).setInt("CloseIndex", 0)
        .setUInt("TotalVolumeTraded", 1000000000);
    return m;
}

Message snapshot(const std::string& code)
{
    Message level;
    level.setUInt("PriceLevelOperator", 1).setUInt("Price", 10300).setUInt("OrderQty", 5000000).setUInt("NumOrders", 2);
    Message m;
    m.setUInt("DataTimeStamp", 93015).setUInt("ImageStatus", 1).setText("SecurityID", code)
        .setUInt("PreClosePx", 10000).setUInt("LastPx", 10250).setSequence("BidLevels", {level});
    return m;
}

std::int32_t seqOf(const std::string& block)
{
    std::int32_t seq = 0;
    std::memcpy(&seq, block.data() + 16 + 8, 4);
    return seq;
}

// Copies of everything the client raises.
struct Collector {
    std::mutex mutex;
    std::vector<std::string> raw;
    std::vector<L2Trade> trades;
    std::vector<L2Index> indexes;
    std::vector<L2Tick> ticks;
    std::vector<bool> states;

    void attach(VdeClient& c)
    {
        c.sigRawMD.connect([this](RawMD* b) {
            std::lock_guard<std::mutex> lock(mutex);
            raw.emplace_back(reinterpret_cast<const char*>(b), static_cast<std::size_t>(b->m_length));
        });
        c.sigL2Trade.connect([this](L2Trade* r) {
            std::lock_guard<std::mutex> lock(mutex);
            trades.push_back(*r);
        });
        c.sigL2Index.connect([this](L2Index* r) {
            std::lock_guard<std::mutex> lock(mutex);
            indexes.push_back(*r);
        });
        c.sigL2Tick.connect([this](L2Tick* r) {
            std::lock_guard<std::mutex> lock(mutex);
            ticks.push_back(*r);
        });
        c.sigConnectionState.connect([this](bool up) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(up);
        });
    }
    template <class T>
    std::size_t count(const std::vector<T>& v)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return v.size();
    }
    std::vector<std::string> rawCopy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return raw;
    }
    std::vector<bool> statesCopy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
};

class VdeClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    // Starts a client and waits until the server holds its subscription (or, without one,
    // its connection).
    void startClient(bool parse, const std::string& sub = "600000,000300")
    {
        client.reset(new VdeClient);
        c.attach(*client);
        client->setReconnectDelay(std::chrono::milliseconds(20));
        client->init(server.address(), parse, sub);
        ASSERT_EQ(client->start(), 0);
        // The server's side counts once it can send.
        ASSERT_TRUE(server.waitFor([&] { return c.count(c.states) >= 1 && server.acceptedConnections() == 1; }));
        if (!sub.empty()) {
            ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() >= 1; }));
        }
    }
    bool waitRaw(std::size_t n)
    {
        return server.waitFor([&] { return c.count(c.raw) >= n; });
    }

    VdeFeedServer server;
    Collector c;
    std::unique_ptr<VdeClient> client;
};

TEST_F(VdeClientTest, SubscribesAndRaisesEveryBlockUnchangedWithoutDecoding)
{
    startClient(false, "abc");
    const auto bodies = server.received();
    ASSERT_EQ(bodies.size(), 1u);
    // 1101, 12, the text and its NUL.
    EXPECT_EQ(bodies[0], std::string("\x4d\x04\x00\x00\x0c\x00\x00\x00" "abc\0", 12));

    std::vector<std::string> sent;
    sent.push_back(server.sendPacket(6, {{3201, trade("600000", 1)}, {3201, trade("600000", 2)}}));
    sent.push_back(server.sendPacket(7, {{3113, index("000300")}}));
    L1Tick tick;
    std::memset(&tick, 0, sizeof tick);
    tick.m_type = QV::Base::Adapter::MsgType::L1Tick;
    tick.m_length = sizeof tick;
    sent.emplace_back(reinterpret_cast<const char*>(&tick), sizeof tick);
    server.sendBlock(sent.back());
    ASSERT_TRUE(waitRaw(3));
    EXPECT_EQ(c.rawCopy(), sent);

    client->stop();
    EXPECT_EQ(c.count(c.trades) + c.count(c.indexes) + c.count(c.ticks), 0u);
}

TEST_F(VdeClientTest, DecodesTradesIndexesAndSnapshots)
{
    startClient(true);
    server.sendPacket(6, {{3201, trade("600000", 1)}, {3202, snapshot("600000")}});
    server.sendPacket(6, {{3113, index("000300")}, {3201, trade("600001", 2)}});
    // A finished L1Tick is raised as a block but not decoded into anything.
    L1Tick tick;
    std::memset(&tick, 0, sizeof tick);
    tick.m_type = QV::Base::Adapter::MsgType::L1Tick;
    tick.m_length = sizeof tick;
    server.sendBlock(std::string(reinterpret_cast<const char*>(&tick), sizeof tick));
    ASSERT_TRUE(waitRaw(3));
    ASSERT_TRUE(server.waitFor([&] { return c.count(c.trades) == 2 && c.count(c.indexes) == 1 && c.count(c.ticks) == 1; }));
    // Stopping drains the parser: nothing else is on its way.
    client->stop();
    ASSERT_EQ(c.count(c.trades), 2u);
    EXPECT_STREQ(c.trades[0].m_instrumentKey.m_instrumentID, "600000");
    EXPECT_STREQ(c.trades[1].m_instrumentKey.m_instrumentID, "600001");
    EXPECT_DOUBLE_EQ(static_cast<double>(c.trades[0].m_tradePrice), 10.5);
    EXPECT_EQ(static_cast<int>(c.trades[0].m_updateTime), 93015250);
    EXPECT_EQ(std::string(c.trades[0].m_source, 8), "VDESH001");
    EXPECT_STREQ(c.indexes.at(0).m_instrumentKey.m_instrumentID, "000300");
    EXPECT_DOUBLE_EQ(static_cast<double>(c.ticks.at(0).m_lastPrice), 10.25);
    EXPECT_DOUBLE_EQ(static_cast<double>(c.ticks.at(0).m_bidLevels[0].m_price), 10.3);
    EXPECT_EQ(c.count(c.ticks), 1u);
}

TEST_F(VdeClientTest, ReconnectsAfterLinkLossAndSubscribesAgain)
{
    startClient(true, "600000");
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    ASSERT_TRUE(server.waitFor([&] { return c.count(c.trades) == 1; }));

    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() == 2 && server.openConnections() == 1; }));
    EXPECT_EQ(server.subscriptions(), (std::vector<std::string>{"600000", "600000"}));
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_EQ(c.statesCopy(), (std::vector<bool>{true, false, true}));

    // The same parser goes on decoding the stream on the new link.
    server.sendPacket(6, {{3201, trade("600000", 2)}});
    ASSERT_TRUE(server.waitFor([&] { return c.count(c.trades) == 2; }));
    client->stop();
    EXPECT_EQ(static_cast<int>(c.trades[1].m_tradeIndex), 2);
    EXPECT_EQ(c.statesCopy(), (std::vector<bool>{true, false, true, false}));
}

TEST_F(VdeClientTest, RaisesAcrossGapsAndDropsRepeatedPackets)
{
    startClient(false);
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    server.sendPacket(6, {{3201, trade("600000", 2)}});
    server.skipSequence(6, 2);
    server.sendPacket(6, {{3201, trade("600000", 3)}}); // number 5: a gap, still raised
    server.repeatLast(6);                                // 5 again: dropped
    server.sendPacket(7, {{3201, trade("600000", 4)}});  // another category counts on its own
    server.sendPacket(6, {{3201, trade("600000", 5)}});
    ASSERT_TRUE(waitRaw(5));
    client->stop();
    std::vector<std::int32_t> seqs;
    for (const auto& b : c.rawCopy()) seqs.push_back(seqOf(b));
    EXPECT_EQ(seqs, (std::vector<std::int32_t>{1, 2, 5, 1, 6}));
}

// The reproduction of a wild number: the genuine stream after it is taken again once it
// plainly counts on, not only after the next reconnection.
TEST_F(VdeClientTest, WildNumberDoesNotSilenceACategory)
{
    startClient(false);
    for (std::uint64_t i = 1; i <= 5; ++i) server.sendPacket(6, {{3201, trade("600000", i)}});
    server.sendBlock(VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(6, 2000000000, std::string())));
    for (std::uint64_t i = 6; i <= 105; ++i) server.sendPacket(6, {{3201, trade("600000", i)}});
    ASSERT_TRUE(waitRaw(5 + 1 + 97));
    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() == 2 && server.openConnections() == 1; }));
    for (std::uint64_t i = 106; i <= 205; ++i) server.sendPacket(6, {{3201, trade("600000", i)}});
    ASSERT_TRUE(waitRaw(5 + 1 + 97 + 100));
    client->stop();
    std::vector<std::int32_t> seqs;
    for (const auto& b : c.rawCopy()) seqs.push_back(seqOf(b));
    std::vector<std::int32_t> expected = {1, 2, 3, 4, 5, 2000000000};
    for (std::int32_t n = 9; n <= 205; ++n) expected.push_back(n);
    EXPECT_EQ(seqs, expected);
}

TEST_F(VdeClientTest, DropsBadBlocksAndKeepsTheLink)
{
    startClient(true);
    const std::string good = VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(7, 1, std::string()));
    server.sendCut(good, good.size() - 3);              // claims more than it brings
    server.sendCut(good, 10);                           // not even a header
    server.sendOverlong(7, 40000);                      // above the parser's largest packet
    server.sendBlock(VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(7, 1, "abc", 30))); // packet past its block
    server.sendBlock(VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(7, 1, "\x01\x02\x03"))); // FAST garbage
    const std::string next = VdeFeedServer::rawBlock(2001, VdeFeedServer::packet(7, 2, std::string()));
    server.sendBlock(next + "trailing");                // the block is what its length says
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    ASSERT_TRUE(waitRaw(3));
    ASSERT_TRUE(server.waitFor([&] { return c.count(c.trades) == 1; }));
    client->stop();
    const auto raw = c.rawCopy();
    ASSERT_EQ(raw.size(), 3u);
    EXPECT_EQ(raw[1], next);
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST_F(VdeClientTest, EmptySubscriptionSendsNothing)
{
    startClient(false, "");
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    ASSERT_TRUE(waitRaw(1));
    client->stop();
    // Whatever the client wrote arrives before its close.
    ASSERT_TRUE(server.waitFor([&] { return server.openConnections() == 0; }));
    EXPECT_TRUE(server.received().empty());
}

TEST_F(VdeClientTest, StopThenStartBuildsANewConnectionAndParser)
{
    startClient(true, "600000");
    client->stop();
    client->stop(); // nothing more
    EXPECT_FALSE(client->isStarted());
    EXPECT_EQ(c.statesCopy(), (std::vector<bool>{true, false}));
    client->init("tcp://127.0.0.1:1", false, "ignored?"); // taken: not started
    client->init(server.address(), true, "600001");

    // The new parser starts with empty dictionaries, so the stream starts over too.
    server.resetEncoders();
    ASSERT_EQ(client->start(), 0);
    EXPECT_EQ(client->start(), 0); // already running
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() == 2; }));
    EXPECT_EQ(server.subscriptions()[1], "600001");
    EXPECT_EQ(server.acceptedConnections(), 2);
    client->init("tcp://127.0.0.1:1", false, "600002"); // ignored while started
    server.sendPacket(6, {{3201, trade("600000", 7)}});
    ASSERT_TRUE(server.waitFor([&] { return c.count(c.trades) == 1; }));
    client.reset();
    EXPECT_EQ(static_cast<int>(c.trades[0].m_tradeIndex), 7);
}

TEST_F(VdeClientTest, FailedStartReportsFailure)
{
    for (const char* address : {"", "nonsense", "tcp://127.0.0.1:99999"}) {
        VdeClient client;
        Collector collector;
        collector.attach(client);
        client.init(address, true, "600000");
        EXPECT_EQ(client.start(), -1) << address;
        EXPECT_FALSE(client.isStarted());
        client.stop();
        client.join(); // returns at once when not started
        EXPECT_TRUE(collector.statesCopy().empty());
    }
}

TEST_F(VdeClientTest, StopReportsTheLinkDownEvenWhenItWasDown)
{
    const std::string address = [] {
        VdeFeedServer gone;
        return gone.address();
    }();
    VdeClient client;
    Collector collector;
    collector.attach(client);
    client.setReconnectDelay(std::chrono::hours(1));
    client.init(address, false, "600000");
    ASSERT_EQ(client.start(), 0);
    ASSERT_TRUE(server.waitFor([&] { return collector.count(collector.states) == 1; })); // the failed attempt
    client.stop();
    EXPECT_EQ(collector.statesCopy(), (std::vector<bool>{false, false}));
}

TEST_F(VdeClientTest, StopFromABlockSlotDoesNotWaitForItself)
{
    client.reset(new VdeClient);
    c.attach(*client);
    VdeClient* self = client.get();
    client->sigRawMD.connect([self](RawMD*) { self->stop(); });
    client->init(server.address(), true, "600000");
    ASSERT_EQ(client->start(), 0);
    ASSERT_TRUE(server.waitFor([&] { return server.subscriptions().size() == 1; }));
    server.sendPacket(6, {{3201, trade("600000", 1)}});
    ASSERT_TRUE(server.waitFor([&] { return c.statesCopy() == std::vector<bool>{true, false}; }));
    EXPECT_FALSE(client->isStarted());
    EXPECT_EQ(c.count(c.raw), 1u);
    EXPECT_EQ(c.count(c.trades), 0u); // the parser was gone before the block reached it
}

TEST_F(VdeClientTest, DestroyingWhileDecodingLeavesNothingBehind)
{
    startClient(true);
    for (std::uint64_t i = 1; i <= 200; ++i) server.sendPacket(6, {{3201, trade("600000", i)}});
    ASSERT_TRUE(waitRaw(1));
    // Packets still arrive and decode while the client goes: its parser is drained and its
    // workers joined before the signals they raise are destroyed.
    client.reset();
    const std::size_t trades = c.count(c.trades);
    EXPECT_LE(trades, 200u);
    EXPECT_EQ(c.count(c.trades), trades);
}

} // namespace
