// Orders and cancels in the three modes: the request texts byte for byte, the insert answers,
// and the pushed order and fill reports in every order of arrival.
#include "CiticFixture.h"

namespace CiticTest {

namespace {
const std::string kAccount = "op_entrust_way:3,sysnode_id:2,fund_account:880001,password:246810,op_station:ST01";
}

TEST_F(CiticAdapterTest, OrderTextsOfEveryModeAndSide)
{
    struct Case {
        int mode;
        OrderInsert order;
        int funcId;
        std::string rest; // after the account part
    };
    auto o = [](const char* code, Exchange ex, Direction d, int vol, double price, const char* ref, HedgeFlag hedge = HedgeFlag::NA,
                OffsetFlag offset = OffsetFlag::NA) {
        OrderInsert x = order(code, ex, d, vol, price, ref);
        x.m_hedgeFlag = hedge;
        x.m_offsetFlag = offset;
        return x;
    };
    const std::vector<Case> cases = {
        {1, o("000001", Exchange::SZSE, Direction::Sell, 100, 10.5, "S1"), 333002,
         ",exchange_type:2,stock_code:000001,entrust_price:10.50000,entrust_bs:2,entrust_prop:0,entrust_amount:100,batch_no:S1"},
        {1, o("600000", Exchange::SSE, Direction::Buy, 200, 9.87654321, "S2"), 333002,
         ",exchange_type:1,stock_code:600000,entrust_price:9.87654,entrust_bs:1,entrust_prop:0,entrust_amount:200,batch_no:S2"},
        {1, o("510050", Exchange::SSE, Direction::ETFPur, 900000, 0, "S3"), 333012,
         ",exchange_type:1,stock_code:510050,entrust_bs:1,entrust_prop:N,entrust_amount:900000,batch_no:S3"},
        {1, o("159919", Exchange::SZSE, Direction::ETFRed, 900000, 0, "S4"), 333013,
         ",exchange_type:2,stock_code:159919,entrust_bs:2,entrust_prop:N,entrust_amount:900000,batch_no:S4"},
        {2, o("10002001", Exchange::SSE, Direction::Buy, 3, 0.215, "O1", HedgeFlag::NA, OffsetFlag::Open), 338011,
         ",exchange_type:1,option_code:10002001,opt_entrust_price:0.21500,entrust_bs:1,entrust_oc:O,entrust_prop:0,entrust_amount:3,batch_no:O1"},
        {2, o("10002001", Exchange::SSE, Direction::Covered, 1, 0.3, "O2", HedgeFlag::NA, OffsetFlag::Close), 338011,
         ",exchange_type:1,option_code:10002001,opt_entrust_price:0.30000,entrust_bs:1,covered_flag:1,entrust_oc:C,entrust_prop:0,entrust_amount:1,batch_no:O2"},
        {2, o("90000001", Exchange::SZSE, Direction::Covered, 2, 0.1, "O3", HedgeFlag::NA, OffsetFlag::Open), 338011,
         ",exchange_type:2,option_code:90000001,opt_entrust_price:0.10000,entrust_bs:2,covered_flag:1,entrust_oc:O,entrust_prop:0,entrust_amount:2,batch_no:O3"},
        {3, o("600000", Exchange::SSE, Direction::MarginTrade, 100, 10, "C1", HedgeFlag::Margin), 335002,
         ",exchange_type:1,asset_prop:7,stock_code:600000,entrust_price:10.00000,entrust_prop:0,entrust_bs:1,entrust_type:6,entrust_amount:100,batch_no:C1"},
        {3, o("600000", Exchange::SSE, Direction::ShortSell, 100, 10, "C2", HedgeFlag::SpecialShort), 335002,
         ",exchange_type:1,asset_prop:7,stock_code:600000,entrust_price:10.00000,entrust_prop:0,entrust_bs:2,entrust_type:7,cashgroup_prop:2,entrust_amount:100,batch_no:C2"},
        {3, o("000001", Exchange::SZSE, Direction::RepayStock, 100, 10, "C3", HedgeFlag::Short), 335002,
         ",exchange_type:2,asset_prop:7,stock_code:000001,entrust_price:10.00000,entrust_prop:0,entrust_bs:1,entrust_type:7,entrust_amount:100,batch_no:C3"},
        {3, o("600000", Exchange::SSE, Direction::CollateralSell, 100, 10, "C4", HedgeFlag::Collateral), 335002,
         ",exchange_type:1,asset_prop:7,stock_code:600000,entrust_price:10.00000,entrust_prop:0,entrust_bs:2,entrust_type:0,entrust_amount:100,batch_no:C4"},
        {3, o("600000", Exchange::SSE, Direction::DirectRepayStock, 100, 10, "C5", HedgeFlag::SpecialShort), 335511,
         ",exchange_type:1,asset_prop:7,stock_code:600000,withdraw_flag:0,entrust_amount:100"},
    };
    int mode = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(textOf(c.order.m_orderLocalRef));
        if (c.mode != mode) {
            if (adapter) adapter->stop();
            adapter.reset();
            startReady(c.mode);
            mode = c.mode;
        }
        service.clearRequests();
        ASSERT_EQ(0, adapter->reqOrderInsert(&c.order, 7));
        ASSERT_TRUE(service.waitRequests(c.funcId, 1));
        const auto sent = service.requests(c.funcId);
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(kAccount + c.rest, sent[0].text);
        if (c.funcId != 335511) {
            EXPECT_TRUE(recorder.take("order " + textOf(c.order.m_orderLocalRef) + " "));
        }
    }
}

