// Trading conversations with the loopback trader front through the factory-made adapter.
#include "CtpFixture.h"

#include <cstring>
#include <thread>

namespace CtpTest {
namespace {

using Wire = CtpWire::MsgType;

class CtpTradeTest : public CtpAdapterTest {};

class CtpTradeOrderOfReports : public CtpAdapterTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CtpTradeOrderOfReports, OrderIsAnsweredWithOrderAndTradeReportsCarryingFrontSessionAndReference)
{
    front.setAutoFill(true);
    front.setTradeBeforeOrder(GetParam());
    startTrade();
    const OrderInsert o = order("cu1805", Direction::Buy, 2, 50000, "7", OffsetFlag::CloseYesterday);
    const OrderInsert before = o;
    ASSERT_EQ(0, trade->reqOrderInsert(&o, 11));
    // The host's record stays as it was: the ids reach it in the reports.
    EXPECT_EQ(0, std::memcmp(&before, &o, sizeof o));
    std::string line;
    if (GetParam()) {
        ASSERT_TRUE(recorder.take("trade 7 2 cu1805", &line)) << recorder.dump();
        EXPECT_EQ("trade 7 2 cu1805 offset CloseYesterday", line);
        ASSERT_TRUE(recorder.take("order 7 AllTraded 2/0 front 1 session ", &line)) << recorder.dump();
    } else {
        ASSERT_TRUE(recorder.take("order 7 NoTradeQueueing 0/2 front 1 session ", &line)) << recorder.dump();
        EXPECT_NE(std::string::npos, line.find("offset CloseYesterday"));
        ASSERT_TRUE(recorder.take("order 7 AllTraded 2/0", &line)) << recorder.dump();
        ASSERT_TRUE(recorder.take("trade 7 2 cu1805 offset CloseYesterday")) << recorder.dump();
    }
    const auto sent = front.requests().back();
    ASSERT_EQ(Wire::ReqOrderInsert, sent.type);
    CThostFtdcInputOrderField wire;
    std::memcpy(&wire, sent.body.data(), sizeof wire);
    EXPECT_STREQ("9999", wire.BrokerID);
    EXPECT_STREQ("demo", wire.InvestorID);
    EXPECT_EQ('2', wire.OrderPriceType);
    EXPECT_EQ('0', wire.Direction);
    EXPECT_EQ('4', wire.CombOffsetFlag[0]);
    EXPECT_EQ('1', wire.CombHedgeFlag[0]);
    EXPECT_EQ('3', wire.TimeCondition);
    EXPECT_EQ(0, wire.StopPrice);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, CtpTradeOrderOfReports, ::testing::Values(false, true));

TEST_F(CtpTradeTest, RefusedOrderIsAnsweredWithTheHostsRequestId)
{
    startTrade();
    front.rejectNextOrder(31);
    const OrderInsert o = order("cu1805", Direction::Sell, 1, 50000, "8");
    ASSERT_EQ(0, trade->reqOrderInsert(&o, 12));
    // The answer to the request and the refusal pushed after it.
    ASSERT_TRUE(recorder.take("insert req 12 error 31 ref 8")) << recorder.dump();
    ASSERT_TRUE(recorder.take("insert req 12 error 31 ref 8")) << recorder.dump();
}

TEST_F(CtpTradeTest, OrdersCtpCannotCarryAreRefusedBeforeSending)
{
    startTrade();
    struct Case {
        const char* what;
        OrderInsert order;
    };
    std::vector<Case> cases = {
        {"reference over 12 characters", order("cu1805", Direction::Buy, 1, 1, "1234567890123")},
        {"stop order", order("cu1805", Direction::Buy, 1, 1, "1", OffsetFlag::Open, OrderType::MarketStop)},
        {"short direction", order("cu1805", Direction::Short, 1, 1, "2")},
        {"no open or close", order("cu1805", Direction::Buy, 1, 1, "3", OffsetFlag::NA)},
    };
    for (const auto& c : cases) EXPECT_EQ(-1, trade->reqOrderInsert(&c.order, 1)) << c.what;
    EXPECT_EQ(-1, trade->reqOrderInsert(nullptr, 1));
    EXPECT_EQ(0u, requestsOf(CtpFront::Trade, Wire::ReqOrderInsert));
    // Twelve characters still go.
    const OrderInsert fits = order("cu1805", Direction::Buy, 1, 1, "123456789012");
    EXPECT_EQ(0, trade->reqOrderInsert(&fits, 1));
}

TEST_F(CtpTradeTest, CancelNamesTheOrderByFrontSessionAndReference)
{
    startTrade();
    const OrderInsert o = order("cu1805", Direction::Buy, 3, 50000, "21");
    ASSERT_EQ(0, trade->reqOrderInsert(&o, 1));
    std::string line;
    ASSERT_TRUE(recorder.take("order 21 NoTradeQueueing", &line)) << recorder.dump();
    const int session = std::stoi(line.substr(line.find("session ") + 8));

    OrderCancel cancel{};
    setText(cancel.m_orderLocalRef, "21");
    cancel.m_frontID = 1;
    cancel.m_sessionID = session;
    setText(cancel.m_actionLocalRef, "77");
    ASSERT_EQ(0, trade->reqOrderCancel(&cancel, 5));
    ASSERT_TRUE(recorder.take("order 21 Canceled")) << recorder.dump();
    CThostFtdcInputOrderActionField wire;
    std::memcpy(&wire, front.requests().back().body.data(), sizeof wire);
    EXPECT_EQ(77, wire.OrderActionRef);
    EXPECT_EQ('0', wire.ActionFlag);

    // Once more: nothing to cancel; both answers carry the request id.
    setText(cancel.m_actionLocalRef, "not a number");
    ASSERT_EQ(0, trade->reqOrderCancel(&cancel, 6));
    ASSERT_TRUE(recorder.take("cancel req 6 error 26 ref 21")) << recorder.dump();
    ASSERT_TRUE(recorder.take("cancel req 6 error 26 ref 21")) << recorder.dump();
    std::memcpy(&wire, front.requests().back().body.data(), sizeof wire);
    EXPECT_EQ(0, wire.OrderActionRef);
}

TEST_F(CtpTradeTest, QueriesAnswerRowByRowOrOnceWithoutARow)
{
    front.setAutoFill(true);
    startTrade();
    TradeQryReq tradeQry{};
    ASSERT_EQ(0, trade->reqQryTrade(&tradeQry, 40));
    ASSERT_TRUE(recorder.take("qry trade req 40 error 0 last null")) << recorder.dump();

    for (const char* ref : {"1", "2"}) {
        const OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, ref);
        ASSERT_EQ(0, trade->reqOrderInsert(&o, 1));
        ASSERT_TRUE(recorder.take(std::string("trade ") + ref)) << recorder.dump();
    }
    ASSERT_EQ(0, trade->reqQryTrade(&tradeQry, 41));
    ASSERT_TRUE(recorder.take("qry trade req 41 error 0 more 1")) << recorder.dump();
    ASSERT_TRUE(recorder.take("qry trade req 41 error 0 last 2")) << recorder.dump();
    OrderQryReq orderQry{};
    ASSERT_EQ(0, trade->reqQryOrder(&orderQry, 42));
    ASSERT_TRUE(recorder.take("qry order req 42 error 0 last 2")) << recorder.dump();

