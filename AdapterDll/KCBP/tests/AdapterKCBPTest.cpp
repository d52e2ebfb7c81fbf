// The adapter against the loopback server: through the factory and built directly with an
// injected tracker clock.
#include "AdapterKCBP_Trade.h"
#include "KCBPTestSupport.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Adapter/TextField.h>
#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::KcbpServer;

namespace {

// Collects the adapter's answers as short texts.
class Recorder {
public:
    void connect(TradeAdapter& a)
    {
        a.sigUserLogin.connect([this](const UserLoginRsp* r, const RspInfo* i) {
            add("login " + std::to_string(i->m_errorID) + " " + i->m_errorMsg + " " + (r ? r->m_userID : ""));
        });
        a.sigUserLogout.connect([this](const UserLogoutRsp*, const RspInfo* i) { add(std::string("logout ") + i->m_errorMsg); });
        a.sigOrderInsert.connect([this](const OrderInsert*, const RspInfo* i) {
            add("insert " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderCancel.connect([this](const OrderCancel*, const RspInfo* i) {
            add("cancel " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        });
        a.sigOrderRtn.connect([this](const OrderRtn* r) {
            add("order " + textOf(r->m_orderInsert.m_orderSysRef) + " " + std::to_string(static_cast<int>(r->m_status)) +
                " " + std::to_string(r->m_tradeVolume));
        });
        a.sigTradeRtn.connect([this](const TradeRtn* t) {
            add("trade " + textOf(t->m_tradeID) + " " + std::to_string(t->m_tradeVolume));
        });
        a.sigQryOrder.connect([this](const OrderQryRsp* r, const RspInfo* i, bool last) {
            add("qryOrder " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + (last ? " last" : ""));
        });
        a.sigQryTrade.connect([this](const TradeQryRsp* r, const RspInfo* i, bool last) {
            add("qryTrade " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) + (last ? " last" : ""));
        });
        a.sigQryPosition.connect([this](const PositionQryRsp* r, const RspInfo* i, bool last) {
            add("qryPosition " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) +
                (last ? " last" : ""));
        });
        a.sigQryTradingAccount.connect([this](const AccountQryRsp* r, const RspInfo* i, bool last) {
            add("qryAccount " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) +
                (last ? " last" : ""));
        });
    }
    // Waits up to 10 s for n answers and takes them.
    std::vector<std::string> take(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= n; });
        std::size_t k = std::min(n, m_events.size());
        std::vector<std::string> out(m_events.begin(), m_events.begin() + static_cast<long>(k));
        m_events.erase(m_events.begin(), m_events.begin() + static_cast<long>(k));
        return out;
    }
    std::size_t pending()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events.size();
    }

private:
    void add(const std::string& e)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
        m_cv.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_events;
};

OrderInsert buy(const char* localRef, int volume = 1000)
{
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    setText(o.m_instrumentKey.m_instrumentID, "600000");
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    o.m_price = 10.1;
    o.m_volume = volume;
    setText(o.m_orderLocalRef, localRef);
    return o;
}

int threadCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

int fdCount()
{
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
    }
    return n;
}

class AdapterKCBPTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    boost::shared_ptr<AdapterKCBP_Trade> make(int sessions, bool fastTracker = true)
    {
        std::string error;
        auto a = AdapterKCBP_Trade::create(kcbp_test::paramsFor(server, sessions), error);
        if (a && fastTracker) a->setTrackerTiming(nullptr, 20, 5);
        if (a) a->setSessionTimeoutSeconds(2);
        if (a) rec.connect(*a);
        return a;
    }

    KcbpServer server;
    Recorder rec;
};

} // namespace

