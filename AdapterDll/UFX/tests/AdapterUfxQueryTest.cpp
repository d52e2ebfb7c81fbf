// Queries against the loopback gateway, and the catch-up of missed fills after a reconnection.
#include "UfxTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace ufx_test;
using QV::Testing::UfxGateway;

namespace {

class AdapterUfxQueryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.start()); }
    void TearDown() override
    {
        adapter.reset();
        gateway.stop();
    }
    void startAdapter(bool futures, int beatMs = 60000)
    {
        adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, futures)));
        adapter->setHeartbeatInterval(std::chrono::milliseconds(beatMs));
        rec.connect(*adapter);
        adapter->sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            std::lock_guard<std::mutex> lock(mutex);
            orders.push_back(r ? std::string(r->m_orderRtn.m_orderInsert.m_orderLocalRef) + "/" +
                                     std::to_string(r->m_orderRtn.m_orderInsert.m_volume) + "/" +
                                     std::to_string(static_cast<int>(r->m_orderRtn.m_status))
                               : std::string("null"));
            lastInfo = std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg;
            if (last) done = true;
            cv.notify_all();
        });
        adapter->sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            std::lock_guard<std::mutex> lock(mutex);
            if (r) ++tradeRows;
            lastInfo = std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg;
            if (last) done = true;
            cv.notify_all();
        });
        adapter->sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            std::lock_guard<std::mutex> lock(mutex);
            if (r) {
                const auto& p = r->m_positionStatics;
                positions.push_back(std::string(p.m_instrumentKey.m_instrumentID) + " " + std::to_string(p.m_position) +
                                    " " + std::to_string(p.m_oldPosition) + " " + std::to_string(p.m_canCloseVol) +
                                    " " + std::to_string(p.m_frozenVol) + " " +
                                    std::to_string(static_cast<int>(p.m_instrumentType)));
                openPrices.push_back(p.m_openPrice);
                sides.push_back(static_cast<int>(p.m_direction));
            }
            lastInfo = std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg;
            if (last) done = true;
            cv.notify_all();
        });
        adapter->sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            std::lock_guard<std::mutex> lock(mutex);
            account = *r;
            lastInfo = std::to_string(i->m_requestID) + " " + std::to_string(i->m_errorID) + " " + i->m_errorMsg;
            if (last) done = true;
            cv.notify_all();
        });
        ASSERT_EQ(0, adapter->start());
        rec.take(2);
    }
    bool waitDone()
    {
        std::unique_lock<std::mutex> lock(mutex);
        const bool ok = cv.wait_for(lock, std::chrono::seconds(20), [this] { return done; });
        done = false;
        return ok;
    }

    UfxGateway gateway;
    std::unique_ptr<AdapterUfx_Trade> adapter;
    Recorder rec;
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::vector<std::string> orders, positions;
    std::vector<double> openPrices; // what each position row carries as its current cost
    std::vector<int> sides;
    int tradeRows = 0;
    AccountQryRsp account{};
    std::string lastInfo;
};

TEST_F(AdapterUfxQueryTest, AccountFiguresOfAStockAndAFuturesAccount)
{
    startAdapter(false);
    AccountQryReq req{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&req, 41));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ("41 0 reqQryTradingAccount OK", lastInfo);
    EXPECT_EQ(100, account.m_accountInfo.m_available);
    EXPECT_EQ(111, account.m_accountInfo.m_balance);
    EXPECT_EQ(161, account.m_accountInfo.m_dynamicRights);
    EXPECT_EQ(Currency::CNY, account.m_accountInfo.m_currency);
    EXPECT_EQ("", gateway.requests(35011).at(0).fields.at("combi_no")); // declared though empty
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(nullptr, 1));

    startAdapter(true);
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&req, 42));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(700, account.m_accountInfo.m_available);
    EXPECT_EQ(1000, account.m_accountInfo.m_dynamicRights);
    EXPECT_EQ(950, account.m_accountInfo.m_preBalance);
}

