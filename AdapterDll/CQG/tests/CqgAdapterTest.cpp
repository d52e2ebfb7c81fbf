// Conversations with the control's stand-in through the factory-made adapter.
#include "CqgFixture.h"

#include <cfloat>
#include <cmath>
#include <thread>

namespace CqgTest {
namespace {

class CqgConversation : public CqgAdapterTest {};

TEST_F(CqgConversation, LoginComesAfterTheLastAccountsPositionsAndQueriesCoverTheConfiguredAccount)
{
    make();
    ASSERT_EQ(0, adapter->start());
    EXPECT_EQ(0, adapter->start()); // running already
    ASSERT_TRUE(recorder.take("connected")) << recorder.dump();
    ASSERT_TRUE(recorder.take("login 0 102")) << recorder.dump();
    EXPECT_EQ(0, adapter->join());

    AccountQryReq account{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&account, 7));
    ASSERT_TRUE(recorder.take("qry account req 7 error 0 [qry CQG NAV success] last demo 1000")) << recorder.dump();
    PositionQryReq position{};
    ASSERT_EQ(0, adapter->reqQryPosition(&position, 8));
    ASSERT_TRUE(recorder.take("qry position req 8 error 0 [qry CQG Position success] more UC1903 Long 3 CNY"))
        << recorder.dump();
    ASSERT_TRUE(recorder.take("qry position req 8 error 0 [qry CQG Position success] last CN1812 Short 1 USD"))
        << recorder.dump();

    // A second reload replaces the records instead of adding them again.
    CQGStandIn::reloadAccounts();
    ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&account, 9));
    ASSERT_TRUE(recorder.take("qry account req 9 error 0 [qry CQG NAV success] last")) << recorder.dump();
    ASSERT_EQ(0, adapter->reqQryPosition(&position, 10));
    ASSERT_TRUE(recorder.take("qry position req 10 error 0 [qry CQG Position success] more")) << recorder.dump();
    ASSERT_TRUE(recorder.take("qry position req 10 error 0 [qry CQG Position success] last")) << recorder.dump();
    EXPECT_FALSE(recorder.take("qry", nullptr, 200ms)) << recorder.dump();

    // Position changes of the same instrument leave one record.
    CQGStandIn::changePosition(101, {"F.US.CNZ18", 1, 4, 12, 0, 0, 0});
    PositionQryReq again{};
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(0, adapter->reqQryPosition(&again, 11));
        std::string line;
        ASSERT_TRUE(recorder.take("qry position req 11 error 0 [qry CQG Position success] last", &line));
        if (line.find("CN1812 Long 4") != std::string::npos) break;
        ASSERT_LT(i, 199) << line;
    }
}

TEST_F(CqgConversation, AnAdapterOfNoLoadedAccountAnswersNothing)
{
    make("nobody");
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
    AccountQryReq account{};
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(&account, 1));
    TradeQryReq trade{};
    ASSERT_EQ(0, adapter->reqQryTrade(&trade, 2));
    ASSERT_TRUE(recorder.take("qry trade req 2 error 0 [qry CQG Trade success] last null")) << recorder.dump();
    OrderQryReq orders{};
    EXPECT_EQ(-1, adapter->reqQryOrder(&orders, 3));
    const OrderInsert o = order("CN1812", Direction::Buy, 1, 10, "1");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 4));
    ASSERT_TRUE(recorder.take("insert req 4 error -1")) << recorder.dump();
}

TEST_F(CqgConversation, OrdersFillCancelAndAreListed)
{
    CQGStandIn::setAutoFill(true);
    startReady();
    const OrderInsert o = order("CN1812", Direction::Buy, 2, 12.5, "A1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.take("order A1 NoTradeQueueing 0/2 CN1812 demo")) << recorder.dump();
    ASSERT_TRUE(recorder.take("order A1 AllTraded 2/0 CN1812 demo")) << recorder.dump();
    ASSERT_TRUE(recorder.take("trade A1 F")) << recorder.dump();
    TradeQryReq trades{};
    ASSERT_EQ(0, adapter->reqQryTrade(&trades, 5));
    ASSERT_TRUE(recorder.take("qry trade req 5 error 0 [qry CQG Trade success] last F")) << recorder.dump();

    CQGStandIn::setAutoFill(false);
    const OrderInsert resting = order("GC1906", Direction::Sell, 1, 1300, "A2", OrderType::LimitStop);
    OrderInsert withStop = resting;
    withStop.m_stopPrice = 1290;
    ASSERT_EQ(0, adapter->reqOrderInsert(&withStop, 2));
    ASSERT_TRUE(recorder.take("order A2 NoTradeQueueing")) << recorder.dump();
    OrderCancel cancel{};
    setText(cancel.m_orderLocalRef, "A2");
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 3));
    ASSERT_TRUE(recorder.take("order A2 Canceled")) << recorder.dump();
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 4));
    ASSERT_TRUE(recorder.take("cancel req 4 error -1 [this order can't be canceled now]")) << recorder.dump();
    setText(cancel.m_orderLocalRef, "never");
    ASSERT_EQ(0, adapter->reqOrderCancel(&cancel, 5));
    ASSERT_TRUE(recorder.take("cancel req 5 error -1 [can't find order info in m_orderDirct]")) << recorder.dump();

    bool stopOrder = false;
    for (const auto& call : CQGStandIn::calls())
        stopOrder = stopOrder || call.rfind("CreateOrderByInstrumentName 4 F.US.GCEM19 1 2 1300", 0) == 0;
    EXPECT_TRUE(stopOrder);
}

