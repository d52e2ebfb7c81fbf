// Client mode through the adapter factory against the loopback trade agent.
#include "AgentFixture.h"

#include <QV/Agent/AgentDocuments.h>


#include <set>

namespace AgentTest {
namespace {

using QV::Testing::TradeAgent;

class AgentClientTest : public AgentAdapterTest {
protected:
    void SetUp() override
    {
        AgentAdapterTest::SetUp();
        ASSERT_TRUE(agent.start());
    }
    void TearDown() override
    {
        AgentAdapterTest::TearDown();
        agent.stop();
    }
    void startReady()
    {
        adapter = create(clientSettings(agent.port()));
        ASSERT_TRUE(adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(adapter->isOnline());
        ASSERT_EQ(0, adapter->join());
        ASSERT_TRUE(recorder.take("login req 0 error 0")) << recorder.dump();
    }
    TradeAgent::Message last(const std::string& cmd)
    {
        TradeAgent::Message found;
        for (const auto& m : agent.received())
            if (m.cmd == cmd) found = m;
        return found;
    }

    TradeAgent agent;
};

TEST_F(AgentClientTest, LogsInWithTheSettingsAndTheEntryName)
{
    startReady();
    const auto login = last("LogIn");
    const bson::BSONObj req = login.params.getObjectField("req");
    EXPECT_EQ("9999", req.getStringField("m_brokerID"));
    EXPECT_EQ("secret", req.getStringField("m_password"));
    EXPECT_EQ("", req.getStringField("m_userProductInfo"));
    int len = 0;
    const char* type = login.params.getField("adapterType").binData(len);
    EXPECT_EQ("agent", std::string(type, static_cast<std::size_t>(len)));
    EXPECT_EQ(0, adapter->start()) << "a second start while ready";
    EXPECT_EQ(1, agent.count("LogIn"));
}

TEST_F(AgentClientTest, TradesAndQueriesThroughTheAgent)
{
    startReady();
    const OrderInsert o = order("600000", 2, 10.5, "O1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    EXPECT_TRUE(recorder.take("insert req 0 error 0 [] O1")) << recorder.dump();
    EXPECT_TRUE(recorder.take("order O1 A000001 NoTradeQueueing 0"));
    EXPECT_TRUE(recorder.take("order O1 A000001 AllTraded 2"));
    EXPECT_TRUE(recorder.take("trade O1 T000001 2"));
    const auto posted = last("reqOrderInsert");
    EXPECT_EQ(1, posted.params.nFields()) << "an order carries only its record";
    EXPECT_EQ("O1", posted.params.getObjectField("pReq").getStringField("m_orderLocalRef"));

    const OrderInsert queued = order("Q00001", 5, 3.0, "Q1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&queued, 2));
    EXPECT_TRUE(recorder.take("order Q1 A000002 NoTradeQueueing 0"));
    OrderCancel cancel{};
    setText(cancel.m_orderSysID, "A000002");
    setText(cancel.m_orderLocalRef, "Q1");
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 3));
    EXPECT_TRUE(recorder.take("cancel req 0 error 0 [] Q1")) << recorder.dump();
    EXPECT_TRUE(recorder.take("order Q1 A000002 Canceled 0"));

    OrderQryReq qo{};
    ASSERT_EQ(0, adapter->reqQryOrder(&qo, 11));
    EXPECT_TRUE(recorder.take("qry order req 11 error 0 [] more O1")) << recorder.dump();
    EXPECT_TRUE(recorder.take("qry order req 11 error 0 [] last Q1"));
    EXPECT_EQ(11, last("reqQryOrder").params.getIntField("nRequestID"));
    TradeQryReq qt{};
    ASSERT_EQ(0, adapter->reqQryTrade(&qt, 12));
    EXPECT_TRUE(recorder.take("qry trade req 12 error 0 [] last T000001"));
    PositionQryReq qp{};
    ASSERT_EQ(0, adapter->reqQryPosition(&qp, 13));
    EXPECT_TRUE(recorder.take("qry position req 13 error 0 [] last 600000 2 A0001")) << recorder.dump();
    PositionDetailsQryReq qd{};
    ASSERT_EQ(0, adapter->reqQryPositionDetails(&qd, 14));
    EXPECT_TRUE(recorder.take("qry detail req 14 error 0 [] last T000001"));
    AccountQryReq qa{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&qa, 15));
    EXPECT_TRUE(recorder.take("qry fund req 15 error 0 [] last 999979 A0001")) << recorder.dump();
    EXPECT_EQ(15, last("reqQryTradingAccount").params.getIntField("nRequestID"));

    EXPECT_EQ(-1, adapter->reqOrderInsert(nullptr, 4));
    EXPECT_EQ(-1, adapter->reqQryOrder(nullptr, 5));
    EXPECT_EQ(-1, adapter->reqQryInstrument(nullptr, 6)) << "not forwarded";
}

TEST_F(AgentClientTest, EmptyAnswersReachTheHostAsNullRowsWithoutError)
{
    startReady();
    TradeQryReq q{};
    ASSERT_EQ(0, adapter->reqQryTrade(&q, 5));
    EXPECT_TRUE(recorder.take("qry trade req 5 error 0 [no rows] last null")) << recorder.dump();
    PositionQryReq p{};
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 6));
    EXPECT_TRUE(recorder.take("qry position req 6 error 0 [no rows] last null"));
}

