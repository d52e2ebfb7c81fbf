// The account, position, position-detail, order and trade queries through the adapter: their
// texts by mode, their rows, and exactly one final answer for every accepted request.
#include "CiticFixture.h"

namespace CiticTest {

namespace {
const std::string kHead = "op_entrust_way:3,sysnode_id:2";
}

TEST_F(CiticAdapterTest, QueryTextsOfEveryMode)
{
    struct Case {
        int mode;
        std::function<int(TradeAdapter&)> call;
        int funcId;
        std::string text;
    };
    OrderQryReq today{};
    OrderQryReq history{};
    history.m_startDay = 20260101;
    history.m_endDay = 20260131;
    history.m_rowCount = 50;
    setText(history.m_posiStr, "00000050");
    OrderQryReq creditToday{};
    creditToday.m_queryFlag = 1;
    creditToday.m_instrumentKey.m_exchangeID = Exchange::SSE;
    TradeQryReq trades{};
    TradeQryReq creditTrades{};
    creditTrades.m_tradeMode = 1;
    creditTrades.m_instrumentKey.m_exchangeID = Exchange::SZSE;
    TradeQryReq tradeHistory{};
    tradeHistory.m_startDay = 20260101;
    tradeHistory.m_endDay = 20260102;
    PositionQryReq pos{};
    PositionQryReq creditPos{};
    creditPos.m_rowCount = 50;
    creditPos.m_instrumentKey.m_exchangeID = Exchange::SSE;
    PositionDetailsQryReq detail{};
    AccountQryReq fund{};
    const std::string stockOrder =
        ",op_branch_no:1100,branch_no:1100,asset_prop:7,user_token:TK9F3A7C21,client_id:C880001,identity_type:3,"
        "fund_account:880001,password:246810,op_station:ST01,stock_code:";
    const std::vector<Case> cases = {
        {1, [&](TradeAdapter& a) { return a.reqQryOrder(&today, 1); }, 333101,
         kHead + stockOrder + ",request_num:1000,position_str:"},
        {1, [&](TradeAdapter& a) { return a.reqQryOrder(&history, 1); }, 339303,
         kHead + stockOrder + ",request_num:50,position_str:00000050,start_date:20260101,end_date:20260131"},
        {1, [&](TradeAdapter& a) { return a.reqQryTrade(&trades, 1); }, 333102,
         kHead + ",op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:1000,position_str:"},
        {1, [&](TradeAdapter& a) { return a.reqQryTrade(&tradeHistory, 1); }, 339304,
         kHead + ",op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:1000,position_str:,start_date:20260101,end_date:20260102"},
        {1, [&](TradeAdapter& a) { return a.reqQryPosition(&pos, 1); }, 333104,
         "op_entrust_way:3,sysnode_id:2,op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,stock_code:,request_num:1000,op_station:ST01"},
        {1, [&](TradeAdapter& a) { return a.reqQryTradingAccount(&fund, 1); }, 332255,
         kHead + ",branch_no:1100,fund_account:880001,password:246810,op_station:ST01"},
        {2, [&](TradeAdapter& a) { return a.reqQryOrder(&today, 1); }, 338020,
         kHead + ",fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:1000,position_str:"},
        {2, [&](TradeAdapter& a) { return a.reqQryOrder(&history, 1); }, 339800,
         kHead + ",fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:50,position_str:00000050,start_date:20260101,end_date:20260131"},
        {2, [&](TradeAdapter& a) { return a.reqQryTrade(&trades, 1); }, 338021,
         kHead + ",fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:1000,position_str:"},
        {2, [&](TradeAdapter& a) { return a.reqQryTrade(&tradeHistory, 1); }, 339801,
         kHead + ",fund_account:880001,password:246810,op_station:ST01,stock_code:,request_num:1000,position_str:,start_date:20260101,end_date:20260102"},
        {2, [&](TradeAdapter& a) { return a.reqQryPosition(&pos, 1); }, 338023,
         "op_entrust_way:3,sysnode_id:2,op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,op_station:ST01"},
        {2, [&](TradeAdapter& a) { return a.reqQryTradingAccount(&fund, 1); }, 338022,
         kHead + ",branch_no:1100,fund_account:880001,password:246810,op_station:ST01"},
        {3, [&](TradeAdapter& a) { return a.reqQryOrder(&creditToday, 1); }, 335103,
         kHead + ",op_branch_no:1100,branch_no:1100,user_token:TK9F3A7C21,client_id:C880001,fund_account:880001,password:246810,"
                 "op_station:ST01,stock_code:,request_num:1000,position_str:,exchange_type:1,asset_prop:7,action_in:1,locate_entrust_no:"},
        {3, [&](TradeAdapter& a) { return a.reqQryOrder(&history, 1); }, 339313,
         kHead + ",op_branch_no:1100,branch_no:1100,user_token:TK9F3A7C21,client_id:C880001,fund_account:880001,password:246810,"
                 "op_station:ST01,stock_code:,request_num:50,position_str:00000050,start_date:20260101,end_date:20260131"},
        {3, [&](TradeAdapter& a) { return a.reqQryTrade(&creditTrades, 1); }, 335104,
         kHead + ",op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,op_station:ST01,asset_prop:7,"
                 "stock_code:,request_num:1000,position_str:,exchange_type:2"},
        {3, [&](TradeAdapter& a) { return a.reqQryPosition(&creditPos, 1); }, 335102,
         "op_entrust_way:3,asset_prop:7,sysnode_id:2,op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,"
         "stock_code:,op_station:ST01,request_num:50,position_str:,exchange_type:1"},
        {3, [&](TradeAdapter& a) { return a.reqQryPositionDetails(&detail, 1); }, 335505,
         kHead + ",op_branch_no:1100,branch_no:1100,fund_account:880001,password:246810,op_station:ST01,asset_prop:7,"
                 "request_num:1000,position_str:"},
        {3, [&](TradeAdapter& a) { return a.reqQryTradingAccount(&fund, 1); }, 335504,
         kHead + ",branch_no:1100,fund_account:880001,password:246810,op_station:ST01"},
    };
    int mode = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.funcId);
        if (c.mode != mode) {
            if (adapter) adapter->stop();
            adapter.reset();
            startReady(c.mode);
            mode = c.mode;
        }
        service.clearRequests();
        ASSERT_EQ(0, c.call(*adapter));
        ASSERT_TRUE(service.waitRequests(c.funcId, 1));
        EXPECT_EQ(c.text, service.requests(c.funcId).at(0).text);
    }
}