TEST_F(CqgConversation, OrdersTheControlCannotTakeAreRefused)
{
    startReady();
    const OrderInsert first = order("CN1812", Direction::Buy, 1, 10, "dup");
    ASSERT_EQ(0, adapter->reqOrderInsert(&first, 1));
    struct Case {
        const char* reason;
        OrderInsert order;
    };
    OrderInsert noStop = order("CN1812", Direction::Buy, 1, 10, "s", OrderType::MarketStop);
    noStop.m_stopPrice = NAN;
    const Case cases[] = {
        {"order reference already used", order("CN1812", Direction::Buy, 1, 10, "dup")},
        {"instrument code names no known product and month", order("ES1812", Direction::Buy, 1, 10, "a")},
        {"instrument code names no known product and month", order("CN1813", Direction::Buy, 1, 10, "b")},
        {"direction is not buy or sell", order("CN1812", Direction::Short, 1, 10, "c")},
        {"order type is not market, limit, stop or stop-limit", order("CN1812", Direction::Buy, 1, 10, "d", OrderType::MarketAuction)},
        {"price is incorrect", order("CN1812", Direction::Buy, 1, -2147483648.0, "e")},
        {"price is incorrect", order("CN1812", Direction::Buy, 1, DBL_MAX, "f")},
        {"price is incorrect", order("CN1812", Direction::Buy, 1, NAN, "g")},
        {"price is incorrect", noStop},
    };
    int id = 10;
    for (const auto& c : cases) {
        EXPECT_EQ(-1, adapter->reqOrderInsert(&c.order, ++id)) << c.reason;
        EXPECT_TRUE(recorder.take("insert req " + std::to_string(id) + " error -1 [" + c.reason + "]")) << recorder.dump();
    }
    CQGStandIn::failNext("Place", true);
    const OrderInsert unplaced = order("CN1812", Direction::Buy, 1, 10, "p");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&unplaced, 30));
    EXPECT_TRUE(recorder.take("insert req 30 error -1 [placing the order failed]")) << recorder.dump();
    CQGStandIn::failNext("CreateOrderByInstrumentName", false);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&unplaced, 31));
    EXPECT_TRUE(recorder.take("insert req 31 error -1 [CreateOrderByInstrumentName fail]")) << recorder.dump();
    // A market order goes out without a price.
    const OrderInsert market = order("CN1812", Direction::Sell, 1, NAN, "m", OrderType::Market);
    EXPECT_EQ(0, adapter->reqOrderInsert(&market, 32));
}

TEST_F(CqgConversation, OrderQueryCarriesTheRequestIdAndCoversTheConfiguredAccount)
{
    startReady();
    OrderQryReq query{};
    ASSERT_EQ(0, adapter->reqQryOrder(&query, 50));
    ASSERT_TRUE(recorder.take("qry order req 50 error 0 [qry order success] last null")) << recorder.dump();
    CQGStandIn::changeOrder({102, "F.US.CNZ18", 1, 2, 4, 1, 0, 10, 0, "X9", ""});
    for (const char* ref : {"q1", "q2"}) {
        const OrderInsert o = order("CN1812", Direction::Buy, 1, 10, ref);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        ASSERT_TRUE(recorder.take(std::string("order ") + ref)) << recorder.dump();
    }
    ASSERT_EQ(0, adapter->reqQryOrder(&query, 51));
    ASSERT_TRUE(recorder.take("qry order req 51 error 0 [qry order success] more")) << recorder.dump();
    ASSERT_TRUE(recorder.take("qry order req 51 error 0 [qry order success] last")) << recorder.dump();
    for (const auto& l : recorder.lines()) EXPECT_EQ(std::string::npos, l.find("X9")) << l;
}

