// Server mode through the adapter factory with loopback bridge agents.
#include "AgentFixture.h"

#include <QV/Agent/RecordPackage.h>


namespace AgentTest {
namespace {

using QV::Testing::BridgeAgent;

class AgentServerTest : public AgentAdapterTest {
protected:
    void TearDown() override
    {
        first.stop();
        second.stop();
        AgentAdapterTest::TearDown();
    }
    void listen(const std::string& allowed = "")
    {
        adapter = create(serverSettings(allowed));
        ASSERT_TRUE(adapter);
        port = Plugin::serverPort(adapter.get());
        ASSERT_GT(port, 0);
    }
    void attach(BridgeAgent& bridge)
    {
        const int before = recorder.count("connected");
        bridge.start("127.0.0.1", port, 20ms);
        ASSERT_TRUE(bridge.waitConnected());
        for (int i = 0; i < 2000 && recorder.count("connected") == before; ++i) recorder.has("never", 5ms);
        ASSERT_EQ(before + 1, recorder.count("connected")) << recorder.dump();
    }
    // A whole answer package of `type` whose record bytes are all zero but for the RspInfo.
    static std::vector<char> answer(int32_t type, int errorId, int requestId = 0)
    {
        const AgentPackageLayout* layout = agentAnswerLayout(type);
        std::vector<char> p(layout->size, 0);
        writeLE32(p.data(), type);
        writeLE32(p.data() + 4, static_cast<int32_t>(layout->size));
        if (layout->rspInfo) {
            writeLE32(p.data() + layout->rspInfoOffset, requestId);
            writeLE32(p.data() + layout->rspInfoOffset + 4, errorId);
        }
        return p;
    }

    BridgeAgent first;
    BridgeAgent second;
    int port = 0;
};

TEST_F(AgentServerTest, ABridgeAgentTradesAndAnswersQueries)
{
    listen();
    const OrderInsert before = order("600000", 1, 1.0, "B");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&before, 1)) << "nobody to receive it";
    attach(first);
    EXPECT_TRUE(adapter->isOnline());

    const OrderInsert o = order("600000", 2, 10.5, "O1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    EXPECT_TRUE(recorder.take("insert req 0 error 0 [] O1")) << recorder.dump();
    EXPECT_TRUE(recorder.take("order O1 A000001 NoTradeQueueing 0"));
    EXPECT_TRUE(recorder.take("order O1 A000001 AllTraded 2"));
    EXPECT_TRUE(recorder.take("trade O1 T000001 2"));
    ASSERT_TRUE(first.waitFor(3001, 1));
    EXPECT_EQ(312u, first.received().back().bytes.size());

    const OrderInsert q = order("Q00001", 3, 1.0, "Q1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&q, 2));
    EXPECT_TRUE(recorder.take("order Q1 A000002 NoTradeQueueing 0"));
    OrderCancel cancel{};
    setText(cancel.m_orderSysID, "A000002");
    setText(cancel.m_orderLocalRef, "Q1");
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 3));
    EXPECT_TRUE(recorder.take("cancel req 0 error 0 [] Q1"));
    EXPECT_TRUE(recorder.take("order Q1 A000002 Canceled 0"));

    OrderQryReq qo{};
    ASSERT_EQ(0, adapter->reqQryOrder(&qo, 21));
    EXPECT_TRUE(recorder.take("qry order req 21 error 0 [] more O1")) << recorder.dump();
    EXPECT_TRUE(recorder.take("qry order req 21 error 0 [] last Q1"));
    TradeQryReq qt{};
    ASSERT_EQ(0, adapter->reqQryTrade(&qt, 22));
    EXPECT_TRUE(recorder.take("qry trade req 22 error 0 [] last T000001"));
    PositionQryReq qp{};
    ASSERT_EQ(0, adapter->reqQryPosition(&qp, 23));
    EXPECT_TRUE(recorder.take("qry position req 23 error 0 [] last 600000 2 A0001")) << recorder.dump();
    PositionDetailsQryReq qd{};
    ASSERT_EQ(0, adapter->reqQryPositionDetails(&qd, 24));
    EXPECT_TRUE(recorder.take("qry detail req 24 error 0 [] last T000001"));
    AccountQryReq qa{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&qa, 25));
    EXPECT_TRUE(recorder.take("qry fund req 25 error 0 [] last 999979 A0001")) << recorder.dump();
    ASSERT_TRUE(first.waitFor(3008, 1));
    const std::vector<char> account = first.received().back().bytes;
    ASSERT_EQ(80u, account.size());
    EXPECT_EQ(25, readLE32(account.data() + 8 + 68)) << "the request id after the record";
}

TEST_F(AgentServerTest, EmptyAnswersKeepTheirRecordAndCode)
{
    listen();
    attach(first);
    TradeQryReq q{};
    ASSERT_EQ(0, adapter->reqQryTrade(&q, 5));
    EXPECT_TRUE(recorder.take("qry trade req 5 error -999 [no rows] last ")) << recorder.dump();
}

