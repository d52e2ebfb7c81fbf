// The adapter against the loopback Vozud server: login, the road of an order, the reports,
// the queries and the movement histories, and the link failing under pending requests.
#include "VozudTestSupport.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

using namespace vozud_test;
using QV::Testing::VozudServer;

namespace {

OrderInsert order(const std::string& ref, Exchange exchange, const std::string& code, Direction side, int qty,
                  double price, OrderType type = OrderType::Limit, const std::string& account = "C1001")
{
    OrderInsert o = zeroed<OrderInsert>();
    setText(o.m_userID, "vozud01");
    setText(o.m_accountID, account);
    o.m_instrumentKey.m_exchangeID = exchange;
    setText(o.m_instrumentKey.m_instrumentID, code);
    setText(o.m_orderLocalRef, ref);
    o.m_direction = side;
    o.m_volume = qty;
    o.m_price = price;
    o.m_orderType = type;
    o.m_orderAttr = OrderAttr::DAY;
    return o;
}

template <class R>
R forAccount(const std::string& account)
{
    R r = zeroed<R>();
    setText(r.m_accountID, account);
    return r;
}

class AdapterVozudTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }
    void TearDown() override
    {
        if (adapter) adapter->stop();
        adapter.reset();
        server.stop();
    }

    // An adapter logged in, its currency list and outstanding orders asked for.
    void loggedIn(const std::string& account = "C1001", VozudTiming timing = fastTiming())
    {
        adapter.reset(new AdapterVozud_Trade(paramsFor(server, account), std::move(timing)));
        ASSERT_TRUE(adapter->configured());
        rec.connect(*adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_EQ("login 0 login iVozud success " + account, rec.take("login"));
        // Both currency messages each ask for the outstanding orders.
        ASSERT_TRUE(server.waitFor("os_order", 2));
    }

    std::string place(const OrderInsert& o, int requestId)
    {
        EXPECT_EQ(0, adapter->reqOrderInsert(&o, requestId));
        EXPECT_EQ("insert " + std::to_string(requestId) + " 0  ref=" + textOf(o.m_orderLocalRef), rec.take("insert"));
        const std::string line = rec.take("order " + textOf(o.m_orderLocalRef));
        const auto numbers = server.orderNumbers();
        return numbers.empty() ? std::string() : numbers.back();
    }

    VozudServer server;
    boost::shared_ptr<AdapterVozud_Trade> adapter;
    Recorder rec;
};

} // namespace

TEST_F(AdapterVozudTest, LogsInThroughTheFactoryAndThenAsksForCurrenciesAndOutstandingOrders)
{
    QV::Base::Common::XmlConfig config;
    const std::string xml =
        "<configure><adapters><item key=\"trade\" value=\"vozud,broken\"/><item key=\"pluginDir\" value=\"" +
        std::string(QV_VOZUD_PLUGIN_DIR) + "\"/><vozud><item key=\"dll\" value=\"QV_Adapter_Vozud.dll\"/>" +
        "<item key=\"tradeAddrs\" value=\"" + server.tradeAddrs() + "\"/><item key=\"userID\" value=\"vozud01\"/>" +
        "<item key=\"investorID\" value=\"C1001\"/><item key=\"passwordT\" value=\"vz-Secret-77\"/>" +
        "<item key=\"syncTimeout\" value=\"1\"/></vozud><broken><item key=\"dll\" value=\"QV_Adapter_Vozud.dll\"/>" +
        "<item key=\"tradeAddrs\" value=\"" + server.address() + ";site=A;station=B\"/></broken></adapters></configure>";
    ASSERT_EQ(0, config.loadText(xml));
    AdapterFactory factory;
    factory.loadConfig(config);
    EXPECT_FALSE(factory.createTradeAdapter("broken")); // four items where five are needed
    auto a = factory.createTradeAdapter("vozud");
    ASSERT_TRUE(a);
    Recorder r;
    r.connect(*a);
    ASSERT_EQ(0, a->start());
    EXPECT_EQ("connected", r.take("connected"));
    EXPECT_EQ("login 0 login iVozud success C1001", r.take("login"));
    EXPECT_TRUE(a->isOnline());
    ASSERT_TRUE(server.waitFor("os_order", 2));
    ASSERT_TRUE(server.waitFor("order_action:keep_alive", 1));

    const auto login = server.received("login").at(0);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"site", "HK01"},
                                                                 {"station", "WS07"},
                                                                 {"user", "vozud01"},
                                                                 {"password", "vz-Secret-77"},
                                                                 {"order_recovery", "N"}}),
              login.fields);
    EXPECT_EQ("C1001", server.received("os_order").at(0).field("client_acc_code"));
    EXPECT_EQ("<message type=\"order_action:keep_alive\" msgnum=\"1\" />\n",
              server.received("order_action:keep_alive").at(0).text);
    // One numbering for every message but the keep-alive, and never its "1".
    std::set<std::string> numbers;
    for (const auto& m : server.received()) {
        if (m.type == "order_action:keep_alive") continue;
        EXPECT_NE("1", m.msgnum);
        EXPECT_TRUE(numbers.insert(m.msgnum).second) << m.msgnum;
    }
    const int connections = server.connections();
    EXPECT_EQ(0, a->start()); // started already: no second connection
    EXPECT_EQ(-1, a->join());
    EXPECT_EQ(0, a->stop());
    EXPECT_EQ("disconnected -1", r.take("disconnected"));
    EXPECT_FALSE(a->isOnline());
    EXPECT_EQ(connections, server.connections());
}