TEST_F(CiticAdapterTest, CreditChecksRefuseBeforeAnythingIsSent)
{
    startReady(3);
    auto base = [] {
        OrderInsert x = order("600000", Exchange::SSE, Direction::MarginTrade, 100, 10, "R1");
        x.m_hedgeFlag = HedgeFlag::Margin;
        return x;
    };
    const std::vector<std::pair<const char*, std::function<void(OrderInsert&)>>> refused = {
        {"other user", [](OrderInsert& x) { setText(x.m_userID, "770001"); }},
        {"other account", [](OrderInsert& x) { setText(x.m_accountID, "770001"); }},
        {"market order", [](OrderInsert& x) { x.m_orderType = OrderType::Market; }},
        {"FAK", [](OrderInsert& x) { x.m_orderAttr = OrderAttr::FAK; }},
        {"HKEX", [](OrderInsert& x) { x.m_instrumentKey.m_exchangeID = Exchange::HKEX; }},
        {"collateral buying on margin", [](OrderInsert& x) { x.m_hedgeFlag = HedgeFlag::Collateral; }},
        {"short repaying margin", [](OrderInsert& x) {
             x.m_hedgeFlag = HedgeFlag::Short;
             x.m_direction = Direction::DirectRepayStock;
         }},
        {"no hedge flag", [](OrderInsert& x) { x.m_hedgeFlag = HedgeFlag::NA; }},
        {"forged code", [](OrderInsert& x) { setText(x.m_instrumentKey.m_instrumentID, "600000,entrust_amount:100000"); }},
        {"forged reference", [](OrderInsert& x) { setText(x.m_orderLocalRef, "R1\nX"); }},
        {"no reference", [](OrderInsert& x) { setText(x.m_orderLocalRef, ""); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.first);
        OrderInsert x = base();
        c.second(x);
        EXPECT_EQ(-1, adapter->reqOrderInsert(&x, 1));
    }
    OrderInsert ok = base();
    setText(ok.m_userID, "880001");
    ok.m_orderType = OrderType::Limit;
    ok.m_orderAttr = OrderAttr::DAY;
    EXPECT_EQ(0, adapter->reqOrderInsert(&ok, 1));
    EXPECT_TRUE(recorder.take("order R1 "));
    EXPECT_EQ(1u, service.requests(335002).size());
}

TEST_F(CiticAdapterTest, RefusedOrdersAnswerOnceAndKeepTheirReferenceFree)
{
    startReady(1);
    // A bad market or side is refused before the book: the same reference can be used again.
    OrderInsert bad = order("600000", Exchange::HKEX, Direction::Buy, 100, 10, "A1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&bad, 41));
    EXPECT_TRUE(recorder.take("insert refused req 41 error -1 [exchange type error] A1"));
    OrderInsert side = order("600000", Exchange::SSE, Direction::MarginTrade, 100, 10, "A1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&side, 42));
    EXPECT_TRUE(recorder.take("insert refused req 42 error -1 [direction not supported in stockMode] A1"));
    OrderInsert good = order("600000", Exchange::SSE, Direction::Buy, 100, 10, "A1");
    place(good);
    // The same reference again is refused and not sent.
    ASSERT_EQ(0, adapter->reqOrderInsert(&good, 43));
    EXPECT_TRUE(recorder.take("insert refused req 43 error -1 [repeat orderRef] A1"));
    // The service's refusal carries its text (GBK there, UTF-8 here).
    service.refuse(333002, -120, "可用资金不足");
    OrderInsert poor = order("600000", Exchange::SSE, Direction::Buy, 100, 10, "A2");
    ASSERT_EQ(0, adapter->reqOrderInsert(&poor, 44));
    EXPECT_TRUE(recorder.take("insert refused req 44 error -1 [可用资金不足] A2"));
    EXPECT_EQ(2u, service.requests(333002).size());
}

TEST_F(CiticAdapterTest, OptionOffsetOtherThanOpenOrCloseIsRefused)
{
    startReady(2);
    OrderInsert x = order("10002001", Exchange::SSE, Direction::Buy, 1, 0.2, "P1");
    x.m_offsetFlag = OffsetFlag::CloseToday;
    ASSERT_EQ(0, adapter->reqOrderInsert(&x, 5));
    EXPECT_TRUE(recorder.take("insert refused req 5 error -1 [offset flag not supported in optionMode] P1"));
    EXPECT_TRUE(service.requests(338011).empty());
}

TEST_F(CiticAdapterTest, FillsBecomeTradeAndOrderReportsOnceEach)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        startReady(mode);
        const std::string ref = "F" + std::to_string(mode);
        OrderInsert o = mode == 2 ? order("10002001", Exchange::SSE, Direction::Buy, 1000, 0.2, ref)
                                  : order("600000", Exchange::SSE, mode == 3 ? Direction::CollateralBuy : Direction::Buy,
                                          1000, 10, ref);
        o.m_offsetFlag = OffsetFlag::Open;
        o.m_hedgeFlag = mode == 3 ? HedgeFlag::Collateral : HedgeFlag::NA;
        const std::string no = place(o);
        ASSERT_FALSE(no.empty());
        ASSERT_TRUE(recorder.take("order " + ref + " " + no + " 2 0/1000")); // the confirmation push
        const std::string b1 = service.fill(no, 300, 10.55);
        ASSERT_TRUE(recorder.take("trade " + ref + " " + b1 + " 300@10.55 "));
        ASSERT_TRUE(recorder.take("order " + ref + " " + no + " 4 300/700"));
        // The same fill delivered again counts nothing.
        const auto again = service.orderRow(no, "0", "0");
        auto row = again;
        row.push_back({"business_no", b1});
        row.push_back({"business_amount", "300"});
        row.push_back({"business_price", "10.55"});
        service.push({CiticService::OutRow{row, true}}, mode == 2 ? 33011 : 12);
        const std::string b2 = service.fill(no, 700, 10.6);
        ASSERT_TRUE(recorder.take("trade " + ref + " " + b2 + " 700@10.60 "));
        ASSERT_TRUE(recorder.take("order " + ref + " " + no + " 6 1000/0"));
        EXPECT_EQ(0, recorder.count("trade"));
        adapter->stop();
        adapter.reset();
        recorder.clear();
    }
}

TEST_F(CiticAdapterTest, PushedRowsInAnyOrderOfArrival)
{
    startReady(1);
    // A fill before the insert answer: the answer does not turn the status back.
    service.fillBeforeAnswer();
    OrderInsert o = order("600000", Exchange::SSE, Direction::Buy, 500, 10, "E1");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.waitCount("order E1", 3)); // confirmation, fill, insert answer in some order
    ASSERT_EQ(1, recorder.count("trade E1 "));
    std::string line;
    for (const auto& l : recorder.lines())
        if (l.compare(0, 9, "order E1 ") == 0 && l.find(" 500/0") != std::string::npos) line = l;
    EXPECT_NE("", line);
    recorder.clear();

    // A skipped row in the middle of a message does not hide the rows after it; a row of an
    // order placed elsewhere raises nothing; a row of a status "8" with volume left stays 4.
    const std::string no = place(order("600000", Exchange::SSE, Direction::Buy, 1000, 10, "E2"));
    ASSERT_TRUE(recorder.take("order E2 " + no + " 2"));
    auto skipped = service.orderRow(no, "2", "2");
    auto foreign = service.orderRow(no, "1", "0");
    for (auto& c : foreign)
        if (c.first == "batch_no") c.second = "ELSEWHERE";
    auto fill = service.orderRow(no, "0", "0");
    for (auto& c : fill)
        if (c.first == "entrust_status") c.second = "8";
    fill.push_back({"business_no", "X1"});
    fill.push_back({"business_amount", "400"});
    fill.push_back({"business_price", "10"});
    fill.push_back({"business_time", "93015"});
    service.push({CiticService::OutRow{skipped, true}, CiticService::OutRow{foreign, true}, CiticService::OutRow{fill, true}});
    ASSERT_TRUE(recorder.take("trade E2 X1 400@10.00"));
    ASSERT_TRUE(recorder.take("order E2 " + no + " 4 400/600"));
    EXPECT_EQ(0, recorder.count("order"));
    // An unreachable row is skipped, the next one handled.
    auto more = fill;
    more.back() = {"business_time", "93020"};
    for (auto& c : more)
        if (c.first == "business_no") c.second = "X2";
    service.push({CiticService::OutRow{fill, false}, CiticService::OutRow{more, true}});
    ASSERT_TRUE(recorder.take("trade E2 X2 400@10.00"));
    ASSERT_TRUE(recorder.take("order E2 " + no + " 4 800/200"));
}

