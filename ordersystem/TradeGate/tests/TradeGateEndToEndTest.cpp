#include "FakeSpi.h"
#include "LogCapture.h"
#include "TradeGateImpl.h"
#include "TradeLog.h"

#include <omsserver/OmsServer.h>
#include <ordersystem/Comm/Protocol.h>

#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Testing/RefusingPort.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;
using QV::Testing::ReceivedPackage;

QV::TradeGateTimings fastTimings()
{
    QV::TradeGateTimings t;
    t.heartbeatInterval = 50ms;
    t.timeoutInterval = 400ms;
    t.reconnectDelay = 50ms;
    return t;
}

template <size_t N>
void setText(char (&f)[N], const char* s)
{
    std::strncpy(f, s, N - 1);
}

// A limit order to buy 300 of 00700 at 350.2 on account ACC1.
QV::OrderInsertField buyOrder()
{
    QV::OrderInsertField o{};
    setText(o.Acct, "ACC1");
    setText(o.Code, "00700");
    o.Exch = QV::EXCHANGE_HKEX;
    o.Side = QV::DIRECTION_BUY;
    o.Volume = 300;
    o.Price = 350.2;
    return o;
}

template <class T>
T recordOf(const FakeSpi::Event& e)
{
    T r;
    std::memcpy(&r, e.record.data(), sizeof r);
    return r;
}

class TradeGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.addUser("alice", "pw-alice-123");
        // Like a real server: its heartbeats keep an idle client inside its receive time-out.
        server.setHeartbeatInterval(50ms);
        api = static_cast<QV::TradeGateImpl*>(QV::TradeGate::createApi());
        api->setTimings(fastTimings());
        QV::TradeGateParam param;
        param.spi = &spi;
        ASSERT_EQ(api->init(param), 0);
        ASSERT_EQ(api->initAddress("127.0.0.1", server.port()), 0);
    }
    void TearDown() override
    {
        if (api) api->stop();
    }
    void startAndConnect()
    {
        ASSERT_EQ(api->start(), 0);
        ASSERT_TRUE(spi.waitFor("onConnected"));
    }
    QV::ReqUserLoginField login(const char* password)
    {
        QV::ReqUserLoginField l{};
        setText(l.User, "alice");
        setText(l.Password, password);
        return l;
    }
    void logIn()
    {
        auto l = login("pw-alice-123");
        const size_t before = spi.count("onRspUserLogin");
        ASSERT_EQ(api->reqUserLogin(1, &l), 0);
        ASSERT_TRUE(spi.waitFor("onRspUserLogin", before + 1));
        ASSERT_EQ(spi.events().back().errorId, 0);
    }
    std::vector<FakeSpi::Event> named(const std::string& name)
    {
        std::vector<FakeSpi::Event> out;
        for (const auto& e : spi.events()) {
            if (e.name == name) out.push_back(e);
        }
        return out;
    }
    const ReceivedPackage* lastReceived(int32_t msgId, std::vector<ReceivedPackage>& keep)
    {
        keep = server.received();
        for (auto it = keep.rbegin(); it != keep.rend(); ++it) {
            if (it->decoded && it->msgId == msgId) return &*it;
        }
        return nullptr;
    }

    LogCapture log;
    OmsServer server;
    FakeSpi spi;
    QV::TradeGateImpl* api = nullptr;
};

TEST(TradeGateLifecycleTest, ResultCodesOfInitAndStart)
{
    LogCapture log;
    auto* api = QV::TradeGate::createApi();
    FakeSpi spi;
    QV::TradeGateParam none;
    EXPECT_EQ(api->init(none), -1);
    EXPECT_EQ(api->start(), -1); // no callback object yet
    struct Case {
        int port;
        int result;
    } ports[] = {{1023, -1}, {1024, 0}, {65535, 0}, {65536, -1}, {70000, -1}, {-5, -1}};
    for (const auto& c : ports) EXPECT_EQ(api->initAddress("127.0.0.1", c.port), c.result) << c.port;
    EXPECT_EQ(api->initAddress(nullptr, 2000), -1);

    QV::QryIPOInstrumentQtyField q{};
    EXPECT_EQ(api->reqQryIPOInstrumentQty(42, &q), -3);
    EXPECT_EQ(log.find("[TRADE-GATE] [REQ ] [QryIPOInstrumentQty] [Seq|42] - { [Exch|UNKNOWN(0)] [Code|] }").size(), 1u);
    QV::OrderInsertField o{};
    EXPECT_EQ(api->reqOrderInsert(1, &o), -3);

    QV::TradeGateParam param;
    param.spi = &spi;
    EXPECT_EQ(api->init(param), 0);
    api->stop(); // never started: no callback
    EXPECT_TRUE(spi.events().empty());
}

