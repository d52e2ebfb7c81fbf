// The OMD feed client against the loopback feed server: subscription, sequencing per
// channel and line, records, malformed packages, link loss and the market-data parser.
#include "LogCapture.h"

#include <QV/feeds/OmdClient/OmdClient.h>

#include <QV/Base/MDParser/MDParser.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Testing/OmdFeedServer.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

using QV::Feeds::OmdClient;
using QV::Testing::OmdFeedServer;
namespace Adapter = QV::Base::Adapter;

namespace {

constexpr auto kWait = std::chrono::seconds(30);

struct Delivered {
    std::uint16_t channel = 0;
    std::uint32_t seqNum = 0;
    std::uint8_t lineFlag = 0;
    std::uint32_t tickerId = 0;
    std::int32_t length = 0;
};

// One engine with two network and two application threads, as the OMD adapter runs it, a
// feed server and a client whose blocks and records are collected.
class OmdClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = boost::make_shared<QV::Base::Rpc::RpcEngine>();
        m_engine->init(2, 2);
    }
    void TearDown() override
    {
        if (m_client) m_client->stop();
        m_client.reset();
        m_engine->uninit();
    }

    void makeClient(const std::string& channels = "10;11", std::string feed = "", std::string rts = "")
    {
        if (feed.empty()) feed = m_server.address();
        if (rts.empty()) rts = "tcp://127.0.0.1:1";
        m_client.reset(new OmdClient(m_engine, feed, rts, channels));
        m_client->setReconnectDelay(std::chrono::milliseconds(20));
        m_client->sigRawMD.connect([this](Adapter::RawMD* block) {
            Delivered d;
            OmdFeedServer::readBlock(block, static_cast<std::size_t>(block->m_length), d.channel, d.seqNum, d.lineFlag);
            d.length = block->m_length;
            if (block->m_length >= 16 + 17 + 12) std::memcpy(&d.tickerId, block->m_data + 17 + 8, 4);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_blocks.push_back(d);
        });
        m_client->sigL2Trade.connect([this](Adapter::L2Trade* trade) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_trades.push_back(*trade);
        });
        m_client->sigL2Tick.connect([this](Adapter::L2Tick*) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_otherRecords;
        });
        m_client->sigL2Order.connect([this](Adapter::L2Order*) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_otherRecords;
        });
        m_client->sigL2Index.connect([this](Adapter::L2Index*) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_otherRecords;
        });
    }

    // Starts and waits until the server has the channel list.
    void connect(const std::string& channels = "10;11")
    {
        makeClient(channels);
        ASSERT_EQ(m_client->start(), 0);
        ASSERT_TRUE(m_server.waitFor([&] { return !m_server.subscriptions().empty(); }, kWait));
    }

    std::vector<Delivered> blocks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks;
    }
    std::size_t blockCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_blocks.size();
    }
    std::size_t tradeCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_trades.size();
    }
    bool waitBlocks(std::size_t n) { return m_server.waitFor([&] { return blockCount() >= n; }, kWait); }
    // Waits for a delivered block of the channel with this ticker id: everything the channel
    // got before it has been handled.
    bool waitTicker(std::uint16_t channel, std::uint32_t tickerId)
    {
        return m_server.waitFor(
            [&] {
                for (const auto& d : blocks())
                    if (d.channel == channel && d.tickerId == tickerId) return true;
                return false;
            },
            kWait);
    }

    std::vector<std::string> gapLines() const { return m_log.find("OmdClient processMessage find gap"); }

    LogCapture m_log;
    OmdFeedServer m_server;
    boost::shared_ptr<QV::Base::Rpc::RpcEngine> m_engine;
    std::unique_ptr<OmdClient> m_client;
    std::mutex m_mutex;
    std::vector<Delivered> m_blocks;
    std::vector<Adapter::L2Trade> m_trades;
    int m_otherRecords = 0;
};