TEST_F(AdapterVozudTest, WrongPasswordIsRefusedAndNoRequestIsServed)
{
    AdapterParams p = paramsFor(server);
    p.m_passwordT = "wrong";
    adapter.reset(new AdapterVozud_Trade(p, fastTiming()));
    std::atomic<int> requestId{0};
    adapter->sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo* i) { requestId = i->m_requestID; },
                                  boost::signals2::at_front);
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    EXPECT_EQ("login -1 login Vozud fail[invalid user or password] ", rec.take("login"));
    // The refusal names the login it answers.
    EXPECT_EQ(std::atoi(server.received("login").at(0).msgnum.c_str()), requestId.load());
    EXPECT_EQ(AdapterVozud_Trade::STOPPED, adapter->status());
    const OrderInsert o = order("r1", Exchange::HKEX, "00700", Direction::Buy, 100, 368.2);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 7));
    EXPECT_EQ("insert 7 -1 adapter is not ready ref=r1", rec.take("insert"));
    EXPECT_TRUE(server.received("order_action:Add").empty());
}

TEST_F(AdapterVozudTest, OrderIsTakenFilledAmendedAndCancelled)
{
    loggedIn();
    const OrderInsert o = order("A1", Exchange::HKEX, "00700", Direction::Buy, 400, 368.2);
    const std::string no = place(o, 11);
    ASSERT_FALSE(no.empty());
    const auto add = server.received("order_action:Add").at(0);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"bs_flag", "B"},
                                                                 {"order_type", "L"},
                                                                 {"product_code", "00700"},
                                                                 {"password", "vz-Secret-77"},
                                                                 {"client_acc_code", "C1001"},
                                                                 {"exchange_code", "HKEX"},
                                                                 {"reference", "A1"},
                                                                 {"price", "368.2"},
                                                                 {"qty", "400"},
                                                                 {"ip_address", ""}}),
              add.fields);

    ASSERT_TRUE(server.fill(no, 100, 368.2));
    EXPECT_NE("", rec.take("trade T"));
    EXPECT_EQ("order A1 " + no + " status=4 traded=100 remain=300", rec.take("order A1"));

    OrderUpdate u = zeroed<OrderUpdate>();
    setText(u.m_accountID, "C1001");
    setText(u.m_orderLocalRef, "A1");
    setText(u.m_orderSysRef, no);
    u.m_volume = 300;
    u.m_price = 368.4;
    ASSERT_EQ(0, adapter->reqOrderUpdate(&u, 12));
    EXPECT_EQ("update 12 0 update order success", rec.take("update"));
    EXPECT_EQ("368.400000", server.received("order_action:Update").at(0).field("price"));

    OrderCancel c = zeroed<OrderCancel>();
    setText(c.m_accountID, "C1001");
    setText(c.m_orderLocalRef, "A1");
    setText(c.m_orderSysID, no);
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 13));
    EXPECT_EQ("cancel 13 0 cancel order success", rec.take("cancel"));
    EXPECT_EQ("order A1 " + no + " status=7 traded=100 remain=200", rec.take("order A1"));
    // Cancelled already: the server refuses, the host hears it once.
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 14));
    EXPECT_EQ("cancel 14 -1 order is no longer working", rec.take("cancel"));

    // A second order filled in full.
    const std::string full = place(order("A2", Exchange::NASDAQ, "AAPL", Direction::Sell, 50, 0, OrderType::Market), 15);
    EXPECT_EQ("M", server.received("order_action:Add").at(1).field("order_type"));
    EXPECT_EQ("US", server.received("order_action:Add").at(1).field("exchange_code"));
    ASSERT_TRUE(server.fill(full, 50, 189.95));
    EXPECT_EQ("order A2 " + full + " status=6 traded=50 remain=0", rec.take("order A2"));
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudTest, RefusalsReachTheHostOnceWithTheRequestId)
{
    loggedIn();
    // Refused here: nothing goes out, and a corrected retry is no duplicate.
    struct Case {
        OrderInsert order;
        const char* answer;
    } cases[] = {
        {order("L1", Exchange::HKEX, "00700", Direction::Buy, 100, 0, OrderType::Market),
         "-1 reqOrderInsert market orders are taken on the US markets only"},
        {order("L1", Exchange::HKEX, "00700", Direction::NA, 100, 368), "-1 reqOrderInsert m_direction must be one of Buy, Sell"},
        {order("L1", Exchange::SGX, "D05", Direction::Buy, 100, 30), "-1 reqOrderInsert Exchange error"},
        {order("L1", Exchange::HKEX, "00700", Direction::Buy, 100, 368, OrderType::LimitStop),
         "-1 reqOrderInsert reqOrderInsert OrderType error"},
        {order("L1", Exchange::HKEX, "00700", Direction::Buy, 100, 368, OrderType::Limit, ""),
         "-1 reqOrderInsert m_accountID can not be null"},
    };
    int id = 30;
    for (const Case& c : cases) {
        EXPECT_EQ(-1, adapter->reqOrderInsert(&c.order, ++id));
        EXPECT_EQ("insert " + std::to_string(id) + " " + c.answer + " ref=L1", rec.take("insert")) << id;
    }
    EXPECT_TRUE(server.received("order_action:Add").empty());
    place(order("L1", Exchange::HKEX, "00700", Direction::Buy, 100, 368), 40);
    const OrderInsert again = order("L1", Exchange::HKEX, "00700", Direction::Buy, 100, 368);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&again, 41));
    EXPECT_EQ("insert 41 -1 duplicated m_orderLocalRef ref=L1", rec.take("insert"));

    // Refused by the server, and refused by the exchange after the server took it.
    const OrderInsert unknown = order("S1", Exchange::HKEX, "99999", Direction::Buy, 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&unknown, 42));
    EXPECT_EQ("insert 42 -1 unknown product 99999 ref=S1", rec.take("insert"));
    const OrderInsert oddLot = order("S2", Exchange::HKEX, "00700", Direction::Buy, 150, 368);
    ASSERT_EQ(0, adapter->reqOrderInsert(&oddLot, 43));
    EXPECT_EQ("insert 43 0  ref=S2", rec.take("insert"));
    EXPECT_NE(std::string::npos, rec.take("order S2").find("status=8 traded=0 remain=150 info=4010 Quantity"));
}