TEST_F(TradeGateTest, UnreachableServerIsRetriedAndReported)
{
    // A port nobody listens on: start still succeeds; every failed attempt is a -2 notice.
    const QV::Testing::RefusingPort refusing;
    const uint16_t deadPort = refusing.port();
    ASSERT_NE(deadPort, 0);
    ASSERT_EQ(api->initAddress("127.0.0.1", deadPort), 0);
    ASSERT_EQ(api->start(), 0);
    EXPECT_EQ(api->start(), -3);
    EXPECT_EQ(api->initAddress("127.0.0.1", server.port()), -3);
    ASSERT_TRUE(spi.waitFor("onDisconnected", 2));
    EXPECT_EQ(spi.count("onConnected"), 0u);
    for (const auto& e : named("onDisconnected")) EXPECT_EQ(e.requestId, -2);
    QV::QryOrderField q{};
    EXPECT_EQ(api->reqQryOrder(3, &q), -2);
}

TEST_F(TradeGateTest, CallbackObjectSetWhileStartedTakesOnlyTheFinalNotice)
{
    const QV::Testing::RefusingPort refusing;
    const uint16_t deadPort = refusing.port();
    ASSERT_NE(deadPort, 0);
    ASSERT_EQ(api->initAddress("127.0.0.1", deadPort), 0);
    ASSERT_EQ(api->start(), 0);
    FakeSpi next;
    QV::TradeGateParam param;
    param.spi = &next;
    ASSERT_EQ(api->init(param), 0);
    ASSERT_TRUE(spi.waitFor("onDisconnected", 2)); // the started one keeps getting the events
    api->stop();
    api = nullptr;
    auto ev = next.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].name, "onDisconnected");
    EXPECT_EQ(ev[0].requestId, -4);
    for (const auto& e : spi.events()) EXPECT_EQ(e.requestId, -2);
}

TEST_F(TradeGateTest, LoginGoesOutTerminatedWithVersionAndAccessWay)
{
    startAndConnect();
    QV::ReqUserLoginField l = login("pw-alice-123");
    std::memset(l.UserProductInfo, 'P', sizeof l.UserProductInfo); // no terminator
    std::memset(l.ApiVer, 'V', sizeof l.ApiVer);
    std::memset(l.ClientIP, 'I', sizeof l.ClientIP);
    const QV::ReqUserLoginField before = l;
    ASSERT_EQ(api->reqUserLogin(7, &l), 0);
    ASSERT_TRUE(spi.waitFor("onRspUserLogin"));
    EXPECT_EQ(0, std::memcmp(&before, &l, sizeof l)); // the caller's record is untouched

    std::vector<ReceivedPackage> keep;
    const ReceivedPackage* p = lastReceived(QV::MSG_REQ_USER_LOGIN, keep);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, 0);
    EXPECT_EQ(p->id, 0u);
    EXPECT_EQ(p->flags, 0x10); // QuickLZ
    EXPECT_EQ(p->requestId, 7);
    EXPECT_EQ(p->seq, 7);
    ASSERT_EQ(p->items.size(), 1u);
    EXPECT_EQ(p->items[0].first, 2);
    const auto& b = p->items[0].second;
    ASSERT_EQ(b.size(), 204u);
    for (size_t at : {10, 42, 83, 98, 109, 120, 141, 182, 198}) EXPECT_EQ(b[at], 0) << at;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[99]), 11), std::string("0.0.3\0\0\0\0\0\0", 11));
    EXPECT_EQ(b[88], 'P');
    int32_t accWay;
    std::memcpy(&accWay, &b[200], 4);
    EXPECT_EQ(accWay, 2);
    EXPECT_EQ(spi.events().back().errorId, 0);
}