    // Empty request ids: the configured broker and investor go out.
    PositionQryReq positionQry{};
    ASSERT_EQ(0, trade->reqQryPosition(&positionQry, 43));
    ASSERT_TRUE(recorder.take("qry position req 43 error 0 last cu1805 Long 2")) << recorder.dump();
    CThostFtdcQryInvestorPositionField wire;
    std::memcpy(&wire, front.requests().back().body.data(), sizeof wire);
    EXPECT_STREQ("9999", wire.BrokerID);
    EXPECT_STREQ("demo", wire.InvestorID);

    AccountQryReq accountQry{};
    setText(accountQry.m_userID, "8888");
    ASSERT_EQ(0, trade->reqQryTradingAccount(&accountQry, 44));
    ASSERT_TRUE(recorder.take("qry account req 44 error 0 last 900000 CNY")) << recorder.dump();
    CThostFtdcQryTradingAccountField account;
    std::memcpy(&account, front.requests().back().body.data(), sizeof account);
    EXPECT_STREQ("8888", account.BrokerID);

    // Rows that carry an error report it.
    front.setRowError(Wire::ReqQryTrade, 55);
    ASSERT_EQ(0, trade->reqQryTrade(&tradeQry, 45));
    ASSERT_TRUE(recorder.take("qry trade req 45 error 55 more 1")) << recorder.dump();
}

TEST_F(CtpTradeTest, CallbacksWithoutTheirRecordRaiseNothing)
{
    startTrade();
    front.sendRaw(CtpFront::Trade, CtpWire::RtnOrder, 0, true, nullptr, nullptr, 0);
    front.sendRaw(CtpFront::Trade, CtpWire::RtnTrade, 0, true, nullptr, nullptr, 0);
    front.sendRaw(CtpFront::Trade, CtpWire::ErrRtnOrderInsert, 0, true, nullptr, nullptr, 0);
    const OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "9");
    ASSERT_EQ(0, trade->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.take("order 9")) << recorder.dump();
    for (const auto& l : recorder.lines()) ADD_FAILURE() << l;
}