TEST_F(AdapterVozudTest, RefusedOrderAndTradeReportCarryOnlyWhatTheServerSaid)
{
    loggedIn();
    std::mutex mutex;
    std::vector<OrderInsert> inserts;
    std::vector<OrderRtn> reports;
    // Ahead of the recorder: a record is kept before its line can be taken.
    adapter->sigOrderInsert.connect(
        [&](const OrderInsert* r, const RspInfo*) {
            std::lock_guard<std::mutex> lock(mutex);
            if (r) inserts.push_back(*r);
        },
        boost::signals2::at_front);
    adapter->sigOrderRtn.connect(
        [&](const OrderRtn* r) {
            std::lock_guard<std::mutex> lock(mutex);
            reports.push_back(*r);
        },
        boost::signals2::at_front);

    const OrderInsert unknown = order("S1", Exchange::HKEX, "99999", Direction::Buy, 100, 1);
    ASSERT_EQ(0, adapter->reqOrderInsert(&unknown, 42));
    ASSERT_EQ("insert 42 -1 unknown product 99999 ref=S1", rec.take("insert"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(1u, inserts.size());
        const OrderInsert& r = inserts[0];
        EXPECT_EQ("S1", textOf(r.m_orderLocalRef));
        EXPECT_EQ("", textOf(r.m_accountID));
        EXPECT_EQ("", textOf(r.m_userID));
        EXPECT_EQ("", textOf(r.m_instrumentKey.m_instrumentID));
        EXPECT_EQ(Exchange::NA, r.m_instrumentKey.m_exchangeID);
        EXPECT_EQ(Direction::NA, r.m_direction);
        EXPECT_EQ(0, r.m_volume);
        EXPECT_EQ(0.0, r.m_price);
        EXPECT_EQ(OrderType::NA, r.m_orderType);
    }

    const std::string no = place(order("A1", Exchange::HKEX, "00700", Direction::Buy, 400, 368.2), 43);
    ASSERT_TRUE(server.fill(no, 100, 368.2));
    ASSERT_EQ("order A1 " + no + " status=4 traded=100 remain=300", rec.take("order A1"));
    std::lock_guard<std::mutex> lock(mutex);
    const OrderRtn& filled = reports.back();
    EXPECT_EQ(100, filled.m_tradeVolume);
    EXPECT_EQ(0, filled.m_tradeVolumeOne); // the trade's own quantity and price are in its TradeRtn
    EXPECT_EQ(0.0, filled.m_tradePrice);
}

TEST_F(AdapterVozudTest, TextsThatAreNotWellFormedReachNoHandler)
{
    loggedIn();
    const std::string head = "<message type=\"order_notification\" msgnum=\"0\">";
    const std::string broken[] = {
        head + "<reference>B1</reference><qty>100</qty>",                      // cut before its end tag
        head + "<reference>B2</reference><qty>100</price></message>",          // tags that do not match
        head + "<reference>B3</reference><qty 100</qty></message>",            // a broken tag
        "<message type=\"order_notification\" msgnum=\"0><reference>B4</reference></message>", // open attribute
    };
    for (const std::string& text : broken) server.sendMessage(text);
    server.sendMessage(head + "<reference>G1</reference><qty>100</qty><order_status>Q</order_status></message>");
    // Messages are handled in their order: the good one's report is the first and only one.
    EXPECT_EQ("order G1  status=2 traded=0 remain=100", rec.take("order "));
    EXPECT_EQ(1u, rec.count("order "));
    EXPECT_EQ(AdapterVozud_Trade::READY, adapter->status());
}

TEST_F(AdapterVozudTest, PushBeforeItsResponseAndATradeSentTwiceAreReportedOnce)
{
    loggedIn();
    server.setPushBeforeResponse(true);
    const OrderInsert o = order("P1", Exchange::SSE, "600519", Direction::Buy, 300, 1702.5);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 50));
    EXPECT_EQ("order P1", rec.take("order P1").substr(0, 8));
    EXPECT_EQ("insert 50 0  ref=P1", rec.take("insert"));
    const std::string no = server.orderNumbers().back();
    ASSERT_TRUE(server.fill(no, 100, 1702.5));
    ASSERT_EQ("order P1 " + no + " status=4 traded=100 remain=200", rec.take("order P1"));
    ASSERT_TRUE(server.resendLastTrade(no));
    // The next fill's notification lists both trades: only the new one is reported.
    ASSERT_TRUE(server.fill(no, 200, 1702.0));
    EXPECT_EQ("order P1 " + no + " status=6 traded=300 remain=0", rec.take("order P1"));
    EXPECT_EQ(2u, rec.count("trade "));
    EXPECT_EQ(3u, rec.count("order P1"));
}