TEST_F(AgentClientTest, LoginAnswersDecideTheStatus)
{
    struct Case {
        TradeAgent::Login mode;
        bool online;
    };
    const std::vector<Case> cases = {
        {TradeAgent::Login::Refuse, false},      {TradeAgent::Login::RetAsDouble, false},
        {TradeAgent::Login::NoRet, true},        {TradeAgent::Login::NeverAnswer, false},
        {TradeAgent::Login::Unknown, false},     {TradeAgent::Login::Accept, true},
    };
    for (const auto& c : cases) {
        agent.setLogin(c.mode);
        // Only the unanswered login waits for the answer time-out.
        const long answer = c.mode == TradeAgent::Login::NeverAnswer ? 400 : 10000;
        Plugin::setTimes(answer, 10000, 50, 20, 5000);
        auto a = create(clientSettings(agent.port()));
        ASSERT_TRUE(a);
        a->start();
        EXPECT_EQ(c.online, a->isOnline()) << static_cast<int>(c.mode);
        EXPECT_EQ(c.online ? 0 : -1, a->join());
        a->stop();
    }
}

TEST_F(AgentClientTest, WrongPasswordIsRefused)
{
    agent.setCredentials("9999", "A0001", "other");
    adapter = create(clientSettings(agent.port()));
    EXPECT_EQ(1, adapter->start());
    EXPECT_FALSE(adapter->isOnline());
    EXPECT_TRUE(recorder.take("login req 0 error 1 [wrong broker, account or password]"));
}

TEST_F(AgentClientTest, LogsInOnceAnAgentUnreachableAtStartComesUp)
{
    Plugin::setTimes(10000, 10000, 50, 20, 200);
    const int port = agent.port();
    agent.stop();
    adapter = create(clientSettings(port));
    EXPECT_EQ(0, adapter->start());
    EXPECT_FALSE(adapter->isOnline());
    ASSERT_TRUE(agent.start(port));
    EXPECT_TRUE(recorder.take("connected")) << recorder.dump();
    EXPECT_TRUE(recorder.take("login req 0 error 0")) << recorder.dump();
    EXPECT_TRUE(waitOnline(*adapter));
}

TEST_F(AgentClientTest, LogsInAgainAfterTheLinkIsLost)
{
    startReady();
    agent.dropLinks();
    EXPECT_TRUE(recorder.take("disconnected 0")) << recorder.dump();
    EXPECT_TRUE(recorder.take("connected"));
    EXPECT_TRUE(recorder.take("login req 0 error 0")) << recorder.dump();
    EXPECT_TRUE(waitOnline(*adapter));
    EXPECT_EQ(2, agent.count("LogIn"));
    EXPECT_EQ(0, recorder.count("disconnected")) << "one loss, one report";
}

TEST_F(AgentClientTest, RetriesAFailedReLogin)
{
    startReady();
    agent.setLogin(TradeAgent::Login::Refuse);
    agent.dropLinks();
    EXPECT_TRUE(recorder.take("disconnected 0"));
    EXPECT_TRUE(agent.waitFor("LogIn", 3)) << "the refused re-login is tried again";
    agent.setLogin(TradeAgent::Login::Accept);
    EXPECT_TRUE(recorder.take("login req 0 error 0", nullptr, 30s)) << recorder.dump();
    EXPECT_TRUE(waitOnline(*adapter));
}

TEST_F(AgentClientTest, AQueryThatTimesOutIsAnsweredOnceAndLateRowsAreDropped)
{
    Plugin::setTimes(10000, 300, 50, 20, 5000);
    startReady();
    agent.setSilent(true);
    OrderQryReq q{};
    ASSERT_EQ(0, adapter->reqQryOrder(&q, 9));
    std::string line;
    ASSERT_TRUE(recorder.take("qry order req 9", &line)) << recorder.dump();
    EXPECT_EQ("qry order req 9 error 1 [RPC_ERROE_TIMEOUT] last null", line);
    agent.setSilent(false);
    // A row of the finished query, then a new query as the marker.
    OrderQryRsp row{};
    RspInfo info{};
    info.m_requestID = 9;
    bson::BSONObjBuilder b;
    toBson(b, "pRsp", row);
    toBson(b, "pRspInfo", info);
    b.append("bIsLast", true);
    agent.push("onRspQryOrder", b.obj());
    ASSERT_EQ(0, adapter->reqQryOrder(&q, 10));
    EXPECT_TRUE(recorder.take("qry order req 10")) << recorder.dump();
    for (const auto& l : recorder.lines()) EXPECT_EQ(std::string::npos, l.find("req 9")) << l;
}