TEST_F(TradeGateTest, EveryRequestGoesOutWithItsMessageAndStructId)
{
    struct Row {
        const char* name;
        int32_t msgId;
        uint16_t structId;
        size_t length;
        std::function<int(QV::TradeGate*, int, void*)> send;
    };
#define QV_ROW(op, Record, msg, sid)                                                                    \
    Row                                                                                                 \
    {                                                                                                   \
        #op, msg, sid, sizeof(QV::Record),                                                              \
            [](QV::TradeGate* a, int id, void* r) { return a->op(id, static_cast<QV::Record*>(r)); } \
    }
    const Row rows[] = {
        QV_ROW(reqUserLogout, UserLogoutField, 0x100002, 4),
        QV_ROW(reqQryCurrency, QryCurrencyField, 0x100102, 18),
        QV_ROW(reqQryCurrencyExchangeRate, QryCurrencyExchangeRateField, 0x101106, 59),
        QV_ROW(reqQryExchange, QryExchangeField, 0x100112, 16),
        QV_ROW(reqQryParam, QryParamField, 0x100066, 6),
        QV_ROW(reqQryInstrument, QryInstrumentField, 0x100110, 12),
        QV_ROW(reqQryAccount, QryAccountField, 0x100104, 10),
        QV_ROW(reqQryStatement, QryStatementField, 0x100164, 24),
        QV_ROW(reqQryFundTransfer, QryFundTransferField, 0x100178, 22),
        QV_ROW(reqQryPositionTransfer, QryPositionTransferField, 0x200013, 82),
        QV_ROW(reqQryPosition, QryPositionField, 0x100050, 14),
        QV_ROW(reqOrderInsert, OrderInsertField, 0x100004, 26),
        QV_ROW(reqOrderCancel, OrderCancelField, 0x100008, 28),
        QV_ROW(reqOrderUpdate, OrderUpdateField, 0x100006, 30),
        QV_ROW(reqOrderInsertEx, OrderInsertExField, 0x100010, 34),
        QV_ROW(reqQryOrder, QryOrderField, 0x100052, 8),
        QV_ROW(reqQryTrade, QryTradeField, 0x100056, 20),
        QV_ROW(reqQryIPOInstrument, QryIPOInstrumentField, 0x200000, 61),
        QV_ROW(reqQryIPOInstrumentQty, QryIPOInstrumentQtyField, 0x200002, 63),
        QV_ROW(reqIPOOrderInsert, IPOOrderInsertField, 0x200006, 65),
        QV_ROW(reqIPOOrderCancel, IPOOrderCancelField, 0x200008, 66),
        QV_ROW(reqIPOOrderAction, IPOOrderActionField, 0x200085, 332),
        QV_ROW(reqQryIPOOrder, QryIPOOrderField, 0x200004, 67),
        QV_ROW(reqCondOrderInsert, ReqCondOrderInsert, 0x1100001, 96),
        QV_ROW(reqCondOrderCancel, RespCondOrderInsert, 0x1100005, 98),
        QV_ROW(reqCondOrderUpdate, ReqCondOrderInsert, 0x1100003, 100),
        QV_ROW(reqQueryCondOrderDetail, ReqQueryCondOrderDetail, 0x1100008, 103),
        QV_ROW(reqModifyPassword, ReqModifyPassword, 0x101112, 40),
        QV_ROW(reqStockLoanOrderInsert, ReqStockLoanOrderInsert, 0x200060, 304),
        QV_ROW(reqStockLoanOrderCancel, ReqStockLoanOrderCancel, 0x200062, 306),
        QV_ROW(reqQueryStockLoanOrder, ReqQueryStockLoanOrder, 0x200064, 308),
        QV_ROW(reqQueryStockLoanTrade, ReqQueryStockLoanTrade, 0x200066, 309),
        QV_ROW(reqQueryStockLoanPosition, ReqQueryStockLoanPosition, 0x200068, 310),
    };
#undef QV_ROW
    startAndConnect();
    // Every record goes out as passed, byte for byte; the login alone is changed on its way.
    std::vector<unsigned char> record(2000);
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<unsigned char>(0x41 + i % 26);
    QV::ReqUserLoginField loginRec;
    std::memset(&loginRec, 0x5A, sizeof loginRec);
    ASSERT_EQ(api->reqUserLogin(999, &loginRec), 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        ASSERT_EQ(rows[i].send(api, 1000 + static_cast<int>(i), record.data()), 0) << rows[i].name;
    }
    ASSERT_TRUE(server.waitUntil([&](const std::vector<ReceivedPackage>& got) { return got.size() >= std::size(rows) + 1; }));

    const auto got = server.received();
    auto sentWith = [&](int requestId) -> const ReceivedPackage* {
        for (const auto& p : got) {
            if (p.decoded && p.requestId == requestId) return &p;
        }
        return nullptr;
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const ReceivedPackage* p = sentWith(1000 + static_cast<int>(i));
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(p->msgId, r.msgId) << r.name;
        EXPECT_EQ(p->seq, 1000 + static_cast<int>(i)) << r.name;
        EXPECT_EQ(p->chain, 1) << r.name;
        EXPECT_EQ(p->flags, 0x10) << r.name;
        ASSERT_EQ(p->items.size(), 1u) << r.name;
        EXPECT_EQ(p->items[0].first, r.structId) << r.name;
        EXPECT_EQ(p->items[0].second, std::vector<unsigned char>(record.begin(), record.begin() + r.length)) << r.name;
    }

    const ReceivedPackage* login = sentWith(999);
    ASSERT_NE(login, nullptr);
    ASSERT_EQ(login->items.size(), 1u);
    const auto& b = login->items[0].second;
    ASSERT_EQ(b.size(), sizeof loginRec);
    std::vector<unsigned char> expected(sizeof loginRec, 0x5A);
    for (size_t at : {10, 42, 83, 98, 109, 120, 141, 182, 198}) expected[at] = 0;
    std::memcpy(&expected[99], "0.0.3\0\0\0\0\0\0", 11);
    const int32_t accWay = 2;
    std::memcpy(&expected[200], &accWay, 4);
    EXPECT_EQ(b, expected);
}