// An L2Trade record; its exchange (bytes 16 and 17) is also its routing key.
std::string tradeRecord(int exchange, double price = 1.0)
{
    Adapter::L2Trade trade;
    std::memset(static_cast<void*>(&trade), 0, sizeof trade);
    trade.m_type = Adapter::MsgType::L2Trade;
    trade.m_length = sizeof trade;
    trade.m_instrumentKey.m_exchangeID = static_cast<Adapter::Exchange>(exchange);
    std::strcpy(trade.m_instrumentKey.m_instrumentID, "00700");
    trade.m_tradePrice = price;
    return std::string(reinterpret_cast<const char*>(&trade), sizeof trade);
}

std::string ticker(std::uint32_t id)
{
    return OmdFeedServer::tradeTicker(700, id, 12345, 100, 4);
}

std::string gap(int channel, std::uint32_t expected, std::uint32_t real)
{
    return "OmdClient processMessage find gap channelID:" + std::to_string(channel) +
           ",expectedSeqNum:" + std::to_string(expected) + ",realSeqNum:" + std::to_string(real);
}

// ---------------------------------------------------------------------------------------
// Sequencing: each case sends its blocks (ticker id = index of the step), then on every
// channel it used a record routed to that channel's strand as a fence: once the record is
// raised, every block of the channel before it has been handled.

struct Step {
    std::uint16_t channel;
    std::uint32_t seqNum;
    std::uint8_t lineFlag;
    // Wait for its delivery before the next step: a reset reaches every channel, so the
    // steps around it must not overtake each other on different strands.
    bool sync = false;
};

struct SeqCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<int> delivered; // indices of the steps
    std::vector<std::string> gaps;
    std::string channels;
    std::string rts;
};

SeqCase seqCase(const char* name, std::vector<Step> steps, std::vector<int> delivered, std::vector<std::string> gaps,
                std::string channels = "10;11", std::string rts = "")
{
    return SeqCase{name, std::move(steps), std::move(delivered), std::move(gaps), std::move(channels), std::move(rts)};
}

constexpr std::uint8_t RT = 1;
constexpr std::uint8_t RF = 0;

