// Scripted conversations of one KCBP session with the loopback server.
#include "KCBPSession.h"

#include "KCBPCodes.h"
#include "KCBPTestSupport.h"

#include <QV/Base/Adapter/TextField.h>

#include <gtest/gtest.h>

#include <functional>

using namespace QV::Base::Adapter;
using QV::Testing::KcbpServer;

namespace {

class KCBPSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        session.reset(new KCBPSession(kcbp_test::paramsFor(server), refs));
        session->setTimeoutSeconds(1);
        ASSERT_EQ(0, session->start());
        RspInfo r = session->login();
        ASSERT_EQ(0, r.m_errorID) << r.m_errorMsg;
        server.clearRequests();
    }

    OrderInsert limitOrder(Exchange exchange, const char* code, Direction dir, double price, int volume,
                           const char* localRef = "L1")
    {
        OrderInsert o{};
        o.m_instrumentKey.m_exchangeID = exchange;
        setText(o.m_instrumentKey.m_instrumentID, code);
        o.m_direction = dir;
        o.m_price = price;
        o.m_volume = volume;
        o.m_orderType = OrderType::Limit;
        setText(o.m_orderLocalRef, localRef);
        return o;
    }

    KcbpServer server;
    std::shared_ptr<KCBPRefMap> refs = std::make_shared<KCBPRefMap>();
    std::unique_ptr<KCBPSession> session;
};

} // namespace

TEST_F(KCBPSessionTest, LoginPadsTheAccountAndReadsShareholderAccounts)
{
    KCBPSession s(kcbp_test::paramsFor(server), refs);
    ASSERT_EQ(0, s.start());
    EXPECT_EQ(-1, s.start()); // already started
    ASSERT_EQ(0, s.login().m_errorID);
    auto logins = server.requests("410301");
    ASSERT_EQ(1u, logins.size());
    const auto& r = logins[0];
    EXPECT_EQ("410301", r.field("funcid"));
    EXPECT_EQ("", r.field("custid"));
    EXPECT_EQ("0000", r.field("custorgid"));
    EXPECT_EQ("0000", r.sysparam);
    EXPECT_EQ("Z", r.field("inputtype"));
    EXPECT_EQ("000000012345", r.field("inputid"));
    EXPECT_EQ("135790", KcbpServer::decodePassword(r.field("trdpwd"), "410301"));
    EXPECT_EQ("192.168.1.7", r.field("netaddr"));
    EXPECT_EQ("192.168.1.7|00-11-22-33-44-55", r.field("netaddr2"));
    EXPECT_EQ("4", r.field("operway"));
    EXPECT_EQ("0", r.field("ext"));
    EXPECT_EQ("A100000001", s.shareholderAccount(true));
    EXPECT_EQ("0100000001", s.shareholderAccount(false));
    EXPECT_EQ("1001", s.customerID());
    EXPECT_EQ("000000012345", s.fundAccount());
    const tagKCBPConnectOption& o = s.connectOption();
    EXPECT_STREQ("127.0.0.1", o.szAddress);
    const int port = o.nPort, protocol = o.nProtocal; // packed: no references
    EXPECT_EQ(server.port(), port);
    EXPECT_EQ(2, protocol);
    EXPECT_STREQ("KCBP01", o.szServerName);
}

TEST_F(KCBPSessionTest, WrongPasswordsAreRefused)
{
    auto p = kcbp_test::paramsFor(server, 1, "12345", "000000");
    KCBPSession bad(p, refs);
    ASSERT_EQ(0, bad.start());
    RspInfo r = bad.login();
    EXPECT_EQ(-100, r.m_errorID);
    EXPECT_STREQ("资金账号或密码错误", r.m_errorMsg); // GBK on the wire, UTF-8 here
    p = kcbp_test::paramsFor(server);
    p.m_userID = "kcbpuser:wrong";
    KCBPSession badUser(p, refs);
    EXPECT_EQ(-1, badUser.start());
}

TEST_F(KCBPSessionTest, RequestsWithoutHandleFail)
{
    KCBPSession s(kcbp_test::paramsFor(server), refs);
    std::list<OrderQryRsp> rows;
    double amount = 0;
    OrderQryReq req{};
    RspInfo r = s.qryOrderToday(&req, rows, amount);
    EXPECT_EQ(-1, r.m_errorID);
    EXPECT_STREQ("pKCBPHandle is NULL", r.m_errorMsg);
    r = s.qryOrderToday(nullptr, rows, amount);
    EXPECT_STREQ("qryOrderToday pReq is null", r.m_errorMsg);
    session->stop();
    r = session->qryOrderToday(&req, rows, amount);
    EXPECT_STREQ("pKCBPHandle is NULL", r.m_errorMsg);
}

