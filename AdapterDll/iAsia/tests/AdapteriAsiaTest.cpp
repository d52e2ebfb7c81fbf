// The adapter against the loopback iAsia broker: login, orders and their pushes, cancels,
// queries, link loss and the life cycle.
#include "iAsiaTestSupport.h"

#include "iAsiaCodes.h"

#include <QV/Testing/ProcessCounts.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <thread>

namespace {

using namespace iasia_test;
using QV::Testing::IAsiaServer;

using QV::Testing::countEntries;
using QV::Testing::settlesAtMost;

class iAsiaAdapter : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server->start()); }

    void startAdapter(iAsiaTiming timing = fastTiming())
    {
        adapter.reset(new AdapteriAsia_Trade(paramsFor(*server), timing));
        rec.connect(*adapter);
        ASSERT_EQ(0, adapter->start());
    }
    void login()
    {
        startAdapter();
        ASSERT_TRUE(rec.waitFor("login 0 iAisa login success"));
        ASSERT_EQ(AdapteriAsia_Trade::READY, adapter->status());
        ASSERT_TRUE(server->waitForReady());
    }
    std::string sysOf(const std::string& ref)
    {
        for (const auto& o : server->orders())
            if (o.ref == ref) return o.sysID;
        return "";
    }

    std::unique_ptr<IAsiaServer> server{new IAsiaServer};
    Recorder rec;
    std::unique_ptr<AdapteriAsia_Trade> adapter;
};

TEST_F(iAsiaAdapter, ReadsItsAddressesFromTradeAddrs)
{
    AdapterParams p;
    p.m_tradeAddrs = " tcp://10.0.0.1:7001 ;; tcp://10.0.0.2:7002 ; EXTRA ";
    AdapteriAsia_Trade a(p);
    EXPECT_EQ("10.0.0.1", a.apiHost());
    EXPECT_EQ(7001, a.apiPort());
    EXPECT_EQ("10.0.0.2", a.pushHost());
    EXPECT_EQ(7002, a.pushPort());
    EXPECT_EQ("EXTRA", a.extraID());
    p.m_tradeAddrs = "tcp://10.0.0.1:7001;tcp://10.0.0.2:7002";
    AdapteriAsia_Trade b(p);
    EXPECT_EQ("", b.apiHost());
    EXPECT_EQ(0, b.pushPort());
    EXPECT_EQ(-1, b.start()); // nothing to connect to
    EXPECT_EQ(0, b.stop());
    EXPECT_EQ(-1, b.join());
}

TEST_F(iAsiaAdapter, LogsInOverBothChannels)
{
    login();
    ASSERT_TRUE(server->waitFor("SignOn", 2));
    ASSERT_TRUE(server->waitFor("Connect Start", 1));
    ASSERT_EQ(1u, server->received("Login").size());
    const auto loginLine = server->received("Login")[0];
    EXPECT_EQ("7A", loginLine.field(0));
    EXPECT_EQ("ia-Trade-02", loginLine.field(5));
    EXPECT_EQ("X1", loginLine.field(7));
    EXPECT_EQ(2u, server->received("SignOn").size());
    EXPECT_EQ(1u, server->received("Connect Start").size());
    EXPECT_EQ(1u, rec.with("connected").size());
    EXPECT_EQ(0, adapter->start()); // a second start changes nothing
    EXPECT_EQ(2, server->connections());
    // A second "All Load" while ready raises nothing.
    server->sendApi("7\t1\tAll Load\r\n");
    adapter->reqQryTrade(nullptr, 3);
    ASSERT_TRUE(rec.waitFor("qtrade req=3"));
    EXPECT_EQ(1u, rec.with("login").size());
}

TEST_F(iAsiaAdapter, LoginRefusalsReachTheHost)
{
    const struct {
        const char* code;
        const char* message;
    } cases[] = {{"S", "Account Suspended"}, {"C", "No channel permission"}, {"Q", ""}};
    for (const auto& c : cases) {
        IAsiaServer::Settings s;
        s.loginCode = c.code;
        server.reset(new IAsiaServer(s));
        ASSERT_TRUE(server->start());
        rec.clear();
        startAdapter();
        ASSERT_TRUE(rec.waitFor("login -1")) << c.code;
        EXPECT_EQ(std::string("login -1 ") + c.message, rec.with("login")[0]);
        EXPECT_NE(AdapteriAsia_Trade::READY, adapter->status());
        EXPECT_TRUE(server->received("Connect Start").empty());
        adapter.reset();
    }
}

TEST_F(iAsiaAdapter, SignOnRefusalSendsNoLogin)
{
    auto p = paramsFor(*server);
    p.m_passwordM = "wrong";
    adapter.reset(new AdapteriAsia_Trade(p, fastTiming()));
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(rec.waitFor("login -1 SignOn fail"));
    EXPECT_TRUE(server->received("Login").empty());
}