TEST_F(TradeGateTest, WrongPasswordIsRefusedAndRequestsStayLockedOut)
{
    startAndConnect();
    auto l = login("wrong");
    ASSERT_EQ(api->reqUserLogin(5, &l), 0);
    ASSERT_TRUE(spi.waitFor("onRspUserLogin"));
    auto rsp = named("onRspUserLogin").front();
    EXPECT_EQ(rsp.requestId, 5);
    EXPECT_EQ(rsp.errorId, OmsServer::kBadLogin);
    EXPECT_FALSE(rsp.hasRecord);

    QV::OrderInsertField o{};
    o.Volume = 100;
    ASSERT_EQ(api->reqOrderInsert(6, &o), 0);
    ASSERT_TRUE(spi.waitFor("onRspError"));
    EXPECT_EQ(named("onRspError").front().errorId, OmsServer::kNotLoggedIn);
    EXPECT_EQ(named("onRspError").front().requestId, 6);
    EXPECT_EQ(server.loginsAccepted(), 0);
}

TEST_F(TradeGateTest, OrderIsPlacedPartlyFilledFilledAndQueried)
{
    // The line of every push is read below.
    QV::setPushLinesPerMinute(1000);
    struct Restore {
        ~Restore() { QV::setPushLinesPerMinute(QV::kPushLinesPerMinute); }
    } restore;
    startAndConnect();
    logIn();
    QV::OrderInsertField o = buyOrder();
    setText(o.TerminalInfo, "terminal");
    ASSERT_EQ(api->reqOrderInsert(-5, &o), 0);
    ASSERT_TRUE(spi.waitFor("onRtnOrder"));
    auto reply = named("onRspOrderInsert").at(0);
    EXPECT_EQ(reply.requestId, -5);
    EXPECT_TRUE(reply.isLast);
    EXPECT_EQ(0, std::memcmp(reply.record.data(), &o, sizeof o)); // echoed byte for byte
    std::vector<ReceivedPackage> keep;
    const ReceivedPackage* sentInsert = lastReceived(QV::MSG_REQ_ORDER_INSERT, keep);
    ASSERT_NE(sentInsert, nullptr);
    EXPECT_EQ(sentInsert->seq, -5); // sign-extended into the 64-bit sequence
    EXPECT_EQ(sentInsert->requestId, -5);
    auto placed = recordOf<QV::OrderField>(named("onRtnOrder").at(0));
    EXPECT_EQ(placed.Status, QV::ORDER_STATUS_NEW);
    const std::string ordId(placed.OrdID);

    ASSERT_TRUE(server.fill(ordId, 100, 350.0));
    ASSERT_TRUE(spi.waitFor("onRtnOrder", 2));
    ASSERT_TRUE(server.fill(ordId, 200, 350.2));
    ASSERT_TRUE(spi.waitFor("onRtnOrder", 3));
    auto orders = named("onRtnOrder");
    EXPECT_EQ(recordOf<QV::OrderField>(orders[1]).Status, QV::ORDER_STATUS_PARTIALLY_FILLED);
    EXPECT_EQ(recordOf<QV::OrderField>(orders[1]).TradeVolume, 100);
    EXPECT_EQ(recordOf<QV::OrderField>(orders[2]).Status, QV::ORDER_STATUS_FILLED);
    auto trades = named("onRtnTrade");
    ASSERT_EQ(trades.size(), 2u);
    EXPECT_EQ(recordOf<QV::TradeField>(trades[1]).TradeVolume, 200);
    EXPECT_FALSE(server.fill(ordId, 1, 1.0)); // nothing left open

    QV::QryTradeField qt{};
    ASSERT_EQ(api->reqQryTrade(20, &qt), 0);
    ASSERT_TRUE(spi.waitFor("onRspQryTrade", 2));
    auto rows = named("onRspQryTrade");
    EXPECT_FALSE(rows[0].isLast);
    EXPECT_TRUE(rows[1].isLast);
    EXPECT_EQ(rows[1].requestId, 20);

    QV::QryPositionField qp{};
    ASSERT_EQ(api->reqQryPosition(21, &qp), 0);
    ASSERT_TRUE(spi.waitFor("onRspQryPosition"));
    EXPECT_EQ(recordOf<QV::PositionField>(named("onRspQryPosition")[0]).Position, 300);
    EXPECT_EQ(log.find("[TRADE-GATE] [PUSH] [Order] - { [User|alice]").size(), 3u);
    EXPECT_EQ(log.find("[TRADE-GATE] [PUSH] [Trade] - { [User|alice]").size(), 2u);
}