TEST_F(KCBPSessionTest, InsertSendsTheOrderFieldsAndCancelFindsItByReference)
{
    OrderInsert o = limitOrder(Exchange::SSE, "600000", Direction::Buy, 12.345678, 100);
    RspInfo r = session->reqOrderInsert(&o);
    ASSERT_EQ(0, r.m_errorID) << r.m_errorMsg;
    EXPECT_EQ(server.lastOrderNo(), std::string(o.m_orderSysRef));
    auto req = server.requests("410411").at(0);
    EXPECT_EQ("1", req.field("market"));
    EXPECT_EQ("A100000001", req.field("secuid"));
    EXPECT_EQ("600000", req.field("stkcode"));
    EXPECT_EQ("B", req.field("bsflag"));
    EXPECT_EQ("12.345678", req.field("price"));
    EXPECT_EQ("100", req.field("qty"));
    EXPECT_EQ("000000012345", req.field("fundid"));
    EXPECT_EQ("-1", req.field("ordergroup"));
    EXPECT_TRUE(req.has("bankcode") && req.field("bankcode").empty());
    EXPECT_EQ("1001", req.field("custid"));
    EXPECT_EQ("135790", KcbpServer::decodePassword(req.field("trdpwd"), "1001"));

    // A cancel on another session of the same adapter finds the order by its reference.
    KCBPSession other(kcbp_test::paramsFor(server), refs);
    ASSERT_EQ(0, other.start());
    ASSERT_EQ(0, other.login().m_errorID);
    OrderCancel c{};
    setText(c.m_orderLocalRef, "L1");
    r = other.reqOrderCancel(&c);
    EXPECT_EQ(0, r.m_errorID) << r.m_errorMsg;
    auto cancel = server.requests("410413").at(0);
    EXPECT_EQ(std::string(o.m_orderSysRef), cancel.field("ordersno"));
    EXPECT_EQ(8u, cancel.field("orderdate").size());

    OrderCancel unknown{};
    setText(unknown.m_orderLocalRef, "nope");
    server.clearRequests();
    r = session->reqOrderCancel(&unknown);
    EXPECT_EQ(-1, r.m_errorID);
    EXPECT_STREQ("reqOrderCancel failed,m_orderSysID is NULL", r.m_errorMsg);
    EXPECT_TRUE(server.requests().empty());

    OrderInsert sz = limitOrder(Exchange::SZSE, "000001", Direction::Sell, 1234567, 200, "L2");
    ASSERT_EQ(0, session->reqOrderInsert(&sz).m_errorID);
    req = server.requests("410411").back();
    EXPECT_EQ("0", req.field("market"));
    EXPECT_EQ("0100000001", req.field("secuid"));
    EXPECT_EQ("S", req.field("bsflag"));
    EXPECT_EQ("1234567", req.field("price"));
}