TEST_F(CiticAdapterTest, CreditQueryChecks)
{
    startReady(3);
    OrderQryReq o{};
    o.m_startDay = 20260101;
    o.m_endDay = 20260102;
    setText(o.m_orderSysRef, "1001");
    EXPECT_EQ(-1, adapter->reqQryOrder(&o, 1));
    OrderQryReq flag{};
    flag.m_queryFlag = 2;
    EXPECT_EQ(-1, adapter->reqQryOrder(&flag, 1));
    TradeQryReq t{};
    EXPECT_EQ(-1, adapter->reqQryTrade(&t, 1)); // m_tradeMode 0
    t.m_tradeMode = 1;
    t.m_startDay = 20260101;
    EXPECT_EQ(-1, adapter->reqQryTrade(&t, 1));
    PositionQryReq p{};
    p.m_instrumentKey.m_exchangeID = Exchange::HKEX;
    EXPECT_EQ(-1, adapter->reqQryPosition(&p, 1));
    PositionDetailsQryReq d{};
    setText(d.m_accountID, "880001"); // unlike the others, even the configured account is refused
    EXPECT_EQ(-1, adapter->reqQryPositionDetails(&d, 1));
    AccountQryReq a{};
    setText(a.m_accountID, "770001");
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(&a, 1));
    OrderQryReq forged{};
    setText(forged.m_posiStr, "1,request_num:99999");
    EXPECT_EQ(-1, adapter->reqQryOrder(&forged, 1));
    adapter->stop();
    adapter.reset();
    startReady(1);
    EXPECT_EQ(-1, adapter->reqQryPositionDetails(&d, 1)); // credit accounts only
    EXPECT_TRUE(service.requests(335505).empty());
}