TEST_F(AdapterVozudTest, PositionAndAccountQueriesAnswerEveryRowOnceWithIsLastOnTheLast)
{
    loggedIn();
    struct Case {
        const char* account;
        std::vector<std::string> rows;
    } cases[] = {
        {"C1001", {"00700=2000", "00005=4000", "AAPL=150", "600519=200", "000001=5000 last"}},
        {"C1002", {"09988=500 last"}},
        {"C1003", {"null last"}},
    };
    int id = 100;
    for (const Case& c : cases) {
        const PositionQryReq q = forAccount<PositionQryReq>(c.account);
        ASSERT_EQ(0, adapter->reqQryPosition(&q, ++id));
        for (const std::string& row : c.rows) EXPECT_EQ("qryPosition " + std::to_string(id) + " 0 " + row, rec.take("qryPosition"));
    }
    // The summary, the server's currencies, then any of CNY, HKD, USD it did not list.
    const AccountQryReq rich = forAccount<AccountQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&rich, 110));
    for (const char* row : {"NA", "HKD", "USD", "CNY last"})
        EXPECT_EQ(std::string("qryAccount 110 0 ") + row, rec.take("qryAccount"));
    const AccountQryReq poor = forAccount<AccountQryReq>("C1003");
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&poor, 111));
    for (const char* row : {"NA", "CNY", "HKD", "USD last"})
        EXPECT_EQ(std::string("qryAccount 111 0 ") + row, rec.take("qryAccount"));
    const auto accounts = rec.accounts();
    ASSERT_EQ(8u, accounts.size());
    EXPECT_EQ("C1001", textOf(accounts[0].m_accountInfo.m_accountID));
    EXPECT_DOUBLE_EQ(1250000.5, accounts[1].m_accountInfo.m_balance);
    EXPECT_DOUBLE_EQ(500000, accounts[0].m_accountInfo.m_marginTradeEnableQuota);
    EXPECT_DOUBLE_EQ(1.08, accounts[5].m_accountInfo.m_exchangeRate); // from the currency list
    EXPECT_DOUBLE_EQ(7.8, accounts[7].m_accountInfo.m_exchangeRate);
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudTest, OrderAndTradeQueriesByDayOrderNumberAndOutstanding)
{
    loggedIn();
    const std::string a = place(order("Q1", Exchange::HKEX, "00700", Direction::Buy, 200, 368), 200);
    const std::string b = place(order("Q2", Exchange::SZSE, "000001", Direction::Sell, 500, 11.05), 201);
    ASSERT_TRUE(server.fill(b, 500, 11.05));
    rec.take("order Q2");

    OrderQryReq outstanding = forAccount<OrderQryReq>("C1001");
    outstanding.m_queryFlag = 1;
    outstanding.m_startDay = outstanding.m_endDay = 20260101; // the flag wins over the days
    ASSERT_EQ(0, adapter->reqQryOrder(&outstanding, 210));
    EXPECT_EQ("qryOrder 210 0 " + a + " last", rec.take("qryOrder"));
    EXPECT_EQ("C1001", server.received("os_order").back().field("client_acc_code"));

    const OrderQryReq today = forAccount<OrderQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryOrder(&today, 211));
    EXPECT_EQ("qryOrder 211 0 " + a, rec.take("qryOrder"));
    EXPECT_EQ("qryOrder 211 0 " + b + " last", rec.take("qryOrder"));

    OrderQryReq one = forAccount<OrderQryReq>("C1001");
    setText(one.m_orderSysRef, b);
    ASSERT_EQ(0, adapter->reqQryOrder(&one, 212));
    EXPECT_EQ("qryOrder 212 0 " + b + " last", rec.take("qryOrder"));
    setText(one.m_orderSysRef, "V999999");
    ASSERT_EQ(0, adapter->reqQryOrder(&one, 213));
    EXPECT_EQ("qryOrder 213 -1 null last", rec.take("qryOrder"));

    const OrderQryReq none = forAccount<OrderQryReq>("C1003");
    ASSERT_EQ(0, adapter->reqQryOrder(&none, 214));
    EXPECT_EQ("qryOrder 214 0 null last", rec.take("qryOrder"));

    const TradeQryReq trades = forAccount<TradeQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryTrade(&trades, 220));
    EXPECT_EQ("qryTrade 220 0 ", rec.take("qryTrade").substr(0, 15));
    EXPECT_TRUE(server.received("multi_order").back().has("order_status"));
    TradeQryReq ofOrder = forAccount<TradeQryReq>("C1001");
    setText(ofOrder.m_orderSysRef, b);
    ASSERT_EQ(0, adapter->reqQryTrade(&ofOrder, 221));
    const std::string row = rec.take("qryTrade 221");
    EXPECT_NE(std::string::npos, row.find("/" + b + " last")) << row;
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudTest, OneDayEnquiriesStartAtTheEveningSessionOfTheDayBefore)
{
    int64_t clock = 20180703100000000LL; // 10:00 Beijing time
    VozudTiming timing = fastTiming();
    timing.beijingNow = [&clock] { return clock; };
    loggedIn("C1001", timing);
    OrderQryReq q = forAccount<OrderQryReq>("C1001");
    q.m_startDay = q.m_endDay = 20180703;
    ASSERT_EQ(0, adapter->reqQryOrder(&q, 300));
    rec.take("qryOrder 300");
    auto sent = server.received("multi_order").back();
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"client_acc_code", "C1001"},
                                                                 {"to_trade_date", "2018-07-03"},
                                                                 {"last_timestamp", "20180702173000000"},
                                                                 {"from_trade_date", "2018-07-02"}}),
              sent.fields);
    clock = 20180703180000000LL;
    TradeQryReq t = forAccount<TradeQryReq>("C1001");
    t.m_startDay = t.m_endDay = 20180703;
    t.m_status = 6;
    ASSERT_EQ(0, adapter->reqQryTrade(&t, 301));
    rec.take("qryTrade 301");
    sent = server.received("multi_order").back();
    EXPECT_EQ("2018-07-03", sent.field("from_trade_date"));
    EXPECT_EQ("FEX", sent.field("order_status"));
    t.m_status = 7;
    t.m_endDay = 20180705;
    ASSERT_EQ(0, adapter->reqQryTrade(&t, 302));
    rec.take("qryTrade 302");
    EXPECT_EQ("Canceled", server.received("multi_order").back().field("order_status"));

    OrderQryReq neither = forAccount<OrderQryReq>("C1001");
    neither.m_startDay = 20180703;
    EXPECT_EQ(-1, adapter->reqQryOrder(&neither, 303));
    EXPECT_EQ("qryOrder 303 -1 null last", rec.take("qryOrder 303"));
}

