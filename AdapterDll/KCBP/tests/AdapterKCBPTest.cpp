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
#include <functional>
#include <memory>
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
        m_links.emplace_back(a.sigUserLogin.connect([s = m_state](const UserLoginRsp* r, const RspInfo* i) {
            s->add("login " + std::to_string(i->m_errorID) + " " + i->m_errorMsg + " " + (r ? r->m_userID : ""));
        }));
        m_links.emplace_back(a.sigUserLogout.connect([s = m_state](const UserLogoutRsp*, const RspInfo* i) { s->add(std::string("logout ") + i->m_errorMsg); }));
        m_links.emplace_back(a.sigOrderInsert.connect([s = m_state](const OrderInsert*, const RspInfo* i) {
            s->add("insert " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        }));
        m_links.emplace_back(a.sigOrderCancel.connect([s = m_state](const OrderCancel*, const RspInfo* i) {
            s->add("cancel " + std::to_string(i->m_errorID) + " " + i->m_errorMsg);
        }));
        m_links.emplace_back(a.sigOrderRtn.connect([s = m_state](const OrderRtn* r) {
            s->add("order " + textOf(r->m_orderInsert.m_orderSysRef) + " " + std::to_string(static_cast<int>(r->m_status)) +
                " " + std::to_string(r->m_tradeVolume));
        }));
        m_links.emplace_back(a.sigTradeRtn.connect([s = m_state](const TradeRtn* t) {
            s->add("trade " + textOf(t->m_tradeID) + " " + std::to_string(t->m_tradeVolume));
        }));
        m_links.emplace_back(a.sigQryOrder.connect([s = m_state](const OrderQryRsp* r, const RspInfo* i, bool last) {
            s->add("qryOrder " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_requestID) + " " +
                std::to_string(i->m_errorID) + (last ? " last" : ""));
        }));
        m_links.emplace_back(a.sigQryTrade.connect([s = m_state](const TradeQryRsp* r, const RspInfo* i, bool last) {
            s->add("qryTrade " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) + (last ? " last" : ""));
        }));
        m_links.emplace_back(a.sigQryPosition.connect([s = m_state](const PositionQryRsp* r, const RspInfo* i, bool last) {
            s->add("qryPosition " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) +
                (last ? " last" : ""));
        }));
        m_links.emplace_back(a.sigQryTradingAccount.connect([s = m_state](const AccountQryRsp* r, const RspInfo* i, bool last) {
            s->add("qryAccount " + std::string(r ? "row" : "null") + " " + std::to_string(i->m_errorID) +
                (last ? " last" : ""));
        }));
    }
    // Waits up to 10 s for n answers and takes them.
    std::vector<std::string> take(std::size_t n)
    {
        State& st = *m_state;
        std::unique_lock<std::mutex> lock(st.mutex);
        st.cv.wait_for(lock, std::chrono::seconds(10), [&] { return st.events.size() >= n; });
        std::size_t k = std::min(n, st.events.size());
        std::vector<std::string> out(st.events.begin(), st.events.begin() + static_cast<long>(k));
        st.events.erase(st.events.begin(), st.events.begin() + static_cast<long>(k));
        return out;
    }
    std::size_t pending()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->events.size();
    }

private:
    // Held by every slot too: the adapter may still raise a late answer from its own thread
    // after the test let go of it (a disconnect does not wait for a slot running meanwhile),
    // and that must find what it writes to.
    struct State {
        void add(const std::string& e)
        {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back(e);
            cv.notify_all();
        }
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::string> events;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::vector<boost::signals2::scoped_connection> m_links;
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
        Recorder r; // outlives the adapter, which may still answer while it stops
        auto adapter = factory.createTradeAdapter("kcbp");
        ASSERT_TRUE(adapter) << sessions;
        auto* kcbp = dynamic_cast<AdapterKCBP_Trade*>(adapter.get());
        if (kcbp) {
            EXPECT_EQ(sessions + 1, kcbp->engineThreads());
        }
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
    // The session is back: a new order (under a reference of its own) goes through.
    OrderInsert o2 = buy("N2");
    ASSERT_EQ(0, a->reqOrderInsert(&o2, 2));
    EXPECT_EQ("order " + server.lastOrderNo() + " 1 0", rec.take(1).at(0));
}