TEST_F(CiticAdapterTest, EveryQueryAnswersOnceWithRowsNoneRefusedOrAnUnreachableLastRow)
{
    startReady(1);
    for (int i = 0; i < 3; ++i) place(order("600000", Exchange::SSE, Direction::Buy, 100, 10, "Q" + std::to_string(i)));
    const std::string first = service.entrustNoOf("Q0");
    service.fill(first, 100, 10);
    OrderQryReq o{};
    ASSERT_EQ(0, adapter->reqQryOrder(&o, 11));
    ASSERT_TRUE(recorder.take("qry order req 11 error 0 [] more " + first + " 00000001"));
    ASSERT_TRUE(recorder.take("qry order req 11 error 0 [] more"));
    ASSERT_TRUE(recorder.take("qry order req 11 error 0 [] last"));
    // Paging: the second page starts after the position of the first.
    o.m_rowCount = 2;
    setText(o.m_posiStr, "00000002");
    ASSERT_EQ(0, adapter->reqQryOrder(&o, 12));
    ASSERT_TRUE(recorder.take("qry order req 12 error 0 [] last " + service.entrustNoOf("Q2") + " 00000003"));

    struct Fault {
        const char* name;
        std::function<void()> arm;
        std::vector<std::string> answers;
    };
    TradeQryReq t{};
    PositionQryReq p{};
    AccountQryReq a{};
    const std::vector<Fault> faults = {
        {"no row", [&] { service.noRows(333102); }, {"qry trade req 21 error 0 [] last null"}},
        {"refused", [&] { service.refuse(333102, -7, "查询过于频繁"); }, {"qry trade req 21 error -1 [查询过于频繁] last null"}},
        {"last row unreachable", [&] { service.unreachableRow(333102, -1); }, {"qry trade req 21 error 0 [] last null"}},
        {"refused position", [&] { service.refuse(333104, -7, "系统忙"); }, {"qry position req 22 error -1 [系统忙] last null"}},
        {"first position unreachable", [&] { service.unreachableRow(333104, 0); }, {"qry position req 22 error 0 [] last 000001 500"}},
        {"refused account", [&] { service.refuse(332255, -7, "系统忙"); }, {"qry fund req 23 error -1 [系统忙] last null"}},
        {"refused order", [&] { service.refuse(333101, -7, "系统忙"); }, {"qry order req 11 error -1 [系统忙] last null"}},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.name);
        recorder.clear();
        f.arm();
        const char* kind = f.answers[0].c_str() + 4;
        if (std::string(kind).compare(0, 5, "trade") == 0)
            ASSERT_EQ(0, adapter->reqQryTrade(&t, 21));
        else if (std::string(kind).compare(0, 8, "position") == 0)
            ASSERT_EQ(0, adapter->reqQryPosition(&p, 22));
        else if (std::string(kind).compare(0, 4, "fund") == 0)
            ASSERT_EQ(0, adapter->reqQryTradingAccount(&a, 23));
        else
            ASSERT_EQ(0, adapter->reqQryOrder(&o, 11));
        for (const auto& want : f.answers) ASSERT_TRUE(recorder.take(want)) << want;
        // Nothing more comes for the request: a later one answers after it.
        ASSERT_EQ(0, adapter->reqQryTradingAccount(&a, 99));
        ASSERT_TRUE(recorder.take("qry fund req 99 error 0 [] last 100000"));
        // (The orders' own pushes may still come in meanwhile: only answers count here.)
        EXPECT_EQ(0, recorder.count("qry "));
    }
    // One fill: one row, the last.
    ASSERT_EQ(0, adapter->reqQryTrade(&t, 24));
    ASSERT_TRUE(recorder.take("qry trade req 24 error 0 [] last B1 100"));
}

TEST_F(CiticAdapterTest, CreditAndOptionRowsThroughTheAdapter)
{
    startReady(3);
    PositionDetailsQryReq d{};
    std::vector<std::string> lines;
    ASSERT_EQ(0, adapter->reqQryPositionDetails(&d, 31));
    ASSERT_TRUE(recorder.take("qry detail req 31 error 0 [] more C7001 1000"));
    ASSERT_TRUE(recorder.take("qry detail req 31 error 0 [] last C7002 300"));
    AccountQryReq a{};
    AccountQryRsp got{};
    adapter->sigQryTradingAccount.connect([&](const AccountQryRsp* r, const RspInfo*, bool) {
        if (r) got = *r;
        recorder.add("copied");
    });
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&a, 32));
    ASSERT_TRUE(recorder.take("qry fund req 32 error 0 [] last 300"));
    ASSERT_TRUE(recorder.take("copied"));
    EXPECT_EQ("880001", textOf(got.m_accountInfo.m_accountID));
    EXPECT_EQ(70000, got.m_accountInfo.m_debt);
    EXPECT_EQ(Currency::CNY, got.m_accountInfo.m_currency);
    adapter->stop();
    adapter.reset();

    startReady(2);
    PositionQryReq p{};
    PositionQryRsp put{};
    adapter->sigQryPosition.connect([&](const PositionQryRsp* r, const RspInfo*, bool last) {
        if (r && last) put = *r;
        if (last) recorder.add("copied");
    });
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 33));
    ASSERT_TRUE(recorder.take("qry position req 33 error 0 [] more 10002001 10"));
    ASSERT_TRUE(recorder.take("qry position req 33 error 0 [] last 10002002 5"));
    ASSERT_TRUE(recorder.take("copied"));
    EXPECT_EQ(PositionDirection::Short, put.m_positionStatics.m_direction);
    EXPECT_EQ(InstrumentType::StockOptionsPut, put.m_positionStatics.m_instrumentType);
}

} // namespace CiticTest