TEST_F(AdapterVozudTest, MovementHistoriesKeepDepositsWithdrawalsAndTransfers)
{
    loggedIn();
    TransferSerialReq cash = forAccount<TransferSerialReq>("C1001");
    cash.m_startDay = 20261201;
    cash.m_endDay = 20261217;
    ASSERT_EQ(0, adapter->reqQryTransferSerial(&cash, 400));
    EXPECT_EQ("cashIO 400 0 CIO-1=200000", rec.take("cashIO"));
    EXPECT_EQ("cashIO 400 0 CIO-2=-5000 last", rec.take("cashIO")); // the adjustment is no movement
    const auto sent = server.received("cash_io").at(0);
    EXPECT_EQ("2026-12-01", sent.field("from_trade_date"));
    EXPECT_EQ("2026-12-17", sent.field("to_trade_date"));

    TransferInstrumentReq products = forAccount<TransferInstrumentReq>("C1001");
    setText(products.m_password, "vz-Secret-77");
    ASSERT_EQ(0, adapter->reqQryTransferInstrument(&products, 401));
    EXPECT_EQ("productIO 401 0 00700=500 last", rec.take("productIO"));
    EXPECT_EQ("vz-Secret-77", server.received("product_io").at(0).field("password"));

    const TransferSerialReq empty = forAccount<TransferSerialReq>("C1003");
    ASSERT_EQ(0, adapter->reqQryTransferSerial(&empty, 402));
    EXPECT_EQ("cashIO 402 0 null last", rec.take("cashIO"));
    const TransferSerialReq unknown = forAccount<TransferSerialReq>("C9999");
    ASSERT_EQ(0, adapter->reqQryTransferSerial(&unknown, 403));
    EXPECT_EQ("cashIO 403 -1 null last unknown client account C9999", rec.take("cashIO"));
    const TransferSerialReq noAccount = forAccount<TransferSerialReq>("");
    EXPECT_EQ(0, adapter->reqQryTransferSerial(&noAccount, 404));
    EXPECT_EQ("cashIO 404 -1 null last m_accountID can not be null", rec.take("cashIO"));
    EXPECT_EQ(0u, adapter->pendingCount());
}