TEST_F(CqgConversation, FillsAreRaisedOnceAndOtherAccountsOrdersNotAtAll)
{
    startReady();
    CQGStandIn::setInvalidTimes(true);
    CQGStandIn::changeOrder({102, "F.US.CNZ18", 1, 2, 11, 1, 1, 10, 0, "X1", ""}, "G1", 10, 1);
    CQGStandIn::changeOrder({101, "F.US.CNZ18", 1, 2, 4, 3, 1, 10, 0, "X2", "mine"}, "G2", 10, 1);
    CQGStandIn::changeOrder({101, "F.US.CNZ18", 1, 2, 4, 3, 1, 10, 0, "X2", "mine"}, "G2", 10, 1);
    CQGStandIn::changeOrder({101, "F.US.CNZ18", 1, 2, 8, 3, 1, 10, 0, "X2", "mine"});
    CQGStandIn::changeOrder({101, "F.US.CNZ18", 1, 2, 11, 3, 3, 10, 0, "X2", "mine"}, "G3", 10, 2);
    ASSERT_TRUE(recorder.take("order mine PartTradedQueueing 1/2 CN1812 demo day 0")) << recorder.dump();
    ASSERT_TRUE(recorder.take("trade mine G2 1")) << recorder.dump();
    ASSERT_TRUE(recorder.take("order mine PartTradedQueueing 1/2")) << recorder.dump();
    ASSERT_TRUE(recorder.take("order mine AllTraded 3/0")) << recorder.dump();
    ASSERT_TRUE(recorder.take("trade mine G3 2")) << recorder.dump();
    for (const auto& l : recorder.lines()) ADD_FAILURE() << l;
    TradeQryReq trades{};
    ASSERT_EQ(0, adapter->reqQryTrade(&trades, 6));
    ASSERT_TRUE(recorder.take("qry trade req 6 error 0 [qry CQG Trade success] more G2")) << recorder.dump();
    ASSERT_TRUE(recorder.take("qry trade req 6 error 0 [qry CQG Trade success] last G3")) << recorder.dump();
}

TEST_F(CqgConversation, LostGatewayLogsOutAndItsReturnConnectsAgain)
{
    startReady();
    CQGStandIn::setDataConnection(1);
    ASSERT_TRUE(recorder.take("disconnected")) << recorder.dump();
    CQGStandIn::setGateway(1);
    ASSERT_TRUE(recorder.take("disconnected")) << recorder.dump();
    ASSERT_TRUE(recorder.take("logout -1 [CQG eConnectionStatus is down]")) << recorder.dump();
    CQGStandIn::setGateway(0);
    ASSERT_TRUE(recorder.take("connected")) << recorder.dump();
    CQGStandIn::reloadAccounts();
    ASSERT_TRUE(recorder.take("login 0 102")) << recorder.dump();
}

TEST_F(CqgConversation, RequestsBeforeStartAreRefusedAndStopLogsOut)
{
    make();
    const OrderInsert o = order("CN1812", Direction::Buy, 1, 10, "1");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 3));
    ASSERT_TRUE(recorder.take("insert req 3 error -1 [adapter is not ready]")) << recorder.dump();
    AccountQryReq account{};
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(&account, 1));
    EXPECT_EQ(-1, adapter->join());
    EXPECT_EQ(0, adapter->stop()); // nothing started: nothing said
    EXPECT_FALSE(recorder.take("logout", nullptr, 100ms));
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
    EXPECT_EQ(0, adapter->stop());
    ASSERT_TRUE(recorder.take("logout 0 [CQG Logout Success]", nullptr, 0ms)) << recorder.dump();
}

TEST_F(CqgConversation, ControlThatCannotBeMadeFailsTheStart)
{
    make();
    CQGStandIn::failNext("CreateCQGCEL", false);
    EXPECT_EQ(-1, adapter->start());
    ASSERT_TRUE(recorder.take("login -1  [start CQG UI fail]")) << recorder.dump();
    EXPECT_FALSE(adapter->isOnline());
    EXPECT_EQ(0, adapter->start());
    ASSERT_TRUE(recorder.take("login 0 102")) << recorder.dump();
}

TEST_F(CqgConversation, StartStopCyclesWithEventsInFlightLeaveNothingBehind)
{
    make();
    CQGStandIn::setAutoFill(true);
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(0, adapter->start());
        if (i % 5 == 0) {
            ASSERT_TRUE(recorder.take("login 0")) << recorder.dump();
            const OrderInsert o = order("CN1812", Direction::Buy, 1, 10, "c" + std::to_string(i));
            adapter->reqOrderInsert(&o, i);
            CQGStandIn::setGateway(1);
        }
        ASSERT_EQ(0, adapter->stop());
        ASSERT_TRUE(recorder.take("logout 0 [CQG Logout Success]", nullptr, 0ms)) << recorder.dump();
    }
    // Nothing of a stopped run arrives later.
    CQGStandIn::setGateway(0);
    CQGStandIn::reloadAccounts();
    EXPECT_FALSE(recorder.take("connected", nullptr, 200ms)) << recorder.dump();
}

TEST(CqgStandIn, TheControlAnswersOnlyOnItsOwnThread)
{
    CQG::ICQGCEL* control = nullptr;
    ASSERT_EQ(CQG::CQG_S_OK, CreateCQGCEL(&control));
    CQG::Result elsewhere = 0;
    std::thread other([&] { elsewhere = control->Startup(); });
    other.join();
    EXPECT_EQ(CQG::CQG_E_WRONG_THREAD, elsewhere);
    CQG::ICQGAccounts* accounts = nullptr;
    EXPECT_EQ(CQG::CQG_S_OK, control->get_Accounts(accounts));
    accounts->Release();
    control->Release();
}

} // namespace
} // namespace CqgTest