TEST_F(AdapterUfxQueryTest, PositionsWithManyRowsOneAndNone)
{
    gateway.addPosition(false, "1", "600000", 100, 9.5);
    gateway.addPosition(false, "2", "000001", 300, 12.0);
    startAdapter(false);
    PositionQryReq all{};
    ASSERT_EQ(0, adapter->reqQryPosition(&all, 5));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ((std::vector<std::string>{"600000 100 100 100 0 1", "000001 300 300 300 0 1"}), positions);
    EXPECT_EQ((std::vector<double>{950, 3600}), openPrices);
    EXPECT_EQ(0u, gateway.requests(31001).at(0).fields.count("market_no"));
    positions.clear();
    PositionQryReq one{};
    one.m_instrumentKey.m_exchangeID = Exchange::SSE;
    std::strcpy(one.m_instrumentKey.m_instrumentID, "600000");
    ASSERT_EQ(0, adapter->reqQryPosition(&one, 6));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(1u, positions.size());
    positions.clear();
    std::strcpy(one.m_instrumentKey.m_instrumentID, "600001");
    ASSERT_EQ(0, adapter->reqQryPosition(&one, 7));
    ASSERT_TRUE(waitDone());
    EXPECT_TRUE(positions.empty());
    EXPECT_EQ("7 0 reqQryPosition OK", lastInfo);
}

// The gateway's positions follow its fills, so a position query after trading shows them:
// "code position old closable frozen type", and the side of each futures row.
TEST_F(AdapterUfxQueryTest, PositionsFollowFills)
{
    struct Step {
        const char* ref;
        int exchange;
        const char* code;
        int volume;
        int direction;
        OffsetFlag offset;
        int filled;
    };
    auto trade = [this](const Step& s) {
        OrderInsert o = order(s.ref, s.exchange, s.code, s.volume, 10, s.direction);
        o.m_offsetFlag = s.offset;
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        ASSERT_EQ(2u, rec.take(2).size());
        ASSERT_TRUE(gateway.fill(gateway.lastEntrustNo(), s.filled, 10));
    };
    auto query = [this] {
        positions.clear();
        openPrices.clear();
        sides.clear();
        PositionQryReq all{};
        ASSERT_EQ(0, adapter->reqQryPosition(&all, 5));
        ASSERT_TRUE(waitDone());
    };

    // Stock: bought today is held but sellable only from tomorrow; a sell takes from both.
    gateway.addPosition(false, "1", "600000", 100, 9.5);
    gateway.addPosition(false, "2", "000001", 300, 12.0);
    startAdapter(false);
    for (const Step& s : {Step{"B1", 5, "600000", 80, 1, OffsetFlag::Open, 50}, Step{"S1", 6, "000001", 100, 2, OffsetFlag::Open, 100},
                          Step{"B2", 5, "600004", 10, 1, OffsetFlag::Open, 10}, Step{"S2", 5, "600009", 10, 2, OffsetFlag::Open, 10}})
        trade(s);
    query();
    EXPECT_EQ((std::vector<std::string>{"600000 150 100 100 50 1", "000001 200 200 200 0 1", "600004 10 0 0 10 1"}), positions);
    EXPECT_EQ((std::vector<double>{1450, 2400, 100}), openPrices); // what is left keeps its mean cost
    // The cash pays for the buys and takes in the sells (100 - 500 + 1000 - 100); the holdings
    // are valued at cost (50 to start with, then the rows above).
    AccountQryReq funds{};
    ASSERT_EQ(0, adapter->reqQryTradingAccount(&funds, 6));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(500, account.m_accountInfo.m_available);
    EXPECT_EQ(10 + 500 + 1, account.m_accountInfo.m_balance);
    EXPECT_EQ(50 + 1450 + 2400 + 100 + 500 + 10 + 1, account.m_accountInfo.m_dynamicRights);

    // Futures: opening orders add to their side, closable at once; a closing sell takes from
    // the long side.
    startAdapter(true);
    for (const Step& s : {Step{"L1", 4, "cu2612", 5, 1, OffsetFlag::Open, 5}, Step{"H1", 4, "cu2612", 4, 2, OffsetFlag::Open, 3},
                          Step{"C1", 4, "cu2612", 2, 2, OffsetFlag::Close, 2}})
        trade(s);
    query();
    EXPECT_EQ((std::vector<std::string>{"cu2612 3 3 3 0 65536", "cu2612 3 3 3 0 65536"}), positions);
    EXPECT_EQ((std::vector<double>{30, 30}), openPrices);
    EXPECT_EQ((std::vector<int>{static_cast<int>(PositionDirection::Long), static_cast<int>(PositionDirection::Short)}), sides);
}