const std::vector<SeqCase>& seqCases()
{
    static const std::vector<SeqCase> cases = {
        seqCase("InOrderRealtime", {{10, 1, RT}, {10, 2, RT}, {10, 3, RT}, {10, 4, RT}}, {0, 1, 2, 3}, {}),
        seqCase("GapIsLoggedAndDelivered", {{10, 1, RT}, {10, 2, RT}, {10, 3, RT}, {10, 4, RT}, {10, 8, RT}, {10, 9, RT}},
                {0, 1, 2, 3, 4, 5}, {gap(10, 5, 8)}),
        seqCase("OldBlockIsLoggedAndDropped",
                {{10, 1, RT}, {10, 2, RT}, {10, 3, RT}, {10, 9, RT}, {10, 7, RT}, {10, 10, RT}}, {0, 1, 2, 3, 5},
                {gap(10, 4, 9), gap(10, 10, 7)}),
        seqCase("ResetOnAnyChannelRestartsAll",
                {{10, 1, RT}, {10, 2, RT, true}, {11, 1, RT, true}, {11, 0, RT, true}, {10, 1, RT}, {11, 1, RT}},
                {0, 1, 2, 3, 4, 5}, {}),
        seqCase("FirstRefreshBlockResynchronises", {{10, 50, RF}, {10, 51, RF}, {10, 53, RF}}, {0, 1, 2},
                {gap(10, 52, 53)}),
        seqCase("LineSwitchNeverCountsAsGap", {{10, 1, RT}, {10, 2, RT}, {10, 70, RF}, {10, 9, RT}, {10, 10, RT}},
                {0, 1, 2, 3, 4}, {}),
        seqCase("UnseededChannelExpectsZero", {{20, 5, RT}, {21, 3, RF}, {21, 7, RT}}, {0, 1, 2},
                {gap(20, 0, 5), gap(21, 0, 3)}),
        seqCase("UnseededChannelAfterOtherLineIsSilent", {{22, 3, RT}, {22, 9, RF}}, {0, 1}, {gap(22, 0, 3)}),
        seqCase("ComparisonIsUnsigned", {{10, 1, RT}, {10, 3000000000u, RT}}, {0, 1}, {gap(10, 2, 3000000000u)}),
        // Old numbers that count up among themselves: the server started over, the fourth
        // is taken and the count follows it.
        seqCase("RunOfOldBlocksInARowIsAFreshStart",
                {{10, 1, RT}, {10, 2, RT}, {10, 9, RT}, {10, 4, RT}, {10, 5, RT}, {10, 6, RT}, {10, 7, RT}, {10, 8, RT}},
                {0, 1, 2, 6, 7}, {gap(10, 3, 9), gap(10, 10, 4), gap(10, 10, 5), gap(10, 10, 6)}),
        seqCase("RepeatsOfOneOldBlockStayRepeats",
                {{10, 1, RT}, {10, 2, RT}, {10, 1, RT}, {10, 1, RT}, {10, 1, RT}, {10, 1, RT}, {10, 1, RT}, {10, 3, RT}},
                {0, 1, 7}, {gap(10, 3, 1), gap(10, 3, 1), gap(10, 3, 1), gap(10, 3, 1), gap(10, 3, 1)}),
        seqCase("OldRunIsCountedPerChannel",
                {{10, 1, RT}, {10, 9, RT}, {10, 4, RT}, {10, 5, RT}, {11, 1, RT}, {10, 6, RT}, {10, 7, RT}},
                {0, 1, 4, 6}, {gap(10, 2, 9), gap(10, 10, 4), gap(10, 10, 5), gap(10, 10, 6)}),
        seqCase("ChannelListWithBlanksAndEmptyPieces", {{11, 5, RT}, {12, 5, RT}, {0, 5, RT}}, {0, 1, 2},
                {gap(11, 1, 5), gap(12, 1, 5), gap(0, 1, 5)}, "10; 11;;12;x"),
        seqCase("MalformedRtsAddressSeedsNothing", {{10, 5, RT}}, {0}, {gap(10, 0, 5)}, "10;11", "127.0.0.1:9"),
    };
    return cases;
}

void PrintTo(const SeqCase& c, std::ostream* os)
{
    *os << c.name;
}

class OmdSequenceTest : public OmdClientTest, public ::testing::WithParamInterface<SeqCase> {};