TEST_F(iAsiaAdapter, OrderRoadWithPartialAndFullFill)
{
    login();
    auto o = order("101", 7, "00700", 300, 368.2);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 41));
    ASSERT_TRUE(rec.waitFor("order 101"));
    EXPECT_EQ("order 101 sys=" + sysOf("101") + " status=2 traded=0 remain=300", rec.with("order")[0]);
    ASSERT_TRUE(server->waitFor("New", 1));
    const auto sent = server->received("New").at(0);
    EXPECT_EQ("HK;H;00700", sent.field(5));
    EXPECT_EQ("Buy", sent.field(6));
    EXPECT_EQ("368.200000", sent.field(7));
    EXPECT_EQ("300", sent.field(8));
    EXPECT_EQ(iAsiaCodes::scramblePassword("ia-Trade-02", 7, iAsiaCodes::kDefaultTable), sent.field(9));
    EXPECT_EQ("E", sent.field(11));

    ASSERT_TRUE(server->fill("101", 100));
    ASSERT_TRUE(server->fill("101", 200));
    ASSERT_TRUE(rec.waitFor("trade 101", 2));
    ASSERT_TRUE(rec.waitFor("order 101", 3));
    const auto orders = rec.with("order");
    EXPECT_NE(std::string::npos, orders[1].find("status=4 traded=100 remain=200"));
    EXPECT_NE(std::string::npos, orders[2].find("status=6 traded=300 remain=0"));
    const auto trades = rec.with("trade");
    EXPECT_NE(std::string::npos, trades[0].find("qty=100"));
    EXPECT_NE(std::string::npos, trades[1].find("qty=200"));
    EXPECT_EQ(0u, adapter->bookSize());
}

TEST_F(iAsiaAdapter, PushesInEveryOrderOfArrival)
{
    login();
    // Straight from "Waiting" to "Filled": the fill is kept.
    auto a = order("201", 7, "00005", 400, 60);
    ASSERT_EQ(0, adapter->reqOrderInsert(&a, 1));
    ASSERT_TRUE(rec.waitFor("order 201"));
    server->push("201", "Filled", 400, "T1");
    ASSERT_TRUE(rec.waitFor("trade 201 id=T1 qty=400"));
    // A fill before the "Waiting" push (still "Submitting") counts too and brings the number.
    server->setHoldPushes(true);
    auto b = order("202", 7, "00005", 400, 60);
    ASSERT_EQ(0, adapter->reqOrderInsert(&b, 2));
    ASSERT_TRUE(server->waitFor("New", 2));
    server->push("202", "Partially Filled", 100, "T2");
    ASSERT_TRUE(rec.waitFor("trade 202 id=T2")) << ::testing::PrintToString(rec.lines());
    // The same fill pushed again counts once.
    server->push("202", "Partially Filled", 100, "T2");
    server->push("202", "Partially Filled", 100, "T3");
    ASSERT_TRUE(rec.waitFor("trade 202 id=T3"));
    EXPECT_EQ(2u, rec.with("trade 202").size());
    // An order entered elsewhere and another account's push change nothing.
    server->sendPush(IAsiaServer::pushLine("C1001", IAsiaServer::Order{"999", "S9", "HK;H;1", "Buy", "", 1, 100, 0},
                                           "Filled", 100, "T9"));
    server->sendPush(IAsiaServer::pushLine("C2002", IAsiaServer::Order{"202", "S9", "HK;H;1", "Buy", "", 1, 400, 0},
                                           "Filled", 200, "T8"));
    server->push("202", "Filled", 200, "T4");
    ASSERT_TRUE(rec.waitFor("trade 202 id=T4"));
    EXPECT_EQ(3u, rec.with("trade 202").size());
    EXPECT_TRUE(rec.with("trade 999").empty());
    EXPECT_NE(std::string::npos, rec.with("order 202").back().find("status=6"));
    // Unknown statuses are logged only.
    auto c = order("203", 7, "00005", 400, 60);
    ASSERT_EQ(0, adapter->reqOrderInsert(&c, 3));
    server->releaseHeld();
    ASSERT_TRUE(rec.waitFor("order 203"));
    server->push("203", "Odd State");
    server->push("203", "Cancel");
    ASSERT_TRUE(rec.waitFor("order 203", 2));
    EXPECT_NE(std::string::npos, rec.with("order 203").back().find("status=7"));
}