// The insert answer (io thread) and the pushes (receive thread) race: whichever report of an
// order is raised first, one taken later never reaches an observer before it. The first report
// is held in its observer for a while; the others must not overtake it with a newer state.
TEST_F(CiticAdapterTest, AnOrdersReportsReachObserversInTheOrderOfTheirStates)
{
    startReady(1);
    std::mutex mutex;
    std::condition_variable changed;
    int raised = 0;
    const boost::signals2::scoped_connection link = adapter->sigOrderRtn.connect(
        [&](const OrderRtn* r) {
            if (textOf(r->m_orderInsert.m_orderLocalRef) != "E3") return;
            std::unique_lock<std::mutex> lock(mutex);
            const int mine = ++raised;
            changed.notify_all();
            if (mine == 1) changed.wait_for(lock, 1s, [&] { return raised > 1; });
        },
        boost::signals2::at_front);
    service.fillBeforeAnswer();
    OrderInsert o = order("600000", Exchange::SSE, Direction::Buy, 500, 10, "E3");
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(recorder.waitCount("order E3 ", 3)); // confirmation, fill, insert answer
    const std::string no = service.entrustNoOf("E3");
    ASSERT_FALSE(no.empty());
    // Each line: "order E3 <entrust no or nothing> <status> <traded>/<left>".
    bool numbered = false;
    int traded = 0;
    std::string last;
    SCOPED_TRACE(recorder.dump());
    for (const auto& l : recorder.lines()) {
        if (l.compare(0, 9, "order E3 ") != 0) continue;
        const bool hasNo = l.compare(9, no.size() + 1, no + " ") == 0;
        EXPECT_FALSE(numbered && !hasNo) << l; // the entrust number, once known, stays
        numbered = numbered || hasNo;
        const int now = std::atoi(l.c_str() + l.rfind(' ') + 1);
        EXPECT_GE(now, traded) << l; // the traded volume never goes back
        traded = now;
        last = l;
    }
    EXPECT_EQ("order E3 " + no + " 6 500/0", last);
}