TEST_F(AdapterVozudTest, LinkLossAnswersEveryPendingRequestOnceAndLogsInAgain)
{
    loggedIn();
    server.setSilent(true);
    const OrderInsert o = order("X1", Exchange::HKEX, "00700", Direction::Buy, 100, 368);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 500));
    const PositionQryReq p = forAccount<PositionQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 501));
    OrderQryReq q = forAccount<OrderQryReq>("C1001");
    q.m_queryFlag = 1;
    ASSERT_EQ(0, adapter->reqQryOrder(&q, 502));
    ASSERT_TRUE(server.waitFor("os_order", 3));
    server.dropLink();
    EXPECT_EQ("disconnected 0", rec.take("disconnected"));
    EXPECT_EQ("insert 500 -1 the link to the Vozud server was lost ref=X1", rec.take("insert"));
    EXPECT_EQ("qryPosition 501 -1 null last", rec.take("qryPosition"));
    EXPECT_EQ("qryOrder 502 -1 null last", rec.take("qryOrder"));
    server.setSilent(false);
    // The client connects again and, the status being CLOSING, logs in again.
    EXPECT_EQ("login 0 login iVozud success C1001", rec.take("login"));
    ASSERT_TRUE(server.waitFor("os_order", 5));
    EXPECT_EQ(1u, rec.count("insert "));
    EXPECT_EQ(1u, rec.count("qryPosition "));
    EXPECT_EQ(1u, rec.count("qryOrder "));
    // Its fate unknown, the lost order keeps its reference; new orders go through.
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 503));
    EXPECT_EQ("insert 503 -1 duplicated m_orderLocalRef ref=X1", rec.take("insert"));
    place(order("X2", Exchange::HKEX, "00700", Direction::Buy, 100, 368), 504);
}