TEST_P(OmdSequenceTest, DeliversAndLogsPerChannelAndLine)
{
    const SeqCase& c = GetParam();
    makeClient(c.channels, "", c.rts);
    ASSERT_EQ(m_client->start(), 0);
    ASSERT_TRUE(m_server.waitFor([&] { return !m_server.subscriptions().empty(); }, kWait));

    std::vector<std::uint16_t> channels;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        ASSERT_TRUE(m_server.sendBlock(s.channel, s.seqNum, s.lineFlag, ticker(static_cast<std::uint32_t>(i))));
        if (s.sync) {
            ASSERT_TRUE(waitTicker(s.channel, static_cast<std::uint32_t>(i)));
        }
        if (std::find(channels.begin(), channels.end(), s.channel) == channels.end()) channels.push_back(s.channel);
    }
    for (std::uint16_t ch : channels) ASSERT_TRUE(m_server.sendBody(tradeRecord(ch)));
    ASSERT_TRUE(m_server.waitFor([&] { return tradeCount() >= channels.size(); }, kWait));

    std::vector<int> delivered;
    for (const Delivered& d : blocks()) delivered.push_back(static_cast<int>(d.tickerId));
    std::sort(delivered.begin(), delivered.end());
    EXPECT_EQ(delivered, c.delivered);
    auto logged = gapLines();
    auto expected = c.gaps;
    std::sort(logged.begin(), logged.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(logged, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OmdSequenceTest, ::testing::ValuesIn(seqCases()),
                         [](const ::testing::TestParamInfo<SeqCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------

TEST_F(OmdClientTest, SubscribesOnEveryConnectionAndKeepsSentSubscriptions)
{
    connect("10;11");
    EXPECT_EQ(m_client->subscribeMD("12;13"), 0);
    EXPECT_EQ(m_client->subscribeMD(""), 0);
    ASSERT_TRUE(m_server.waitFor([&] { return m_server.subscriptions().size() >= 3; }, kWait));
    EXPECT_EQ(m_server.subscriptions(), (std::vector<std::string>{"10;11", "12;13", ""}));
    // Unsubscribing has no message of its own; the text is only not sent again.
    EXPECT_EQ(m_client->unsubscribeMD(""), 0);

    m_server.dropClients();
    ASSERT_TRUE(m_server.waitFor([&] { return m_server.subscriptions().size() >= 5; }, kWait));
    EXPECT_EQ(m_server.acceptedConnections(), 2);
    EXPECT_EQ(m_server.subscriptions(), (std::vector<std::string>{"10;11", "12;13", "", "10;11", "12;13"}));
    // Every record carried its own length (n + 8) correctly.
    EXPECT_EQ(m_server.badRecords(), 0);

    EXPECT_EQ(m_client->stop(), 0);
    EXPECT_EQ(m_client->subscribeMD("14"), -1);
}

TEST_F(OmdClientTest, KeepsSequenceAcrossLinkLossAndDetectsServerFaults)
{
    connect("10");
    for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(m_server.publish(10, ticker(i)));
    ASSERT_TRUE(waitBlocks(5));

    m_server.dropClients();
    ASSERT_TRUE(m_server.waitFor([&] { return m_server.subscriptions().size() >= 2; }, kWait));
    for (std::uint32_t i = 5; i < 8; ++i) ASSERT_TRUE(m_server.publish(10, ticker(i)));
    m_server.skipNext(10, 2);
    ASSERT_TRUE(m_server.publish(10, ticker(8)));  // 11 in place of 9
    m_server.repeatNext(10);
    ASSERT_TRUE(m_server.publish(10, ticker(9)));  // 11 again: dropped
    ASSERT_TRUE(m_server.publish(10, ticker(10))); // 12
    ASSERT_TRUE(waitTicker(10, 10));

    std::vector<std::uint32_t> seqs;
    for (const Delivered& d : blocks()) seqs.push_back(d.seqNum);
    EXPECT_EQ(seqs, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12}));
    EXPECT_EQ(gapLines(), (std::vector<std::string>{gap(10, 9, 11), gap(10, 12, 11)}));
}

// One wild number must not silence the channel: the genuine stream after it is taken again
// once it is plainly counting on, and a new connection starts each line afresh.
TEST_F(OmdClientTest, WildNumberDoesNotSilenceTheChannel)
{
    connect("10");
    for (std::uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(m_server.publish(10, ticker(i)));
    ASSERT_TRUE(m_server.sendBlock(10, 4000000000u, RT, ticker(5)));
    for (std::uint32_t i = 6; i < 106; ++i) ASSERT_TRUE(m_server.publish(10, ticker(i))); // numbers 6 to 105
    ASSERT_TRUE(waitTicker(10, 105));

    m_server.dropClients();
    ASSERT_TRUE(m_server.waitFor([&] { return m_server.subscriptions().size() >= 2; }, kWait));
    for (std::uint32_t i = 106; i < 206; ++i) ASSERT_TRUE(m_server.publish(10, ticker(i)));
    ASSERT_TRUE(waitTicker(10, 205));

    std::vector<std::uint32_t> tickers;
    for (const Delivered& d : blocks()) tickers.push_back(d.tickerId);
    std::vector<std::uint32_t> expected = {0, 1, 2, 3, 4, 5};
    // Numbers 6, 7 and 8 look like repeats; 9 shows the run counting on.
    for (std::uint32_t i = 9; i < 206; ++i) expected.push_back(i);
    EXPECT_EQ(tickers, expected);
    EXPECT_EQ(gapLines(), (std::vector<std::string>{gap(10, 6, 4000000000u), gap(10, 4000000001u, 6),
                                                    gap(10, 4000000001u, 7), gap(10, 4000000001u, 8)}));
}

// After a reconnection the server may count from anywhere, even below the old count.
TEST_F(OmdClientTest, NewConnectionTakesItsFirstNumberAsTheStart)
{
    connect("10");
    ASSERT_TRUE(m_server.sendBlock(10, 500, RT, ticker(0)));
    ASSERT_TRUE(m_server.sendBlock(10, 501, RT, ticker(1)));
    ASSERT_TRUE(waitTicker(10, 1));
    m_server.dropClients();
    ASSERT_TRUE(m_server.waitFor([&] { return m_server.subscriptions().size() >= 2; }, kWait));
    ASSERT_TRUE(m_server.sendBlock(10, 3, RT, ticker(2)));
    ASSERT_TRUE(m_server.sendBlock(10, 4, RT, ticker(3)));
    ASSERT_TRUE(waitTicker(10, 3));

    std::vector<std::uint32_t> tickers;
    for (const Delivered& d : blocks()) tickers.push_back(d.tickerId);
    EXPECT_EQ(tickers, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(gapLines(), (std::vector<std::string>{gap(10, 1, 500)}));
}

TEST_F(OmdClientTest, DeliversEveryChannelInOrderWhileChannelsRunInParallel)
{
    connect("1;2;3;4");
    const std::uint64_t count = 20000;
    m_server.stream(4, count);
    ASSERT_TRUE(m_server.waitStream(std::chrono::seconds(120)));
    ASSERT_TRUE(m_server.waitFor([&] { return blockCount() >= count; }, std::chrono::seconds(120)));

    std::map<std::uint16_t, std::uint32_t> last;
    std::map<std::uint16_t, std::uint32_t> lastTicker;
    bool inOrder = true;
    for (const Delivered& d : blocks()) {
        inOrder = inOrder && d.seqNum == last[d.channel] + 1;
        inOrder = inOrder && (last[d.channel] == 0 || d.tickerId > lastTicker[d.channel]);
        last[d.channel] = d.seqNum;
        lastTicker[d.channel] = d.tickerId;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(blockCount(), count);
    for (std::uint16_t ch = 1; ch <= 4; ++ch) EXPECT_EQ(last[ch], count / 4);
    EXPECT_TRUE(gapLines().empty());
    // One time line per 5000 packages of the process: 20000 more packages give exactly four.
    EXPECT_EQ(m_log.find("OmdClient nowTime:").size(), 4u);
}

TEST_F(OmdClientTest, FailedAttemptsReportDisconnectionAndRetry)
{
    // A privileged port nobody listens on: every attempt fails and the next follows the delay.
    makeClient("10", "tcp://127.0.0.1:1");
    ASSERT_EQ(m_client->start(), 0);
    EXPECT_TRUE(m_server.waitFor([&] { return m_log.find("OmdClient onDisconnected").size() >= 2; }, kWait));
    EXPECT_TRUE(m_log.find("OmdClient onConnected").empty());
}

TEST_F(OmdClientTest, DropsMalformedPackagesAndCopiesBlocksOnlyAsFarAsTheyReach)
{
    connect("10");
    ASSERT_TRUE(m_server.sendCutBlock(10, 1));
    ASSERT_TRUE(m_server.sendOverlongBlock(10, 1));
    ASSERT_TRUE(m_server.sendBody(std::string(10, '\x01')));          // no routing key
    std::string shortBlock = OmdFeedServer::block(10, 1, RT, "").substr(0, 20);
    ASSERT_TRUE(m_server.sendBody(shortBlock));                         // key, but no sequence fields
    std::string tooShortLength = OmdFeedServer::block(10, 1, RT, ticker(0));
    const std::int32_t twenty = 20;
    std::memcpy(&tooShortLength[4], &twenty, 4);
    ASSERT_TRUE(m_server.sendBody(tooShortLength));                     // length below its own fields
    std::string shortRecord(100, '\0');
    const std::int32_t tick = 1004;
    std::memcpy(&shortRecord[0], &tick, 4);
    shortRecord[16] = 10; // routed to the channel's strand, so it is handled before the fence
    ASSERT_TRUE(m_server.sendBody(shortRecord));                        // an L2Tick needs 721 bytes

    // A package longer than its block: the block is raised with its own length only.
    const std::string good = OmdFeedServer::block(10, 1, RT, ticker(1));
    ASSERT_TRUE(m_server.sendBody(good + std::string(64, '\x7f')));
    ASSERT_TRUE(waitTicker(10, 1));

    const auto got = blocks();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].seqNum, 1u);
    EXPECT_EQ(got[0].length, static_cast<std::int32_t>(good.size()));
    EXPECT_EQ(m_otherRecords, 0);
    EXPECT_TRUE(gapLines().empty());
    EXPECT_TRUE(m_server.waitFor([&] { return m_log.find("OmdClient drops").size() >= 6; }, kWait));
}

TEST_F(OmdClientTest, RaisesRecordsInPlaceAndIgnoresOtherKinds)
{
    connect("10");
    const std::string record = tradeRecord(7, 321.5);
    std::string batch(16, '\0');
    const std::int32_t batchHead[4] = {1102, static_cast<std::int32_t>(16 + record.size()), 1006, 1};
    std::memcpy(&batch[0], batchHead, sizeof batchHead);
    batch += record;
    std::string unknown = record;
    const std::int32_t other = 9999;
    std::memcpy(&unknown[0], &other, 4);

    ASSERT_TRUE(m_server.sendBody(batch));
    ASSERT_TRUE(m_server.sendBody(unknown));
    // A trade that looks like an OMD block in sequence terms is still not counted.
    ASSERT_TRUE(m_server.sendBody(record));
    ASSERT_TRUE(m_server.sendBody(record));
    ASSERT_TRUE(m_server.waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_trades.size() >= 2;
        },
        kWait));
    std::lock_guard<std::mutex> lock(m_mutex);
    ASSERT_EQ(m_trades.size(), 2u);
    EXPECT_STREQ(m_trades[0].m_instrumentKey.m_instrumentID, "00700");
    const double price = m_trades[0].m_tradePrice; // packed: read before comparing
    EXPECT_EQ(price, 321.5);
    EXPECT_TRUE(m_blocks.empty());
    EXPECT_EQ(m_otherRecords, 0);
}