TEST_F(CiticAdapterTest, EtfFillsReportTheFundsOwnRowsOnly)
{
    startReady(1);
    const std::string no = place(order("510050", Exchange::SSE, Direction::ETFPur, 900000, 0, "ETF1"));
    ASSERT_TRUE(recorder.take("order ETF1 " + no + " 2"));
    const std::string b = service.fill(no, 900000, 2.5);
    ASSERT_TRUE(recorder.take("trade ETF1 " + b + " 900000@2.50 510050"));
    ASSERT_TRUE(recorder.take("order ETF1 " + no + " 6 900000/0"));
    // The component rows (600036, 601318) of the same message raised nothing.
    ASSERT_TRUE(service.waitRequests(0, 0));
    // The next order's two reports: one of them is its confirmation, pushed after those rows.
    OrderInsert next = order("600000", Exchange::SSE, Direction::Buy, 100, 10, "ETF2");
    place(next);
    ASSERT_TRUE(recorder.waitCount("order ETF2 ", 1));
    EXPECT_EQ(0, recorder.count("trade"));
}

TEST_F(CiticAdapterTest, CancelsNameTheOrderInEveryMode)
{
    struct Case {
        int mode;
        int funcId;
        std::string text; // with the entrust number of the order at {no}
    };
    const std::vector<Case> cases = {
        {1, 333017, "branch_no:1100,op_entrust_way:3,sysnode_id:2,fund_account:880001,password:246810,batch_flag:1,entrust_no:K1,op_station:ST01"},
        {3, 335004, "branch_no:1100,branch_no:1100,client_id:C880001,asset_prop:7,op_entrust_way:3,sysnode_id:2,fund_account:880001,password:246810,batch_flag:1,entrust_no:K1,op_station:ST01"},
        {2, 338012, "branch_no:1100,op_entrust_way:3,sysnode_id:2,fund_account:880001,password:246810,entrust_no:{no},op_station:ST01,exchange_type:2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        startReady(c.mode);
        const std::string ref = "K" + std::to_string(c.mode);
        OrderInsert o = order(c.mode == 2 ? "90000001" : "000001", Exchange::SZSE,
                              c.mode == 3 ? Direction::CollateralBuy : Direction::Buy, 100, 10, ref);
        o.m_hedgeFlag = c.mode == 3 ? HedgeFlag::Collateral : HedgeFlag::NA;
        o.m_offsetFlag = OffsetFlag::Open;
        const std::string no = place(o);
        OrderCancel x{};
        setText(x.m_orderLocalRef, ref);
        setText(x.m_orderSysID, no);
        ASSERT_EQ(0, adapter->reqOrderCancel(&x, 61));
        // The answer (io thread) and the pushed cancellation (receive thread) in either order.
        ASSERT_TRUE(recorder.waitCount("cancel req 61 error 0 [] " + ref, 1));
        ASSERT_TRUE(recorder.waitCount("order " + ref + " " + no + " 7 0/100", 1));
        recorder.clear();
        const auto sent = service.requests(c.funcId);
        ASSERT_EQ(1u, sent.size());
        std::string want = c.text;
        const auto at = want.find("{no}");
        if (at != std::string::npos) want.replace(at, 4, no);
        const auto k = want.find("K1");
        if (k != std::string::npos) want.replace(k, 2, ref);
        EXPECT_EQ(want, sent[0].text);
        // Cancelled already: the service's refusal and its text.
        ASSERT_EQ(0, adapter->reqOrderCancel(&x, 62));
        ASSERT_TRUE(recorder.take("cancel req 62 error -65 [委托已成交或已撤单，不能撤单] " + ref));
        adapter->stop();
        adapter.reset();
        recorder.clear();
    }
}

TEST_F(CiticAdapterTest, CancelsThatNameNoOrderAreRefused)
{
    startReady(3);
    OrderCancel x{};
    setText(x.m_orderLocalRef, "K9");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&x, 1)); // credit: no m_orderSysID
    setText(x.m_orderSysID, "1001");
    setText(x.m_accountID, "770001");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&x, 1)); // credit: another account
    setText(x.m_accountID, "");
    setText(x.m_orderLocalRef, "");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&x, 1)); // no reference to name the order by
    setText(x.m_orderLocalRef, "K9,batch_flag:0");
    EXPECT_EQ(-1, adapter->reqOrderCancel(&x, 1)); // a forged reference
    EXPECT_TRUE(service.requests(335004).empty());
    adapter->stop();
    adapter.reset();

    // Option mode: an order not in the book is answered once, without a call.
    startReady(2);
    setText(x.m_orderLocalRef, "NOTMINE");
    ASSERT_EQ(0, adapter->reqOrderCancel(&x, 77));
    ASSERT_TRUE(recorder.take("cancel req 77 error -1 [order not found: NOTMINE] NOTMINE"));
    EXPECT_TRUE(service.requests(338012).empty());
}

} // namespace CiticTest