// The network and dispatch threads may watch for work before they sleep; orders sent from
// callbacks and from the test's thread get through whether they never watch or watch long, and
// stop ends threads caught watching.
TEST_F(TradeGateTest, OrdersGetThroughWhetherTheThreadsWatchForWorkOrNot)
{
    QV::OrderInsertField o = buyOrder();
    int placed = 0; // the dispatch thread's while a client runs
    for (const auto watch : {std::chrono::microseconds(0), std::chrono::microseconds(std::chrono::seconds(2))}) {
        SCOPED_TRACE(watch.count());
        if (!api) {
            // stop() released the last client.
            spi.take();
            api = static_cast<QV::TradeGateImpl*>(QV::TradeGate::createApi());
            QV::TradeGateParam param;
            param.spi = &spi;
            ASSERT_EQ(api->init(param), 0);
            ASSERT_EQ(api->initAddress("127.0.0.1", server.port()), 0);
        }
        QV::TradeGateTimings timings = fastTimings();
        timings.dispatchSpin = watch;
        timings.networkSpin = watch;
        api->setTimings(timings);
        // Each accepted report sends the next order from the dispatch thread, up to 20.
        placed = 0;
        spi.hook = [&](const FakeSpi::Event& e) {
            if (e.name == "onRtnOrder" && ++placed < 20) api->reqOrderInsert(100 + placed, &o);
        };
        startAndConnect();
        logIn();
        ASSERT_EQ(api->reqOrderInsert(100, &o), 0);
        ASSERT_TRUE(spi.waitFor("onRtnOrder", 20, 20000));
        for (int i = 0; i < 5; ++i) ASSERT_EQ(api->reqOrderInsert(200 + i, &o), 0);
        ASSERT_TRUE(spi.waitFor("onRtnOrder", 25, 20000));
        api->stop();
        api = nullptr;
        spi.hook = nullptr;
        EXPECT_EQ(spi.count("onRspOrderInsert"), 25u);
        EXPECT_EQ(spi.count("onDisconnected"), 1u);
    }
}