TEST_F(AgentServerTest, LoginAndLogoutAnswersSetTheStatus)
{
    listen();
    attach(first);
    ASSERT_TRUE(adapter->isOnline());
    EXPECT_EQ(0, adapter->start()) << "ready: no login is sent";
    ASSERT_TRUE(first.sendRaw(answer(3012, 0)));
    ASSERT_TRUE(recorder.take("logout req 0 error 0")) << recorder.dump();
    EXPECT_FALSE(adapter->isOnline());

    // Started while not ready: the login goes to the bridge agent, whose answer makes it ready.
    EXPECT_EQ(0, adapter->start());
    ASSERT_TRUE(first.waitFor(3003, 1));
    const std::vector<char> login = first.received().back().bytes;
    ASSERT_EQ(240u, login.size());
    EXPECT_STREQ("A0001", login.data() + 8 + 32);
    EXPECT_TRUE(recorder.take("login req 0 error 0 [] 20240105 A0001")) << recorder.dump();
    EXPECT_TRUE(adapter->isOnline());

    ASSERT_TRUE(first.sendRaw(answer(3011, 7)));
    ASSERT_TRUE(recorder.take("login req 0 error 7"));
    EXPECT_FALSE(adapter->isOnline()) << "a refused login does not make it ready";
}

TEST_F(AgentServerTest, EveryRequestReachesBothBridgeAgentsAndTheStatusFollowsThem)
{
    listen();
    attach(first);
    attach(second);
    AccountQryReq q{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&q, 3));
    EXPECT_TRUE(first.waitFor(3008, 1));
    EXPECT_TRUE(second.waitFor(3008, 1));
    EXPECT_TRUE(recorder.take("qry fund req 3"));
    EXPECT_TRUE(recorder.take("qry fund req 3")) << recorder.dump();

    first.stop();
    EXPECT_TRUE(recorder.take("disconnected 0"));
    EXPECT_TRUE(adapter->isOnline()) << "the other bridge agent still serves";
    const OrderInsert o = order("600000", 1, 2.0, "O2");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    EXPECT_TRUE(recorder.take("trade O2"));
    second.stop();
    EXPECT_TRUE(recorder.take("disconnected 0"));
    EXPECT_FALSE(adapter->isOnline());
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 2));
}

TEST_F(AgentServerTest, RefusesPeersOutsideTheAllowList)
{
    listen("10.1.2.3");
    first.start("127.0.0.1", port, 20ms);
    // Closed at once, it connects again: two connections and not one admitted.
    ASSERT_TRUE(first.waitConnects(2));
    EXPECT_EQ(0, recorder.count("connected"));
    EXPECT_FALSE(adapter->isOnline());
    const OrderInsert o = order("600000", 1, 1.0, "X");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 1));
    EXPECT_EQ(0, first.count(3001));
}

TEST_F(AgentServerTest, AdmitsListedPeers)
{
    listen("10.1.2.3,127.0.0.1");
    attach(first);
    EXPECT_TRUE(adapter->isOnline());
}

TEST_F(AgentServerTest, DropsPackagesThatDoNotHoldTheirLayout)
{
    listen();
    attach(first);
    std::vector<std::vector<char>> bad = {
        BridgeAgent::package(3009, 0, 464),    BridgeAgent::package(3009, -1, 464),
        BridgeAgent::package(3009, 465, 464),  BridgeAgent::package(3009, 400, 464),
        BridgeAgent::package(3013, 100, 100),  BridgeAgent::package(3011, 8, 8),
        BridgeAgent::package(4000, 600, 600),  BridgeAgent::package(3003, 240, 240),
        BridgeAgent::package(3005, 272, 272),  BridgeAgent::package(3009, 4, 4),
    };
    for (const auto& p : bad) ASSERT_TRUE(first.sendRaw(p));
    std::vector<char> good = answer(3009, 0);
    ASSERT_TRUE(first.sendRaw(good));
    ASSERT_TRUE(recorder.has("order ")) << recorder.dump();
    EXPECT_EQ(2u, recorder.lines().size()) << recorder.dump(); // "connected" and the one report
    EXPECT_TRUE(adapter->isOnline());
}

TEST_F(AgentServerTest, StartsAndStopsAHundredTimesWithoutLeaks)
{
    listen();
    const int threads = threadCount();
    for (int i = 0; i < 100; ++i) {
        adapter->start();
        ASSERT_GT(Plugin::serverPort(adapter.get()), 0) << i;
        ASSERT_EQ(0, adapter->stop());
    }
    EXPECT_EQ(threads, threadCount());
    adapter->start();
    port = Plugin::serverPort(adapter.get());
    attach(first);
    EXPECT_TRUE(adapter->isOnline()) << "the last server serves";
}

} // namespace
} // namespace AgentTest