TEST_F(AgentClientTest, RequestsWithoutALinkAreAnsweredOnceWithTheError)
{
    startReady();
    agent.stop();
    ASSERT_TRUE(recorder.take("disconnected 0"));
    const OrderInsert o = order("600000", 1, 1.0, "O9");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    EXPECT_TRUE(recorder.take("insert req 0 error 3 [RPC_ERROR_DISCONNECTED] O9")) << recorder.dump();
    TradeQryReq q{};
    ASSERT_EQ(0, adapter->reqQryTrade(&q, 4));
    EXPECT_TRUE(recorder.take("qry trade req 4 error 3 [RPC_ERROR_DISCONNECTED] last null")) << recorder.dump();
}

TEST_F(AgentClientTest, PushesThatDoNotReadAreDroppedAndTheLinkStays)
{
    struct Case {
        TradeAgent::PushFault fault;
        std::set<std::string> raised; // kinds of line raised for the faulty order
    };
    const std::vector<Case> cases = {
        {TradeAgent::PushFault::MissingKey, {"order", "trade"}},
        {TradeAgent::PushFault::WrongType, {"order", "trade"}},
        {TradeAgent::PushFault::PRspInsteadOfRtn, {"insert"}},
        {TradeAgent::PushFault::UnknownName, {}},
    };
    startReady();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        recorder.clear();
        agent.setPushFault(c.fault);
        const std::string ref = "F" + std::to_string(n);
        const OrderInsert o = order("600000", 1, 1.0, ref);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        ASSERT_TRUE(agent.waitFor("reqOrderInsert", 2 * n + 1));
        agent.setPushFault(TradeAgent::PushFault::None);
        // Pushes keep their order: once the next order's fill is raised, the faulty one's are done.
        const std::string marker = "M" + std::to_string(n);
        const OrderInsert m = order("600000", 1, 1.0, marker);
        ASSERT_EQ(0, adapter->reqOrderInsert(&m, 2));
        ASSERT_TRUE(recorder.has("trade " + marker)) << recorder.dump();
        std::set<std::string> kinds;
        for (const auto& l : recorder.lines())
            if (l.find(" " + ref + " ") != std::string::npos ||
                (l.size() > ref.size() && l.compare(l.size() - ref.size() - 1, std::string::npos, " " + ref) == 0))
                kinds.insert(l.substr(0, l.find(' ')));
        EXPECT_EQ(c.raised, kinds) << recorder.dump();
        ++n;
    }
}

TEST_F(AgentClientTest, RefusesSettingsThatDoNotFitAndRequestsOutsideAStart)
{
    struct Case {
        const char* key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"brokerID", std::string(11, '9')},
        {"investorID", std::string(32, 'A')},
        {"passwordT", std::string(41, 'p')},
        {"tradeAddrs", ""},
        {"tradeAddrs", " ; ;"},
        {"tradeAddrs", "tcp://127.0.0.1:abc"},
        {"tradeAddrs", "127.0.0.1"},
    };
    for (const auto& c : cases) {
        auto settings = clientSettings(agent.port());
        settings[c.key] = c.value;
        auto a = create(settings);
        ASSERT_TRUE(a);
        const OrderInsert o = order("600000", 1, 1.0, "X");
        EXPECT_EQ(-1, a->reqOrderInsert(&o, 1)) << "before start";
        EXPECT_EQ(-1, a->start()) << c.key << "=" << c.value;
        EXPECT_FALSE(a->isOnline());
    }
    EXPECT_EQ(0, agent.count("LogIn"));

    auto settings = clientSettings(agent.port());
    settings["tradeAddrs"] = " tcp://127.0.0.1:" + std::to_string(agent.port()) + " ; tcp://127.0.0.1:1 ";
    adapter = create(settings);
    ASSERT_EQ(0, adapter->start()) << "the first of two addresses, blanks ignored";
    EXPECT_TRUE(adapter->isOnline());
    adapter->stop();
    EXPECT_EQ(-1, adapter->join());
    const OrderInsert o = order("600000", 1, 1.0, "X");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 1)) << "after stop";
    EXPECT_EQ(0, agent.count("reqOrderInsert"));
}

TEST_F(AgentClientTest, OnlyTheExactWordAgentSelectsClientMode)
{
    for (const std::string mode : {"Agent", "agent ", "", "AGENT"}) {
        auto settings = clientSettings(agent.port());
        settings["userProductInfo"] = mode;
        settings["tradeAddrs"] = "tcp://127.0.0.1:0";
        auto a = create(settings);
        ASSERT_TRUE(a);
        EXPECT_GT(Plugin::serverPort(a.get()), 0) << "[" << mode << "] listens";
        a->stop();
    }
}

TEST_F(AgentClientTest, StartsAndStopsAHundredTimesWithoutLeaks)
{
    adapter = create(clientSettings(agent.port()));
    const int threads = threadCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, adapter->start()) << i;
        ASSERT_TRUE(adapter->isOnline()) << i;
        ASSERT_EQ(0, adapter->stop());
    }
    EXPECT_EQ(threads, threadCount());
    for (int i = 0; i < 200 && agent.clients() > 0; ++i) recorder.take("never", nullptr, 10ms);
    EXPECT_EQ(0, agent.clients());
    EXPECT_EQ(100, agent.count("LogIn"));
}

} // namespace
} // namespace AgentTest