TEST_F(CtpTradeTest, LostFrontIsReportedAndTheNextConnectionLogsInAgain)
{
    startTrade();
    front.dropLinks(0x1001);
    ASSERT_TRUE(recorder.take("disconnected 4097")) << recorder.dump();
    ASSERT_TRUE(recorder.take("connected " + front.tradeAddress())) << recorder.dump();
    ASSERT_TRUE(recorder.take("login 0 demo front 1")) << recorder.dump();
    EXPECT_TRUE(trade->isOnline());
    EXPECT_EQ(2u, requestsOf(CtpFront::Trade, Wire::ReqUserLogin));
}

TEST_F(CtpTradeTest, RefusedLoginIsAnsweredAndLeavesTheAdapterOffline)
{
    front.refuseLogin(3);
    makeTrade();
    ASSERT_EQ(0, trade->start());
    ASSERT_TRUE(recorder.take("login 3")) << recorder.dump();
    EXPECT_FALSE(trade->isOnline());
    EXPECT_EQ(-1, trade->join());
    EXPECT_EQ(-1, trade->start());
}

TEST_F(CtpTradeTest, LoginSendsNoPasswordToTheJournalAndConfirmsTheSettlementWhenAsked)
{
    startTrade({{"confirm", "true"}, {"userID", "demo"}});
    ASSERT_TRUE(front.waitRequests(CtpFront::Trade, Wire::ReqSettlementInfoConfirm, 1));
    bool sawLogin = false;
    for (const auto& call : ctpTraderStandInCalls()) {
        if (call.operation == "CreateFtdcTraderApi") {
            EXPECT_EQ(0u, call.text.rfind("Trade_CTP_demo_", 0)) << call.text;
        }
        if (call.operation != "ReqUserLogin") continue;
        sawLogin = true;
        const std::string bytes(call.record.begin(), call.record.end());
        EXPECT_EQ(std::string::npos, bytes.find("secret"));
    }
    EXPECT_TRUE(sawLogin);
}

TEST_F(CtpTradeTest, UserIdEntersTheFlowPathAsOneSafeName)
{
    front.setCredentials("9999", "../up/x", "secret");
    startTrade({{"userID", "../up/x"}});
    for (const auto& call : ctpTraderStandInCalls()) {
        if (call.operation != "CreateFtdcTraderApi") continue;
        EXPECT_EQ(std::string::npos, call.text.find('/')) << call.text;
        EXPECT_EQ(0u, call.text.rfind("Trade_CTP_", 0)) << call.text;
    }
}

TEST_F(CtpTradeTest, RequestsWhileStoppedAreRefused)
{
    makeTrade();
    const OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "1");
    EXPECT_EQ(-1, trade->reqOrderInsert(&o, 1));
    TradeQryReq q{};
    EXPECT_EQ(-1, trade->reqQryTrade(&q, 1));
    EXPECT_EQ(0, trade->stop());
}

TEST_F(CtpTradeTest, HundredStartStopCyclesRacingAnswersLeaveNothingBehind)
{
    makeTrade();
    front.setAutoFill(true);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, trade->start());
        if (i % 10 == 0) {
            ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
            // Answers on their way while stop releases the API.
            const OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, std::to_string(i));
            trade->reqOrderInsert(&o, i);
            front.dropLinks(0x1001);
        }
        ASSERT_EQ(0, trade->stop());
        EXPECT_FALSE(trade->isOnline());
    }
    EXPECT_EQ(0, ctpTraderStandInCounts().liveObjects);
    EXPECT_EQ(0, ctpTraderStandInCounts().runningThreads);
    // Nothing arrives after the last stop returned.
    const std::size_t seen = recorder.lines().size();
    front.dropLinks(0x1001);
    EXPECT_FALSE(recorder.take("never", nullptr, 200ms));
    EXPECT_EQ(seen, recorder.lines().size());
}

TEST_F(CtpTradeTest, StopFromAnotherThreadWhileRequestsRunIsSafe)
{
    startTrade();
    std::atomic<bool> done{false};
    std::thread sender([&] {
        int n = 0;
        while (!done) {
            const OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, std::to_string(++n % 1000));
            trade->reqOrderInsert(&o, n);
        }
    });
    ASSERT_TRUE(recorder.take("order")) << recorder.dump();
    EXPECT_EQ(0, trade->stop());
    done = true;
    sender.join();
    EXPECT_EQ(0, ctpTraderStandInCounts().contractViolations);
}

} // namespace
} // namespace CtpTest