TEST_F(TradeGateTest, OrderIsCancelledAndAnEmptyQueryEndsWithALastNullRow)
{
    startAndConnect();
    logIn();
    QV::QryOrderField q{};
    ASSERT_EQ(api->reqQryOrder(30, &q), 0);
    ASSERT_TRUE(spi.waitFor("onRspQryOrder"));
    auto empty = named("onRspQryOrder").at(0);
    EXPECT_TRUE(empty.isLast);
    EXPECT_FALSE(empty.hasRecord);

    QV::OrderInsertField o{};
    o.Volume = 10;
    ASSERT_EQ(api->reqOrderInsert(31, &o), 0);
    ASSERT_TRUE(spi.waitFor("onRtnOrder"));
    QV::OrderCancelField c{};
    std::strcpy(c.OrdID, recordOf<QV::OrderField>(named("onRtnOrder")[0]).OrdID);
    ASSERT_EQ(api->reqOrderCancel(32, &c), 0);
    ASSERT_TRUE(spi.waitFor("onRtnOrder", 2));
    EXPECT_EQ(named("onRspOrderCancel").at(0).errorId, 0);
    EXPECT_EQ(recordOf<QV::OrderField>(named("onRtnOrder")[1]).Status, QV::ORDER_STATUS_CANCELED);
    ASSERT_EQ(api->reqOrderCancel(33, &c), 0); // no longer open
    ASSERT_TRUE(spi.waitFor("onRspOrderCancel", 2));
    EXPECT_EQ(named("onRspOrderCancel").at(1).errorId, OmsServer::kOrderNotFound);
}

TEST_F(TradeGateTest, ConditionOrdersSecuritiesLendingAndPasswordChange)
{
    startAndConnect();
    logIn();
    QV::ReqCondOrderInsert c{};
    setText(c.Acct, "ACC1");
    c.PriceType = QV::COND_PRICE_LAST;
    c.CompareOp = QV::COMPARE_GE;
    c.Vol = 100;
    ASSERT_EQ(api->reqCondOrderInsert(40, &c), 0);
    ASSERT_TRUE(spi.waitFor("onRtnConditionOrderDetail"));
    auto ins = named("onRspCondOrderInsert").at(0);
    ASSERT_TRUE(ins.hasRecord);
    auto id = recordOf<QV::RespCondOrderInsert>(ins);
    std::memcpy(c.OrdID, id.OrdID, sizeof c.OrdID);
    ASSERT_EQ(api->reqCondOrderUpdate(41, &c), 0);
    ASSERT_TRUE(spi.waitFor("onRspCondOrderUpdate"));
    EXPECT_EQ(named("onRspCondOrderUpdate")[0].errorId, 0);
    ASSERT_EQ(api->reqCondOrderCancel(42, &id), 0);
    ASSERT_TRUE(spi.waitFor("onRspCondOrderCancel"));
    EXPECT_TRUE(named("onRspCondOrderCancel")[0].hasRecord);
    QV::ReqQueryCondOrderDetail qd{};
    ASSERT_EQ(api->reqQueryCondOrderDetail(43, &qd), 0);
    ASSERT_TRUE(spi.waitFor("onRspQueryCondOrderDetail"));
    EXPECT_EQ(named("onRspQueryCondOrderDetail")[0].count, 1u);
    std::vector<ReceivedPackage> keep;
    auto* upd = lastReceived(QV::MSG_REQ_COND_ORDER_UPDATE, keep);
    ASSERT_NE(upd, nullptr);
    EXPECT_EQ(upd->items.at(0).first, 100);
    auto* cancel = lastReceived(QV::MSG_REQ_COND_ORDER_CANCEL, keep);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->items.at(0).first, 98);
    EXPECT_EQ(cancel->items.at(0).second.size(), 112u);

    QV::ReqStockLoanOrderInsert loan{};
    loan.Vol = 0; // refused: the rejection push carries the request back
    setText(loan.Code, "AAPL");
    ASSERT_EQ(api->reqStockLoanOrderInsert(50, &loan), 0);
    ASSERT_TRUE(spi.waitFor("onRtnStockLoanOrderInsertError"));
    auto err = named("onRtnStockLoanOrderInsertError")[0];
    EXPECT_EQ(0, std::memcmp(err.record.data(), &loan, sizeof loan));
    EXPECT_EQ(log.find("[TRADE-GATE] [REQ ] [StockLoanOrderInsert] [Seq|50] - { [User|] [Acct|] [Exch|UNKNOWN(0)] [Code|AAPL]").size(), 1u);
    EXPECT_EQ(log.find("[TRADE-GATE] [RESP] [StockLoanOrderInsert] [Seq|50] [Last|Y] FAILED - { [ErrorID|1004]").size(), 1u);

    QV::ReqModifyPassword pw{};
    setText(pw.User, "alice");
    setText(pw.Pwd, "pw-alice-123");
    setText(pw.NewPwd, "pw-alice-456");
    ASSERT_EQ(api->reqModifyPassword(60, &pw), 0);
    ASSERT_TRUE(spi.waitFor("onRspModifyPassword"));
    EXPECT_EQ(named("onRspModifyPassword")[0].errorId, 0);
    auto* pwSent = lastReceived(QV::MSG_REQ_MODIFY_PASSWORD, keep);
    ASSERT_NE(pwSent, nullptr);
    EXPECT_EQ(pwSent->items.at(0).first, 40);
    EXPECT_EQ(pwSent->items.at(0).second.size(), 83u);
    EXPECT_EQ(log.find("[TRADE-GATE] [REQ ] [ModifyPassword] [Seq|60] - { [User|alice] [BrokerID|] }").size(), 1u);
    EXPECT_TRUE(log.find("pw-alice").empty()); // no password in any line, transport lines included
}