TEST_F(AdapterKCBPTest, LoadsThroughTheFactoryWithSessionCounts)
{
    for (int sessions : {0, 1, 3}) {
        QV::Base::Common::XmlConfig config;
        const std::string xml =
            "<configure><adapters><item key=\"trade\" value=\"kcbp\"/><item key=\"pluginDir\" value=\"" +
            std::string(QV_KCBP_PLUGIN_DIR) + "\"/><kcbp><item key=\"dll\" value=\"QV_Adapter_KCBP.dll\"/>" +
            "<item key=\"name\" value=\"KCBP01\"/><item key=\"tradeAddrs\" value=\"" + server.address() + "\"/>" +
            "<item key=\"quoteAddrs\" value=\"10.0.0.1:AA-BB\"/><item key=\"userID\" value=\"kcbpuser:kcbppass\"/>" +
            "<item key=\"investorID\" value=\"12345\"/><item key=\"passwordT\" value=\"135790\"/>" +
            "<item key=\"sessionCount\" value=\"" + std::to_string(sessions) + "\"/></kcbp></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        AdapterFactory factory;
        factory.loadConfig(config);
        const int before = server.connections();
        auto adapter = factory.createTradeAdapter("kcbp");
        ASSERT_TRUE(adapter) << sessions;
        auto* kcbp = dynamic_cast<AdapterKCBP_Trade*>(adapter.get());
        if (kcbp) {
            EXPECT_EQ(sessions + 1, kcbp->engineThreads());
        }
        Recorder r;
        r.connect(*adapter);
        ASSERT_EQ(0, adapter->start());
        EXPECT_EQ("login 0 登陆成功 12345", r.take(1).at(0));
        EXPECT_EQ(sessions >= 2 ? sessions + 1 : 1, server.connections() - before);
        EXPECT_EQ(0, adapter->start()); // already started: nothing more
        EXPECT_EQ(-1, adapter->join());
        EXPECT_EQ(-1, adapter->reqOrderUpdate(nullptr, 0));
        EXPECT_EQ(-1, adapter->reqQryPositionDetails(nullptr, 0));
        EXPECT_EQ(-1, adapter->reqQryInstrument(nullptr, 0));
        EXPECT_EQ(0, adapter->stop());
        EXPECT_EQ("logout 退出成功", r.take(1).at(0));
    }
}