TEST_F(AdapterUfxQueryTest, OrderRowsCarryTheHostsOrderWhenEnteredHere)
{
    gateway.addOrders(false, 3);
    startAdapter(false);
    OrderInsert o = order("MINE", 5, "600000", 200);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    rec.take(2);
    OrderQryReq req{};
    ASSERT_EQ(0, adapter->reqQryOrder(&req, 8));
    ASSERT_TRUE(waitDone());
    ASSERT_EQ(4u, orders.size());
    EXPECT_EQ("Q5001/0/2", orders[0]); // entered elsewhere: rebuilt from the row, volume 0
    EXPECT_EQ("MINE/200/2", orders[3]);
    EXPECT_EQ("9000", gateway.requests(32001).at(0).fields.at("request_num"));
    orders.clear();
    std::strcpy(req.m_orderSysRef, "12abc");
    ASSERT_EQ(0, adapter->reqQryOrder(&req, 9));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ((std::vector<std::string>{"null"}), orders);
    EXPECT_EQ("9 -1 m_orderSysRef is not an entrust number", lastInfo);
    EXPECT_EQ(1u, gateway.requests(32001).size());
}

TEST_F(AdapterUfxQueryTest, FillQueryPagesAndStopsWhenPagingDoesNotAdvance)
{
    gateway.addTrades(9500); // pages of 9000 and 500, then an empty one
    startAdapter(false);
    TradeQryReq req{};
    ASSERT_EQ(0, adapter->reqQryTrade(&req, 11));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(9500, tradeRows);
    EXPECT_EQ("11 0 reqQryOrder OK", lastInfo);
    EXPECT_EQ(3u, gateway.requests(33001).size());

    gateway.ignorePositionStr(true);
    tradeRows = 0;
    ASSERT_EQ(0, adapter->reqQryTrade(&req, 12));
    ASSERT_TRUE(waitDone());
    EXPECT_EQ(0, tradeRows);
    EXPECT_EQ("12 -1", lastInfo.substr(0, 5));
    EXPECT_EQ(5u, gateway.requests(33001).size());

    startAdapter(true);
    EXPECT_EQ(-1, adapter->reqQryTrade(&req, 13)); // futures accounts have no fill query
}

// The next page is asked for before a page is read: an order entered meanwhile must neither
// take a page's answer nor lose its own.
TEST_F(AdapterUfxQueryTest, OrdersEnteredDuringAPagedFillQueryKeepTheirAnswers)
{
    gateway.addTrades(20000); // three pages and an empty one
    startAdapter(false);
    if (HasFatalFailure()) return;
    std::vector<std::string> events;
    std::thread orders([&] {
        for (int i = 0; i < 20; ++i) {
            OrderInsert o = order("P" + std::to_string(i), 5, "600000", 100);
            adapter->reqOrderInsert(&o, 100 + i);
        }
    });
    TradeQryReq req{};
    // The order thread is joined whatever the query gives: a failure must not end the program.
    const int queried = adapter->reqQryTrade(&req, 14);
    const bool done = queried == 0 && waitDone();
    orders.join();
    ASSERT_EQ(0, queried);
    ASSERT_TRUE(done);
    EXPECT_EQ(20000, tradeRows);
    EXPECT_EQ("14 0 reqQryOrder OK", lastInfo);
    EXPECT_EQ(4u, gateway.requests(33001).size());
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(rec.waitFor("order P" + std::to_string(i) + " ")) << i;
}

TEST_F(AdapterUfxQueryTest, FillsMissedWhileThePushLinkWasDownAreReportedOnce)
{
    startAdapter(false, 50);
    OrderInsert o = order("M1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_TRUE(rec.waitFor("order M1 " + std::to_string(gateway.lastEntrustNo()) + " 2"));
    const int no = gateway.lastEntrustNo();
    ASSERT_TRUE(gateway.fill(no, 40, 10));
    ASSERT_TRUE(rec.waitFor("trade M1 D1 40"));
    gateway.holdPushes(true);
    gateway.closePushLinks();
    ASSERT_TRUE(gateway.fill(no, 60, 10)); // its push is lost
    ASSERT_TRUE(rec.waitFor("disconnected -1"));
    gateway.holdPushes(false);
    ASSERT_TRUE(rec.waitFor("connected"));
    std::string e;
    ASSERT_TRUE(rec.waitFor("order M1 ", &e));
    EXPECT_EQ("order M1 " + std::to_string(no) + " 6 traded 100 remain 0", e);
    ASSERT_TRUE(rec.waitFor("trade M1 D2 60"));
    for (const auto& ev : rec.all()) EXPECT_EQ(std::string::npos, ev.find("D1")) << ev;
}

} // namespace