TEST_F(AdapterVozudTest, StopAnswersWhatIsPendingAndStartLogsInAgain)
{
    loggedIn();
    server.setSilent(true);
    const PositionQryReq p = forAccount<PositionQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 600));
    ASSERT_TRUE(server.waitFor("portfolio", 1));
    EXPECT_EQ(0, adapter->stop());
    EXPECT_EQ("qryPosition 600 -1 null last", rec.take("qryPosition"));
    EXPECT_EQ(AdapterVozud_Trade::CLOSING, adapter->status());
    EXPECT_EQ(-1, adapter->reqQryPosition(&p, 601));
    EXPECT_EQ("qryPosition 601 -1 null last", rec.take("qryPosition"));
    server.setSilent(false);
    ASSERT_EQ(0, adapter->start());
    EXPECT_EQ("login 0 login iVozud success C1001", rec.take("login"));
}

TEST_F(AdapterVozudTest, FramesThatAreNoFramesDropTheLinkAndBrokenBodiesFailTheirRequestOnly)
{
    loggedIn();
    const int before = server.connections();
    // A length word of 0, a negative one and one beyond the cap: out of step, new link.
    for (int32_t bad : {0, -5, 64 * 1024 * 1024}) {
        std::string word(4, '\0');
        std::memcpy(&word[0], &bad, 4);
        const std::size_t logins = rec.count("login 0");
        const std::size_t enquiries = server.received("os_order").size();
        server.sendRaw(word + "trailing bytes");
        ASSERT_EQ(logins + 1, rec.all("login 0", logins + 1).size()) << bad;
        ASSERT_TRUE(server.waitFor("os_order", enquiries + 2)) << bad;
    }
    EXPECT_EQ(before + 3, server.connections());

    // Not DEFLATE, malformed XML, an unknown msgnum, an unknown type: dropped, link kept.
    server.sendRaw(VozudServer::frame("this is not deflate data"));
    server.sendMessage("<message type=\"response\" msgnum=\"12\"><status>0</status");
    server.sendMessage("<message type=\"response\" msgnum=\"999999\"><status>1</status></message>");
    server.sendMessage("<message type=\"order_amend_enq_response\" msgnum=\"3\"/>");
    // A cut body answering a pending query: the query fails once.
    server.setSilent(true);
    const PositionQryReq p = forAccount<PositionQryReq>("C1001");
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 700));
    ASSERT_TRUE(server.waitFor("portfolio", 1));
    const std::string msgnum = server.received("portfolio").back().msgnum;
    const std::string whole = VozudServer::deflate(server.portfolioText("C1001", msgnum));
    server.sendRaw(VozudServer::frame(whole.substr(0, whole.size() / 2)));
    EXPECT_EQ("qryPosition 700 -1 null last", rec.take("qryPosition"));
    // A body inflating beyond 10 MiB is dropped too.
    const std::string huge = "<message type=\"response\" msgnum=\"" + msgnum + "\">" + std::string(11 << 20, ' ');
    server.sendRaw(VozudServer::frame(VozudServer::deflate(huge)));
    server.setSilent(false);
    ASSERT_EQ(0, adapter->reqQryPosition(&p, 701));
    EXPECT_EQ("qryPosition 701 0 00700=2000", rec.take("qryPosition"));
    EXPECT_EQ(before + 3, server.connections());
    EXPECT_EQ(1u, rec.count("qryPosition 700"));
}