TEST_F(OmdClientTest, AddressesInOtherFormsAreTakenOrRejected)
{
    const std::string port = std::to_string(m_server.port());
    struct Case {
        std::string feed;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"tcp://127.0.0.1:" + port, true},
        {" tcp : //127.0.0.1 : " + port + " ", true},
        {"tcp:://127.0.0.1:" + port, true}, // the empty piece is dropped before counting
        {"127.0.0.1:" + port, false},
        {"tcp://127.0.0.1:" + port + ":1", false},
        {"", false},
    };
    int connections = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed);
        OmdClient client(m_engine, c.feed, "tcp://127.0.0.1:1", "10");
        client.setReconnectDelay(std::chrono::milliseconds(20));
        if (c.accepted) {
            EXPECT_EQ(client.start(), 0);
            ++connections;
            EXPECT_TRUE(m_server.waitFor([&] { return m_server.acceptedConnections() >= connections; }, kWait));
            EXPECT_EQ(client.stop(), 0);
        } else {
            EXPECT_EQ(client.start(), -1);
            EXPECT_EQ(client.subscribeMD("10"), -1);
            EXPECT_EQ(client.stop(), -1);
            const auto lines = m_log.find("OmdClient Server Addr:");
            EXPECT_EQ(std::count(lines.begin(), lines.end(), "OmdClient Server Addr:" + c.feed), 1);
        }
    }
}