TEST_F(TradeGateTest, LostLinkIsReportedReconnectedAndLoggedInAgain)
{
    std::atomic<int> loginResult{1};
    spi.hook = [&](const FakeSpi::Event& e) {
        if (e.name == "onConnected") {
            auto l = login("pw-alice-123"); // a caller logs in after every connect
            loginResult = api->reqUserLogin(100, &l);
        }
    };
    ASSERT_EQ(api->start(), 0);
    ASSERT_TRUE(spi.waitFor("onRspUserLogin"));
    EXPECT_EQ(loginResult.load(), 0);

    server.dropClients();
    ASSERT_TRUE(spi.waitFor("onDisconnected"));
    ASSERT_TRUE(spi.waitFor("onRspUserLogin", 2));
    EXPECT_EQ(server.loginsAccepted(), 2);
    auto ev = spi.events();
    std::vector<std::string> names;
    for (const auto& e : ev) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"onConnected", "onRspUserLogin", "onDisconnected", "onConnected",
                         "onRspUserLogin"}));
    EXPECT_EQ(ev[2].requestId, -2);
}

// The link's own close (the owner's stop, as at the program's end) cancels its read: that is no
// loss of the link and logs no warning, while a link the server drops still warns.
TEST_F(TradeGateTest, StopClosesTheLinkWithoutAWarningWhileALossStillWarns)
{
    startAndConnect();
    logIn();
    log.clear();
    server.dropClients();
    ASSERT_TRUE(spi.waitFor("onDisconnected"));
    ASSERT_TRUE(spi.waitFor("onConnected", 2));
    bool lossWarned = false;
    for (const std::string& w : log.warnings()) lossWarned |= w.find("Handle connection error") != std::string::npos;
    EXPECT_TRUE(lossWarned);

    logIn();
    log.clear();
    api->stop();
    api = nullptr;
    EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
    ASSERT_FALSE(named("onDisconnected").empty());
    EXPECT_EQ(named("onDisconnected").back().requestId, -4);
}

TEST_F(TradeGateTest, SilentServerTimesOutAndHeartbeatsFlowWhenIdle)
{
    auto clock = std::make_shared<QV::Base::Rpc::ManualTimeSource>();
    QV::TradeGateTimings timings = fastTimings();
    timings.timeSource = clock;
    api->setTimings(timings);
    server.setSilent(true);
    startAndConnect();
    // Idle: a heartbeat once a whole interval passed without a send. (A check may find the
    // previous heartbeat's write stamped just now: the next one then sends.)
    for (int beats = 1; beats <= 3; ++beats) {
        for (int step = 0; step < 2 && server.heartbeatsReceived() < beats; ++step) {
            clock->advance(timings.heartbeatInterval);
            server.waitForHeartbeats(beats, 500ms);
        }
        ASSERT_EQ(server.heartbeatsReceived(), beats);
    }
    EXPECT_EQ(spi.count("onDisconnected"), 0u);
    // A whole receive time-out without a byte from the server ends the link.
    clock->advance(timings.timeoutInterval);
    ASSERT_TRUE(spi.waitFor("onDisconnected"));
    EXPECT_EQ(named("onDisconnected")[0].requestId, -2);
    server.setSilent(false);
    ASSERT_TRUE(spi.waitFor("onConnected", 2));
}