TEST_F(iAsiaAdapter, CancelsAndRefusals)
{
    login();
    server->setHoldPushes(true);
    auto o = order("301", 7, "00700", 500, 368.2, Direction::Sell);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 11));
    ASSERT_TRUE(server->waitFor("New", 1));
    auto cancel = zeroed<OrderCancel>();
    setText(cancel.m_orderLocalRef, "301");
    EXPECT_EQ(-2, adapter->reqOrderCancel(&cancel, 12));
    ASSERT_TRUE(rec.waitFor("cancel 301 -2 not yet reveive your orerRtn"));
    // Same reference again: refused, nothing sent.
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 13));
    ASSERT_TRUE(rec.waitFor("insert 301 req=13 -1 订单ID重复"));
    EXPECT_EQ(1u, server->received("New").size());
    server->releaseHeld();
    ASSERT_TRUE(rec.waitFor("order 301"));
    server->fill("301", 100);
    ASSERT_TRUE(rec.waitFor("trade 301"));
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 14));
    ASSERT_TRUE(rec.waitFor("order 301", 3));
    EXPECT_NE(std::string::npos, rec.with("order 301").back().find("status=10 traded=100 remain=400"));
    ASSERT_TRUE(server->waitFor("Cancel", 1));
    const auto sent = server->received("Cancel").at(0);
    EXPECT_EQ(sysOf("301"), sent.field(3));
    EXPECT_EQ("Sell", sent.field(6));
    setText(cancel.m_orderLocalRef, "nope");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&cancel, 15));
    ASSERT_TRUE(rec.waitFor("cancel nope -1 can't find your orderRef nope"));

    // A reject while "Submitting" answers the entry with the host's request id.
    server->setHoldPushes(true);
    auto r = order("302", 7, "00700", 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&r, 21));
    ASSERT_TRUE(server->waitFor("New", 2));
    server->push("302", "Reject");
    ASSERT_TRUE(rec.waitFor("insert 302 req=21 -1 insert order fail,reason is :price out of range"));
    EXPECT_TRUE(rec.with("order 302").empty());
}

TEST_F(iAsiaAdapter, RequestsWhileNotReadyAreRefused)
{
    startAdapter();
    server->setSilent(true);
    auto o = order("1", 7, "00700", 100, 1);
    adapter->stop();
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 5));
    ASSERT_TRUE(rec.waitFor("insert 1 req=5 -1 adapter is not ready"));
    EXPECT_EQ(-1, adapter->reqQryPosition(nullptr, 6));
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(nullptr, 7));
}

TEST_F(iAsiaAdapter, PositionAnswersHoldTheirFirstRowBack)
{
    IAsiaServer::Settings s;
    s.positionRows = 3;
    server.reset(new IAsiaServer(s));
    ASSERT_TRUE(server->start());
    login();
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 50));
    ASSERT_TRUE(rec.waitFor("position req=50", 3));
    EXPECT_EQ((std::vector<std::string>{"position req=50 0 00701", "position req=50 0 00702",
                                        "position req=50 0 00700 last"}),
              rec.with("position"));
    // No rows: one answer without a record.
    server.reset();
    IAsiaServer::Settings none;
    none.positionRows = 0;
    server.reset(new IAsiaServer(none));
    ASSERT_TRUE(server->start());
    rec.clear();
    login();
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 51));
    ASSERT_TRUE(rec.waitFor("position req=51 0 null last"));
    EXPECT_EQ(0u, adapter->openQueries());
}

TEST_F(iAsiaAdapter, FundsOrdersAndTrades)
{
    login();
    ASSERT_EQ(0, adapter->reqQryTradingAccount(nullptr, 60));
    ASSERT_TRUE(rec.waitFor("funds req=60 0 2 last"));
    EXPECT_EQ((std::vector<std::string>{"funds req=60 0 2", "funds req=60 0 3", "funds req=60 0 1",
                                        "funds req=60 0 2 last"}),
              rec.with("funds"));
    // The funds line went on the currency answer, long before the pause.
    ASSERT_TRUE(server->waitFor("MoneyReq", 1));
    EXPECT_EQ(1u, server->received("MoneyReq").size());

    for (const char* ref : {"71", "72"}) {
        auto o = order(ref, 7, "00700", 200, 10);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    }
    ASSERT_TRUE(rec.waitFor("order 72"));
    server->fill("71", 200);
    ASSERT_TRUE(rec.waitFor("trade 71"));
    ASSERT_EQ(0, adapter->reqQryOrder(nullptr, 61));
    ASSERT_TRUE(rec.waitFor("qorder req=61", 2));
    EXPECT_EQ((std::vector<std::string>{"qorder req=61 0 72 status=2", "qorder req=61 0 71 status=6 last"}),
              rec.with("qorder"));
    ASSERT_EQ(0, adapter->reqQryTrade(nullptr, 62));
    ASSERT_TRUE(rec.waitFor("qtrade req=62 0"));
    EXPECT_EQ(1u, rec.with("qtrade").size());
    EXPECT_NE(std::string::npos, rec.with("qtrade")[0].find("last"));
    // A request id still open is refused.
    server->setSilent(true);
    ASSERT_EQ(0, adapter->reqQryTrade(nullptr, 63));
    EXPECT_EQ(-1, adapter->reqQryTrade(nullptr, 63));
}