TEST_F(AdapterKCBPTest, NegativeSessionCountIsRefused)
{
    std::string error;
    EXPECT_FALSE(AdapterKCBP_Trade::create(kcbp_test::paramsFor(server, -1), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(AdapterKCBPTest, StartFailingOnPooledSession2IsUndoneAndStartsAgain)
{
    auto a = make(3);
    // Logins: query session, pooled 0, pooled 1, then pooled 2 is refused.
    server.answerError("410301", "-100", "refused", 3);
    EXPECT_EQ(-1, a->start());
    EXPECT_EQ("login -1 登录KCBP失败 ", rec.take(1).at(0));
    for (int i = 0; i < 100 && server.openConnections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // the server sees the closes
    EXPECT_EQ(0, server.openConnections());
    EXPECT_FALSE(a->isOnline());
    EXPECT_EQ(0, a->start());
    EXPECT_EQ("login 0 登陆成功 12345", rec.take(1).at(0));
    EXPECT_TRUE(a->isOnline());
    server.refuseConnects(true);
    a->stop();
    rec.take(1);
    EXPECT_EQ(-1, a->start());
    EXPECT_EQ("login -1 链接KCBP失败 ", rec.take(1).at(0));
}

TEST_F(AdapterKCBPTest, TwoAdaptersWithDifferentAccountsInOneHost)
{
    QV::Testing::KcbpServerSettings other;
    other.fundAccount = "000000067890";
    other.tradePassword = "246802";
    other.custid = "2002";
    KcbpServer server2(other);
    ASSERT_TRUE(server2.start());
    auto a = make(2);
    std::string error;
    auto b = AdapterKCBP_Trade::create(kcbp_test::paramsFor(server2, 2, "67890", "246802"), error);
    ASSERT_TRUE(b);
    ASSERT_EQ(0, a->start());
    ASSERT_EQ(0, b->start());
    OrderInsert o = buy("A1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    EXPECT_EQ("login 0 登陆成功 12345", rec.take(1).at(0));
    EXPECT_EQ("order 1 1 0", rec.take(1).at(0));
    for (const auto& r : server.requests()) EXPECT_EQ("000000012345", r.field(r.funcid == "410301" ? "inputid" : "fundid"));
    for (const auto& r : server2.requests()) EXPECT_EQ("000000067890", r.field(r.funcid == "410301" ? "inputid" : "fundid"));
}

TEST_F(AdapterKCBPTest, OrdersAreTrackedIntoOrderAndFillReports)
{
    for (int sessions : {1, 3}) {
        SCOPED_TRACE(sessions);
        auto a = make(sessions);
        OrderInsert o = buy("T1");
        EXPECT_EQ(-1, a->reqOrderInsert(&o, 1)); // not started
        EXPECT_EQ(-1, a->reqOrderInsert(nullptr, 1));
        ASSERT_EQ(0, a->start());
        rec.take(1);
        ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
        auto first = rec.take(1);
        EXPECT_STREQ("", o.m_orderSysRef); // the caller's record is never written
        ASSERT_EQ(1u, first.size());
        const std::string no = server.lastOrderNo();
        EXPECT_EQ("order " + no + " 1 0", first[0]);
        // The tracker sees the order queued, then filled in two steps.
        EXPECT_EQ("order " + no + " 2 0", rec.take(1).at(0));
        server.fill(no, 300, 10.1);
        EXPECT_EQ((std::vector<std::string>{"order " + no + " 4 300", "trade " + no + "-1 300", "order " + no + " 4 300"}),
                  rec.take(3));
        server.fill(no, 700, 10.0);
        EXPECT_EQ((std::vector<std::string>{"order " + no + " 6 1000", "trade " + no + "-2 700", "order " + no + " 6 1000"}),
                  rec.take(3));
        for (int i = 0; i < 200 && a->pendingOrders() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(0u, a->pendingOrders());
        a->stop();
        rec.take(1);
    }
}

TEST_F(AdapterKCBPTest, RefusedOrdersAndCancels)
{
    // No tracker poll comes between entry and cancel: the picks are the requests' own.
    auto a = make(3, false);
    a->setTrackerTiming(nullptr, 3600 * 1000, 20);
    ASSERT_EQ(0, a->start());
    rec.take(1);
    server.answerError("410411", "-150", "资金不足");
    OrderInsert o = buy("R1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    EXPECT_EQ("insert -150 资金不足", rec.take(1).at(0));
    // Entered on pooled session 1, cancelled by reference on pooled session 2.
    OrderInsert o2 = buy("R2");
    ASSERT_EQ(0, a->reqOrderInsert(&o2, 1));
    const std::string entered = rec.take(1).at(0);
    const std::string no = server.lastOrderNo();
    EXPECT_EQ("order " + no + " 1 0", entered);
    OrderCancel c{};
    setText(c.m_orderLocalRef, "R2");
    ASSERT_EQ(0, a->reqOrderCancel(&c, 2));
    for (int i = 0; i < 500 && server.requests("410413").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    auto cancels = server.requests("410413");
    ASSERT_EQ(1u, cancels.size());
    EXPECT_EQ(no, cancels[0].field("ordersno"));
    EXPECT_NE(server.requests("410411").back().connection, cancels[0].connection);
    // By number, and one the adapter cannot place.
    OrderCancel byNo{};
    setText(byNo.m_orderSysID, "999");
    ASSERT_EQ(0, a->reqOrderCancel(&byNo, 3));
    EXPECT_EQ("cancel -301 委托不存在", rec.take(1).at(0));
    OrderCancel unknown{};
    setText(unknown.m_orderLocalRef, "none");
    ASSERT_EQ(0, a->reqOrderCancel(&unknown, 4));
    EXPECT_EQ("cancel -1 reqOrderCancel failed,m_orderSysID is NULL", rec.take(1).at(0));
    EXPECT_EQ(2u, server.requests("410413").size()); // the unknown one was never sent
}

TEST_F(AdapterKCBPTest, RejectedAndNotYetVisibleOrders)
{
    auto a = make(1);
    ASSERT_EQ(0, a->start());
    rec.take(1);
    server.hideNextOrderForQueries(3);
    OrderInsert o = buy("V1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    const std::string no = server.lastOrderNo();
    EXPECT_EQ("order " + no + " 1 0", rec.take(1).at(0));
    // Three polls find nothing; the order is still followed and then seen.
    EXPECT_EQ("order " + no + " 2 0", rec.take(1).at(0));
    server.reject(no);
    EXPECT_EQ("order " + no + " 8 0", rec.take(1).at(0));
    for (int i = 0; i < 200 && a->pendingOrders() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(0u, a->pendingOrders());
}

TEST_F(AdapterKCBPTest, QueriesRaiseOneAnswerPerRowOrOneFailure)
{
    auto a = make(1);
    // Queries do not wait for start: the query session is not connected yet.
    OrderQryReq q{};
    EXPECT_EQ(0, a->reqQryOrder(&q, 7));
    EXPECT_EQ("qryOrder null 7 -1 last", rec.take(1).at(0));
    EXPECT_EQ(-1, a->reqQryOrder(nullptr, 7));
    ASSERT_EQ(0, a->start());
    rec.take(1);
    EXPECT_EQ(0, a->reqQryOrder(&q, 8));
    EXPECT_EQ("qryOrder null 8 0 last", rec.take(1).at(0));
    server.addOrders(3);
    EXPECT_EQ(0, a->reqQryOrder(&q, 9));
    EXPECT_EQ((std::vector<std::string>{"qryOrder row 9 0", "qryOrder row 9 0", "qryOrder row 9 0 last"}), rec.take(3));
    server.openWith100("410510");
    EXPECT_EQ(0, a->reqQryOrder(&q, 10));
    EXPECT_EQ(3u, rec.take(3).size());
    server.setColumn("410510", "matchqty", "x");
    EXPECT_EQ(0, a->reqQryOrder(&q, 11));
    EXPECT_EQ("qryOrder null 11 -1 last", rec.take(1).at(0));
    TradeQryReq t{};
    EXPECT_EQ(0, a->reqQryTrade(&t, 1));
    EXPECT_EQ("qryTrade null 0 last", rec.take(1).at(0));
    server.addPosition("1", "600000", 100, 100, 1000);
    PositionQryReq p{};
    EXPECT_EQ(0, a->reqQryPosition(&p, 1));
    EXPECT_EQ("qryPosition row 0 last", rec.take(1).at(0));
    EXPECT_EQ(0, a->reqQryPosition(nullptr, 1));
    EXPECT_EQ("qryPosition null -1 last", rec.take(1).at(0));
    AccountQryReq f{};
    EXPECT_EQ(0, a->reqQryTradingAccount(&f, 1));
    EXPECT_EQ("qryAccount row 0 last", rec.take(1).at(0));
    EXPECT_EQ(0u, rec.pending());
}

TEST_F(AdapterKCBPTest, StopKeepsPendingOrdersForTheNextStart)
{
    auto a = make(2);
    ASSERT_EQ(0, a->start());
    rec.take(1);
    OrderInsert o = buy("S1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    const std::string entered = rec.take(1).at(0);
    const std::string no = server.lastOrderNo();
    EXPECT_EQ("order " + no + " 1 0", entered);
    EXPECT_EQ("order " + no + " 2 0", rec.take(1).at(0));
    a->stop();
    EXPECT_EQ("logout 退出成功", rec.take(1).at(0));
    server.fill(no, 1000, 10.1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // many tracker periods while stopped
    EXPECT_EQ(0u, rec.pending());
    EXPECT_EQ(1u, a->pendingOrders());
    ASSERT_EQ(0, a->start());
    rec.take(1);
    EXPECT_EQ((std::vector<std::string>{"order " + no + " 6 1000", "trade " + no + "-1 1000", "order " + no + " 6 1000"}),
              rec.take(3));
}

TEST_F(AdapterKCBPTest, NetworkBreakAndReconnect)
{
    auto a = make(1);
    ASSERT_EQ(0, a->start());
    rec.take(1);
    server.breakLinkOnExecute(2004, "410411");
    OrderInsert o = buy("N1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    EXPECT_EQ("insert 2004 network broken; outcome unknown", rec.take(1).at(0));
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    EXPECT_EQ("order " + server.lastOrderNo() + " 1 0", rec.take(1).at(0));
}

TEST_F(AdapterKCBPTest, HundredStartStopCyclesLeaveNoThreadsOrHandles)
{
    {
        auto warm = make(2, false); // lazily made threads of the libraries are not ours
        ASSERT_EQ(0, warm->start());
        warm->stop();
    }
    for (int i = 0; i < 100 && server.openConnections() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int threads = threadCount();
    const int fds = fdCount();
    for (int i = 0; i < 100; ++i) {
        auto a = make(2, false);
        ASSERT_EQ(0, a->start());
        a->stop();
    }
    // The server's link threads end just after they count their link closed.
    for (int i = 0; i < 200 && (server.openConnections() > 0 || threadCount() > threads); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // At most as many as before: under load a link thread of the warm-up may still have been
    // ending when the first count was taken.
    EXPECT_LE(threadCount(), threads);
    EXPECT_LE(fdCount(), fds + 2);
}