TEST_F(OmdClientTest, SubscribeWhileDisconnectedFailsAndIsNotSentLater)
{
    makeClient("10", "tcp://127.0.0.1:" + std::to_string(m_server.port()));
    EXPECT_EQ(m_client->subscribeMD("55"), -1);
    ASSERT_EQ(m_client->start(), 0);
    ASSERT_TRUE(m_server.waitFor([&] { return !m_server.subscriptions().empty(); }, kWait));
    ASSERT_TRUE(m_server.sendBlock(10, 1, RT, ticker(0)));
    ASSERT_TRUE(waitBlocks(1));
    EXPECT_EQ(m_server.subscriptions(), std::vector<std::string>{"10"});
}

TEST_F(OmdClientTest, DestroyedClientRunsNoQueuedPackageAndReturnsPromptly)
{
    connect("1;2;3;4");
    std::atomic<int> seen{0};
    // A slow receiver, so that packages queue up on the strands while the stream goes on.
    m_client->sigRawMD.connect([&](Adapter::RawMD*) {
        ++seen;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    m_server.stream(4, 100000);
    ASSERT_TRUE(m_server.waitFor([&] { return seen.load() >= 2000; }, kWait));
    // Not stopped first, with the engine running: whatever is still queued must find the
    // client gone, and the destructor must not wait for the queue to run dry.
    const auto begin = std::chrono::steady_clock::now();
    m_client.reset();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 1000);
    const std::size_t after = blockCount();
    m_server.dropClients();
    EXPECT_LE(blockCount(), after);
}

// The whole road of a Hong Kong trade: feed server, client, then the market-data parser.
TEST_F(OmdClientTest, BlocksReachTheMarketDataParser)
{
    QV::Base::MDParser::MDParser parser;
    ASSERT_EQ(parser.initOMD("0.01-0.25,0.001", "indexTable.dat"), 0);
    std::mutex mutex;
    std::vector<Adapter::L2Trade> trades;
    parser.sigL2Trade.connect([&](Adapter::L2Trade* t) {
        std::lock_guard<std::mutex> lock(mutex);
        trades.push_back(*t);
    });
    connect("10");
    // The parser goes before the client: the client's destruction waits for a running handler.
    struct ClientFirst {
        std::unique_ptr<OmdClient>& client;
        ~ClientFirst() { client.reset(); }
    } clientFirst{m_client};
    m_client->sigRawMD.connect(
        [&](Adapter::RawMD* block) { parser.parsePackage(block, static_cast<unsigned>(block->m_length)); });

    ASSERT_TRUE(m_server.publish(10, OmdFeedServer::tradeTicker(700, 41, 12345, 2000, 4)));
    ASSERT_TRUE(m_server.publish(10, OmdFeedServer::tradeTicker(123456, 42, 500, 10, 4)));
    ASSERT_TRUE(m_server.waitFor(
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return trades.size() >= 2;
        },
        kWait));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_STREQ(trades[0].m_instrumentKey.m_instrumentID, "00700");
    // Packed fields: read before comparing.
    const auto index = trades[0].m_tradeIndex;
    const double price = trades[0].m_tradePrice;
    const auto volume = trades[0].m_tradeVolume;
    EXPECT_EQ(index, 41);
    EXPECT_DOUBLE_EQ(price, 12.345);
    EXPECT_EQ(volume, 2000);
    EXPECT_STREQ(trades[0].m_tradeBSFlag, "P");
    EXPECT_STREQ(trades[1].m_instrumentKey.m_instrumentID, "123456");
}

} // namespace