namespace {

// One way an entry's answer fails to come whole, and whether the server booked the order.
struct LostAnswer {
    const char* name;
    std::function<void(KcbpServer&)> fault;
    bool booked;
    const char* answer; // the entry's answer as the recorder writes it
};

const std::vector<LostAnswer>& lostAnswers()
{
    static const std::vector<LostAnswer> cases{
        {"link lost before booking, answer lost", [](KcbpServer& s) { s.closeLinkOnExecute("410411"); }, false,
         "insert 2054 network broken; outcome unknown"},
        {"link lost before booking, broken-link code", [](KcbpServer& s) { s.breakLinkOnExecute(2003, "410411"); },
         false, "insert 2003 network broken; outcome unknown"},
        {"link lost while booking, answer lost", [](KcbpServer& s) { s.dropLinkAfterServing("410411"); }, true,
         "insert 2054 network broken; outcome unknown"},
        {"link lost after booking, answer late", [](KcbpServer& s) { s.delayAnswer("410411", 3500); }, true,
         "insert 2055 network broken; outcome unknown"},
        {"link lost after booking, answer cut", [](KcbpServer& s) { s.cutAnswer("410411"); }, true,
         "insert 2054 network broken; outcome unknown"},
        {"booked, answer without data rows", [](KcbpServer& s) { s.answerWithoutDataRows("410411"); }, true,
         "insert -1 no order number in answer; outcome unknown"},
        {"booked, answer with an empty order number", [](KcbpServer& s) { s.setColumn("410411", "ordersno", ""); },
         true, "insert -1 no order number in answer; outcome unknown"},
        {"booked, answer without any set", [](KcbpServer& s) { s.answerWithoutAnySet("410411"); }, true,
         "insert -1 no status in answer; outcome unknown"},
        {"booked, order number longer than its field",
         [](KcbpServer& s) { s.setColumn("410411", "ordersno", std::string(40, '7')); }, true,
         "insert -1 order number too long; outcome unknown"},
    };
    return cases;
}

} // namespace