TEST_F(KCBPSessionTest, AcceptedMeansAnOrderNumber)
{
    struct Case {
        const char* name;
        std::function<void(KcbpServer&)> fault;
        int errorID;
        const char* message;
        bool unknown;
    };
    const std::vector<Case> cases{
        {"no data row", [](KcbpServer& s) { s.answerWithoutDataRows("410411"); }, -1,
         "no order number in answer; outcome unknown", true},
        {"empty order number", [](KcbpServer& s) { s.setColumn("410411", "ordersno", ""); }, -1,
         "no order number in answer; outcome unknown", true},
        {"order number longer than its field",
         [](KcbpServer& s) { s.setColumn("410411", "ordersno", std::string(32, '9')); }, -1,
         "order number too long; outcome unknown", true},
        {"no status row", [](KcbpServer& s) { s.answerWithoutStatusRow("410411"); }, -1,
         "no status in answer; outcome unknown", true},
        {"link broken", [](KcbpServer& s) { s.breakLinkOnExecute(2054, "410411"); }, 2054,
         "network broken; outcome unknown", true},
        {"booked, then the link dropped", [](KcbpServer& s) { s.dropLinkAfterServing("410411"); }, 2054,
         "network broken; outcome unknown", true},
        {"refused by the service", [](KcbpServer& s) { s.answerError("410411", "-150", "资金不足"); }, -150, "资金不足",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderInsert o = limitOrder(Exchange::SSE, "600000", Direction::Buy, 10.5, 100, c.name);
        c.fault(server);
        bool unknown = !c.unknown;
        RspInfo r = session->reqOrderInsert(&o, unknown);
        EXPECT_EQ(c.errorID, r.m_errorID);
        EXPECT_STREQ(c.message, r.m_errorMsg);
        EXPECT_EQ(c.unknown, unknown);
        EXPECT_STREQ("", o.m_orderSysRef);
        std::string no;
        EXPECT_FALSE(refs->get(c.name, no));
    }
    // A number of 31 characters fits; opening with 100 is as good as 0.
    server.setColumn("410411", "ordersno", std::string(31, '9'));
    OrderInsert o = limitOrder(Exchange::SSE, "600000", Direction::Buy, 10.5, 100, "fits");
    EXPECT_EQ(0, session->reqOrderInsert(&o).m_errorID);
    EXPECT_EQ(std::string(31, '9'), std::string(o.m_orderSysRef));
    server.openWith100("410411");
    RspInfo r = session->reqOrderInsert(&o);
    EXPECT_EQ(0, r.m_errorID);
    EXPECT_NE("", std::string(o.m_orderSysRef));
}

TEST_F(KCBPSessionTest, QueryRequestFields)
{
    OrderQryReq oq{};
    oq.m_rowCount = 50;
    setText(oq.m_posiStr, "3");
    setText(oq.m_orderSysRef, "77");
    std::list<OrderQryRsp> orders;
    double amount = 0;
    session->qryOrderToday(&oq, orders, amount);
    oq.m_startDay = 20240101;
    session->qryOrderHis(&oq, orders);
    TradeQryReq tq{};
    tq.m_rowCount = 0;
    std::list<TradeQryRsp> trades;
    session->qryTradeToday(&tq, trades);
    session->qryTradeHis(&tq, trades);
    PositionQryReq pq{};
    std::list<PositionQryRsp> positions;
    session->reqQryPosition(&pq, positions);
    AccountQryReq aq{};
    std::list<AccountQryRsp> accounts;
    session->reqQryTradingAccount(&aq, accounts);
    auto all = server.requests();
    ASSERT_EQ(6u, all.size());
    struct Expect {
        const char* funcid;
        bool dates, orderNo, loginPwd;
    } table[] = {{"410510", false, true, false}, {"410511", true, true, false}, {"410512", false, true, false},
                 {"411513", true, true, false},  {"410503", false, false, true}, {"410502", false, false, true}};
    for (std::size_t i = 0; i < 6; ++i) {
        const auto& r = all[i];
        const auto& e = table[i];
        EXPECT_EQ(e.funcid, r.funcid);
        EXPECT_EQ(e.dates, r.has("strdate")) << e.funcid;
        EXPECT_EQ(e.dates, r.has("enddate")) << e.funcid;
        EXPECT_EQ(e.orderNo, r.has("ordersno")) << e.funcid;
        EXPECT_EQ(e.orderNo, r.has("bankcode")) << e.funcid;
        EXPECT_EQ("000000012345", r.field("fundid"));
        EXPECT_EQ("135790", KcbpServer::decodePassword(r.field("trdpwd"), e.loginPwd ? "410301" : "1001")) << e.funcid;
        if (std::string(e.funcid) != "410502") {
            EXPECT_EQ("1", r.field("qryflag"));
            EXPECT_TRUE(r.has("count") && r.has("poststr"));
        }
    }
    EXPECT_EQ("50", all[0].field("count"));
    EXPECT_EQ("3", all[0].field("poststr"));
    EXPECT_EQ("77", all[0].field("ordersno"));
    EXPECT_EQ("20240101", all[1].field("strdate"));
    EXPECT_EQ("0", all[1].field("enddate"));
    EXPECT_EQ("0", all[2].field("count"));
    EXPECT_EQ("0", all[5].field("moneytype"));
}

TEST_F(KCBPSessionTest, OrderQueriesPageAndAppend)
{
    server.addOrders(25);
    OrderQryReq q{};
    q.m_rowCount = 10;
    std::list<OrderQryRsp> rows(1); // the caller's rows stay
    double amount = -1;
    std::size_t pages = 0;
    for (;;) {
        std::size_t before = rows.size();
        RspInfo r = session->qryOrderToday(&q, rows, amount);
        ASSERT_EQ(0, r.m_errorID);
        if (rows.size() == before) break;
        ++pages;
        setText(q.m_posiStr, rows.back().m_posiStr);
    }
    EXPECT_EQ(3u, pages);
    EXPECT_EQ(26u, rows.size());
    EXPECT_EQ(0, amount);
    EXPECT_EQ(124, rows.back().m_orderRtn.m_orderInsert.m_volume);
}

TEST_F(KCBPSessionTest, AnswerFaults)
{
    server.addOrders(3);
    OrderQryReq q{};
    std::list<OrderQryRsp> rows;
    double amount = 0;
    // Opened with 100: readable, the rows are read.
    server.openWith100("410510");
    RspInfo r = session->qryOrderToday(&q, rows, amount);
    EXPECT_EQ(100, r.m_errorID);
    EXPECT_EQ(3u, rows.size());
    rows.clear();
    server.answerError("410510", "-7", "查询失败");
    r = session->qryOrderToday(&q, rows, amount);
    EXPECT_EQ(-7, r.m_errorID);
    EXPECT_TRUE(rows.empty());
    server.answerWithoutStatusRow("410510");
    r = session->qryOrderToday(&q, rows, amount);
    EXPECT_EQ(-1, r.m_errorID);
    EXPECT_STREQ("no status row in answer", r.m_errorMsg);
    server.answerWithoutAnySet("410510");
    EXPECT_EQ(-1, session->qryOrderToday(&q, rows, amount).m_errorID);
    server.answerWithoutDataRows("410510");
    EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_TRUE(rows.empty());
    // Number columns with letters, nothing, or beyond 32 bits.
    rows.resize(2);
    server.setColumn("410510", "orderqty", "lots");
    r = session->qryOrderToday(&q, rows, amount);
    EXPECT_EQ(-1, r.m_errorID);
    EXPECT_STREQ("column orderqty holds no number: \"lots\"", r.m_errorMsg);
    EXPECT_EQ(2u, rows.size()); // this call's rows were taken out again
    server.setColumn("410510", "matchqty", "4294967296");
    EXPECT_EQ(-1, session->qryOrderToday(&q, rows, amount).m_errorID);
    server.setColumn("410510", "orderqty", "");
    EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(0, rows.back().m_orderRtn.m_orderInsert.m_volume);
    // Long texts and a missing column.
    rows.clear();
    server.setColumn("410510", "poststr", std::string(5000, 'p'));
    server.setColumn("410510", "stkcode", std::string(200, '6'));
    server.dropColumn("410510", "market");
    ASSERT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(std::string(99, 'p'), std::string(rows.front().m_posiStr));
    EXPECT_EQ(std::string(31, '6'), std::string(rows.front().m_orderRtn.m_orderInsert.m_instrumentKey.m_instrumentID));
    EXPECT_EQ(Exchange::NA, rows.front().m_orderRtn.m_orderInsert.m_instrumentKey.m_exchangeID);
    // The session is still fine.
    rows.clear();
    EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(3u, rows.size());
}

TEST_F(KCBPSessionTest, NetworkBreaksFailTheRequestAndReconnect)
{
    OrderQryReq q{};
    std::list<OrderQryRsp> rows;
    double amount = 0;
    for (int code : {2003, 2004, 2054, 2055}) {
        const int before = server.connections();
        server.breakLinkOnExecute(code, "410510");
        RspInfo r = session->qryOrderToday(&q, rows, amount);
        EXPECT_EQ(code, r.m_errorID);
        EXPECT_STREQ("KCBPCLI_SQLExecute fail", r.m_errorMsg);
        EXPECT_EQ(before + 1, server.connections());
        EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID) << code;
    }
    // A link the server simply closes, and an answer after the client's time-out.
    server.closeLinkOnExecute("410510");
    EXPECT_EQ(2054, session->qryOrderToday(&q, rows, amount).m_errorID);
    server.delayAnswer("410510", 1500);
    EXPECT_EQ(2055, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    // The reconnect itself fails: the session is stopped, the next request tries again.
    server.refuseConnects(true);
    server.breakLinkOnExecute(2054, "410510");
    EXPECT_EQ(2054, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(3, session->state());
    server.refuseConnects(false);
    EXPECT_NE(0, session->qryOrderToday(&q, rows, amount).m_errorID);
    EXPECT_EQ(0, session->qryOrderToday(&q, rows, amount).m_errorID);
}

TEST_F(KCBPSessionTest, FundsAndPositions)
{
    server.setFunds(1000.5, 800);
    server.addPosition("1", "600000", 1000, 800, 10500);
    std::list<AccountQryRsp> accounts(1);
    AccountQryReq aq{};
    ASSERT_EQ(0, session->reqQryTradingAccount(&aq, accounts).m_errorID);
    ASSERT_EQ(2u, accounts.size());
    EXPECT_EQ(1000.5, accounts.back().m_accountInfo.m_balance);
    EXPECT_EQ(800, accounts.back().m_accountInfo.m_available);
    EXPECT_EQ(-1, session->reqQryTradingAccount(nullptr, accounts).m_errorID);
    std::list<PositionQryRsp> positions;
    PositionQryReq pq{};
    ASSERT_EQ(0, session->reqQryPosition(&pq, positions).m_errorID);
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ(1000, positions.front().m_positionStatics.m_position);
    EXPECT_EQ(800, positions.front().m_positionStatics.m_canCloseVol);
    EXPECT_EQ(Exchange::SSE, positions.front().m_positionStatics.m_instrumentKey.m_exchangeID);
}