// A frozen server keeps the link open and answers nothing, its heartbeats included; an order
// sent meanwhile is answered, and reported, once it resumes. A stall longer than the receive
// time-out ends the link like silence does.
TEST_F(TradeGateTest, AStalledServerAnswersOnResumeAndALongStallEndsTheLink)
{
    auto clock = std::make_shared<QV::Base::Rpc::ManualTimeSource>();
    QV::TradeGateTimings timings = fastTimings();
    timings.timeSource = clock;
    api->setTimings(timings);
    startAndConnect();
    logIn();
    server.setStalled(true);
    QV::OrderInsertField o = buyOrder();
    ASSERT_EQ(api->reqOrderInsert(31, &o), 0);
    EXPECT_FALSE(spi.waitFor("onRspOrderInsert", 1, 300));
    EXPECT_EQ(spi.count("onRtnOrder"), 0u);
    EXPECT_EQ(spi.count("onDisconnected"), 0u);
    server.setStalled(false);
    ASSERT_TRUE(spi.waitFor("onRtnOrder"));
    EXPECT_EQ(named("onRspOrderInsert").at(0).requestId, 31);

    server.setStalled(true);
    clock->advance(timings.timeoutInterval);
    clock->advance(timings.timeoutInterval);
    ASSERT_TRUE(spi.waitFor("onDisconnected"));
    server.setStalled(false);
    ASSERT_TRUE(spi.waitFor("onConnected", 2));
}

TEST_F(TradeGateTest, FramingErrorsCloseTheConnectionInsteadOfReadingOutOfStep)
{
    startAndConnect();
    ASSERT_TRUE(server.waitForClients(1));
    server.sendBadLength();
    ASSERT_TRUE(spi.waitFor("onDisconnected"));
    ASSERT_TRUE(spi.waitFor("onConnected", 2));
    logIn(); // the new connection works
    server.sendCutPackage();
    ASSERT_TRUE(spi.waitFor("onDisconnected", 2));
    ASSERT_TRUE(spi.waitFor("onConnected", 3));
}

TEST_F(TradeGateTest, RequestsFollowTheServerToZlibUntilReconnect)
{
    startAndConnect();
    server.setReplyCompression(6);
    logIn(); // the reply arrives compressed with type 6
    QV::QryParamField p{};
    ASSERT_EQ(api->reqQryParam(8, &p), 0);
    ASSERT_TRUE(server.waitForMessage(QV::MSG_REQ_QRY_PARAM));
    std::vector<ReceivedPackage> keep;
    EXPECT_EQ(lastReceived(QV::MSG_REQ_USER_LOGIN, keep)->flags, 0x10);
    EXPECT_EQ(lastReceived(QV::MSG_REQ_QRY_PARAM, keep)->flags, 0x18);
    EXPECT_EQ(lastReceived(QV::MSG_REQ_QRY_PARAM, keep)->items.at(0).second.size(), 1u);

    server.setReplyCompression(0);
    server.dropClients();
    ASSERT_TRUE(spi.waitFor("onConnected", 2));
    ASSERT_EQ(api->reqQryParam(9, &p), 0);
    ASSERT_TRUE(server.waitForMessage(QV::MSG_REQ_QRY_PARAM, 2));
    EXPECT_EQ(lastReceived(QV::MSG_REQ_QRY_PARAM, keep)->flags, 0x10);
}

TEST_F(TradeGateTest, StopDeliversQueuedEventsThenMinusFourLast)
{
    // A callback that sends while stop runs gets -3 and does not block.
    std::promise<void> inCallback;
    std::promise<void> stopBegun;
    std::atomic<int> lateResult{0};
    spi.hook = [&](const FakeSpi::Event& e) {
        if (e.name == "onConnected") {
            inCallback.set_value();
            stopBegun.get_future().wait();
            // stop() is draining the threads while this callback still runs: sends stop being
            // accepted and none of them blocks.
            const auto until = std::chrono::steady_clock::now() + 3s;
            int result = 0;
            QV::QryParamField p{};
            while (result != -3 && std::chrono::steady_clock::now() < until) {
                result = api->reqQryParam(1, &p);
                std::this_thread::sleep_for(1ms);
            }
            lateResult = result;
        }
    };
    ASSERT_EQ(api->start(), 0);
    inCallback.get_future().wait();
    stopBegun.set_value();
    api->stop();
    api = nullptr;
    EXPECT_EQ(lateResult.load(), -3);
    auto ev = spi.events();
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.back().name, "onDisconnected");
    EXPECT_EQ(ev.back().requestId, -4);
    for (size_t i = 0; i + 1 < ev.size(); ++i) EXPECT_NE(ev[i].name, "onDisconnected"); // no -2 from the close
}

} // namespace