TEST_F(iAsiaAdapter, QueriesWithoutEndOrCutByTheLinkFailOnce)
{
    auto t = fastTiming();
    t.queryTimeout = std::chrono::milliseconds(200);
    adapter.reset(new AdapteriAsia_Trade(paramsFor(*server), t));
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(rec.waitFor("login 0"));
    server->setOmitEnd(true);
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 80));
    ASSERT_TRUE(rec.waitFor("position req=80 -1"));
    EXPECT_EQ("position req=80 -1 null last the iAsia broker did not end the query in time",
              rec.with("position req=80 -1")[0]);
    EXPECT_EQ(1u, rec.with("position req=80").size() - 1); // the one row that flowed, then the failure

    server->setOmitEnd(false);
    server->setDropInAnswer(true);
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 81));
    ASSERT_TRUE(rec.waitFor("position req=81 -1"));
    ASSERT_TRUE(rec.waitFor("disconnected"));
    EXPECT_EQ((std::vector<std::string>{"position req=81 -1 null last the link to the iAsia broker was lost"}),
              rec.with("position req=81"));
    EXPECT_EQ(0u, adapter->openQueries());
}

TEST_F(iAsiaAdapter, ReconnectsAndLogsInAgainAfterALinkLoss)
{
    login();
    server->dropLink();
    ASSERT_TRUE(rec.waitFor("disconnected"));
    ASSERT_TRUE(rec.waitFor("login 0", 2));
    EXPECT_EQ(AdapteriAsia_Trade::READY, adapter->status());
    auto o = order("401", 7, "00700", 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(rec.waitFor("order 401"));
}

TEST_F(iAsiaAdapter, OverlongLineDropsTheConnection)
{
    login();
    server->sendApi(std::string(70 * 1024, 'x'));
    ASSERT_TRUE(rec.waitFor("disconnected"));
    ASSERT_TRUE(rec.waitFor("login 0", 2));
}

TEST_F(iAsiaAdapter, StartsAgainAfterStopAndStopIsFinal)
{
    login();
    EXPECT_EQ(0, adapter->stop());
    EXPECT_EQ(AdapteriAsia_Trade::STOPPED, adapter->status());
    const std::size_t before = rec.lines().size();
    server->dropLink(); // a loss after the stop reports nothing
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(rec.waitFor("login 0", 2));
    EXPECT_TRUE(rec.with("disconnected").empty() || rec.lines().size() > before);
    ASSERT_EQ(0, adapter->stop());
    ASSERT_TRUE(server->waitForOpenConnections(0));
    const int threads = countEntries("/proc/self/task");
    const int fds = countEntries("/proc/self/fd");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, adapter->start());
        if (i % 10 == 0) server->dropLink(); // losses racing the stops
        ASSERT_EQ(0, adapter->stop());
    }
    // Every link closed at both ends: no thread or descriptor more than before.
    EXPECT_TRUE(server->waitForOpenConnections(0));
    EXPECT_TRUE(settlesAtMost("/proc/self/task", threads)) << countEntries("/proc/self/task") << " > " << threads;
    EXPECT_TRUE(settlesAtMost("/proc/self/fd", fds)) << countEntries("/proc/self/fd") << " > " << fds;
    rec.clear();
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(rec.waitFor("login 0"));
    const auto lines = rec.lines();
    for (const auto& l : lines) EXPECT_EQ(std::string::npos, l.find("disconnected")) << l;
}

TEST_F(iAsiaAdapter, AnotherLoginOnTheAccountEndsTheOrderAndTheQuery)
{
    login();
    server->setHoldPushes(true);
    auto o = order("501", 7, "00700", 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 31));
    ASSERT_TRUE(server->waitFor("New", 1));
    server->setSilent(true);
    ASSERT_EQ(0, adapter->reqQryPosition(nullptr, 32));
    server->sendApi("7\t501\tSys Msg\r\n");
    ASSERT_TRUE(rec.waitFor("insert 501 req=31 -1 Another user login this account"));
    server->sendApi("7\t0\tSys Msg\r\n");
    ASSERT_TRUE(rec.waitFor("position req=32 -1 null last Another user login this account"));
    EXPECT_NE(AdapteriAsia_Trade::READY, adapter->status());
}

} // namespace