TEST_F(AdapterKCBPTest, EntryOfUnknownOutcomeIsFollowedUntilFoundOnTheBook)
{
    for (int sessions : {1, 2}) {
        for (const auto& c : lostAnswers()) {
            SCOPED_TRACE(std::string(c.name) + ", sessions " + std::to_string(sessions));
            KcbpServer book; // a book of its own: no order of another case looks alike
            ASSERT_TRUE(book.start());
            std::string error;
            // Held by its slot too: the adapter may still answer while and after it stops.
            struct Refs {
                std::mutex mutex;
                std::vector<std::string> refs;
            };
            const auto refs = std::make_shared<Refs>();
            Recorder r;
            auto a = AdapterKCBP_Trade::create(kcbp_test::paramsFor(book, sessions), error);
            ASSERT_TRUE(a);
            a->setTrackerTiming(nullptr, 20, 5);
            a->setSessionTimeoutSeconds(2);
            // Connected ahead of the recorder: a report the recorder has is here too.
            const boost::signals2::scoped_connection refsLink = a->sigOrderRtn.connect([refs](const OrderRtn* o) {
                std::lock_guard<std::mutex> lock(refs->mutex);
                refs->refs.push_back(textOf(o->m_orderInsert.m_orderLocalRef));
            });
            r.connect(*a);
            ASSERT_EQ(0, a->start());
            r.take(1);
            c.fault(book);
            OrderInsert o = buy("U1");
            ASSERT_EQ(0, a->reqOrderInsert(&o, 31));
            EXPECT_EQ(c.answer, r.take(1).at(0));
            if (!c.booked) {
                // Not on the book: looked for a few times, then let go without a report.
                for (int i = 0; i < 1000 && a->pendingOrders() > 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                EXPECT_EQ(0u, a->pendingOrders());
                EXPECT_EQ("", book.lastOrderNo());
                EXPECT_EQ(0u, r.pending());
                a->stop();
                continue;
            }
            // Found on the book by its own fields, and reported from then on under its number.
            const std::string no = book.lastOrderNo();
            ASSERT_EQ("1", no);
            EXPECT_EQ("order 1 2 0", r.take(1).at(0));
            book.fill(no, 1000, 10.1);
            EXPECT_EQ((std::vector<std::string>{"order 1 6 1000", "trade 1-1 1000", "order 1 6 1000"}), r.take(3));
            {
                std::lock_guard<std::mutex> lock(refs->mutex);
                EXPECT_EQ(std::vector<std::string>(3, "U1"), refs->refs); // the order reports
            }
            // The reference now names the order found: a cancel by it reaches that order.
            OrderCancel cancel{};
            setText(cancel.m_orderLocalRef, "U1");
            ASSERT_EQ(0, a->reqOrderCancel(&cancel, 32));
            EXPECT_EQ("cancel -302 委托不可撤", r.take(1).at(0));
            EXPECT_EQ("1", book.requests("410413").back().field("ordersno"));
            a->stop();
        }
    }
}

TEST_F(AdapterKCBPTest, OrderOfUnknownOutcomeIsNotMatchedToAnotherOrder)
{
    auto a = make(1);
    ASSERT_EQ(0, a->start());
    rec.take(1);
    // Two orders alike that the adapter did not enter (another terminal's) are on the book.
    server.addOrders(1);
    server.addOrders(1);
    server.closeLinkOnExecute("410411");
    OrderInsert o{};
    o.m_instrumentKey.m_exchangeID = Exchange::SSE;
    setText(o.m_instrumentKey.m_instrumentID, "600000");
    o.m_direction = Direction::Buy;
    o.m_orderType = OrderType::Limit;
    o.m_price = 10.5;
    o.m_volume = 100; // as the first of them
    setText(o.m_orderLocalRef, "W1");
    ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
    EXPECT_EQ("insert 2054 network broken; outcome unknown", rec.take(1).at(0));
    // An order of ours alike is entered and known by its number.
    OrderInsert mine = o;
    setText(mine.m_orderLocalRef, "W2");
    ASSERT_EQ(0, a->reqOrderInsert(&mine, 2));
    const std::string no = server.lastOrderNo();
    EXPECT_EQ("order " + no + " 1 0", rec.take(1).at(0));
    EXPECT_EQ("order " + no + " 2 0", rec.take(1).at(0));
    for (int i = 0; i < 1000 && a->pendingOrders() > 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(1u, a->pendingOrders()); // only W2 is still followed
    server.fill("1", 100, 10.5);       // the other terminal's order
    server.fill(no, 100, 10.5);
    EXPECT_EQ((std::vector<std::string>{"order " + no + " 6 100", "trade " + no + "-1 100", "order " + no + " 6 100"}),
              rec.take(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(0u, rec.pending());
}

TEST_F(AdapterKCBPTest, RepeatedLocalReferenceIsRefusedAndNothingSent)
{
    for (int sessions : {1, 3}) {
        SCOPED_TRACE(sessions);
        KcbpServer book;
        ASSERT_TRUE(book.start());
        std::string error;
        Recorder r; // outlives the adapter, which may still answer while it stops
        auto a = AdapterKCBP_Trade::create(kcbp_test::paramsFor(book, sessions), error);
        ASSERT_TRUE(a);
        a->setTrackerTiming(nullptr, 3600 * 1000, 20);
        r.connect(*a);
        ASSERT_EQ(0, a->start());
        r.take(1);
        OrderInsert first = buy("D1");
        ASSERT_EQ(0, a->reqOrderInsert(&first, 1));
        EXPECT_EQ("order 1 1 0", r.take(1).at(0));
        // Accepted, refused by the service or of unknown outcome: the reference stays taken.
        book.answerError("410411", "-150", "资金不足");
        OrderInsert refused = buy("D2");
        ASSERT_EQ(0, a->reqOrderInsert(&refused, 2));
        EXPECT_EQ("insert -150 资金不足", r.take(1).at(0));
        book.closeLinkOnExecute("410411");
        OrderInsert unknown = buy("D3");
        ASSERT_EQ(0, a->reqOrderInsert(&unknown, 3));
        EXPECT_EQ("insert 2054 network broken; outcome unknown", r.take(1).at(0));
        const std::size_t sent = book.requests("410411").size();
        for (const char* ref : {"D1", "D2", "D3"}) {
            OrderInsert again = buy(ref, 500);
            EXPECT_EQ(-1, a->reqOrderInsert(&again, 4)) << ref;
        }
        EXPECT_EQ(sent, book.requests("410411").size());
        // The reference still names the first order.
        OrderCancel c{};
        setText(c.m_orderLocalRef, "D1");
        ASSERT_EQ(0, a->reqOrderCancel(&c, 5));
        for (int i = 0; i < 500 && book.requests("410413").empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(1u, book.requests("410413").size());
        EXPECT_EQ("1", book.requests("410413")[0].field("ordersno"));
        a->stop();
    }
}

TEST_F(AdapterKCBPTest, EntryAndCancelAnswersCarryTheHostsRequestId)
{
    for (int sessions : {1, 2}) {
        SCOPED_TRACE(sessions);
        auto a = make(sessions, false);
        a->setTrackerTiming(nullptr, 3600 * 1000, 20);
        std::mutex m;
        std::vector<int> ids;
        a->sigOrderInsert.connect([&](const OrderInsert*, const RspInfo* i) {
            std::lock_guard<std::mutex> lock(m);
            ids.push_back(i->m_requestID);
        });
        a->sigOrderCancel.connect([&](const OrderCancel*, const RspInfo* i) {
            std::lock_guard<std::mutex> lock(m);
            ids.push_back(i->m_requestID);
        });
        ASSERT_EQ(0, a->start());
        rec.take(1);
        server.answerError("410411", "-150", "资金不足");
        OrderInsert o = buy(("Q" + std::to_string(sessions) + "a").c_str());
        ASSERT_EQ(0, a->reqOrderInsert(&o, 41));
        EXPECT_EQ("insert -150 资金不足", rec.take(1).at(0));
        server.breakLinkOnExecute(2004, "410411");
        OrderInsert o2 = buy(("Q" + std::to_string(sessions) + "b").c_str());
        ASSERT_EQ(0, a->reqOrderInsert(&o2, 42));
        EXPECT_EQ("insert 2004 network broken; outcome unknown", rec.take(1).at(0));
        OrderCancel c{};
        setText(c.m_orderSysID, "999");
        ASSERT_EQ(0, a->reqOrderCancel(&c, 43));
        EXPECT_EQ("cancel -301 委托不存在", rec.take(1).at(0));
        // These slots run after the recorder's.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(m);
                if (ids.size() >= 3) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        {
            std::lock_guard<std::mutex> lock(m);
            EXPECT_EQ((std::vector<int>{41, 42, 43}), ids);
        }
        a->stop();
        rec.take(1);
    }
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
