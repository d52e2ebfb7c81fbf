// The adapter against the loopback Apex system, created through the adapter factory from the
// plug-in (and built directly where a test injects its timing).
#include "AdapterAPEXQ_Trade.h"
#include "APEXQCodes.h"
#include "ApexTestSupport.h"

#include <QV/Testing/WaitUntil.h>
#include <QV/Testing/ProcessCounts.h>
#include <QV/sdk/fixapi/FixApiStandIn.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <chrono>

#include <functional>
#include <list>
#include <map>
#include <sstream>
#include <thread>

using namespace QV::Base::Adapter;
using QV::Testing::ApexServer;
using apex_test::Recorder;

namespace {

using QV::Testing::countEntries;
using QV::Testing::settlesAtMost;

// The words of a report line that the order of reports is about.
std::string brief(const std::string& line)
{
    std::istringstream in(line);
    std::string word, out;
    for (int i = 0; in >> word; ++i)
        if (i < 2 || word.compare(0, 7, "status=") == 0 || word.compare(0, 7, "traded=") == 0 ||
            word.compare(0, 4, "qty=") == 0)
            out += (out.empty() ? "" : " ") + word;
    return out;
}

std::vector<std::string> reports(Recorder& r, int orders, int trades)
{
    EXPECT_TRUE(r.waitCount("order ", orders)) << r.dump();
    EXPECT_TRUE(r.waitCount("trade ", trades)) << r.dump();
    std::vector<std::string> out;
    for (const std::string& l : r.lines())
        if (l.compare(0, 6, "order ") == 0 || l.compare(0, 6, "trade ") == 0) out.push_back(brief(l));
    return out;
}

class AdapterApexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        FixStandIn_SetTimeouts(20000, 20);
    }
    void TearDown() override
    {
        for (auto& a : adapters) a->stop();
        adapters.clear();
        FixStandIn_SetTimeouts(10000, 1000);
    }

    // Adapters from the plug-in through the factory, one per (id, settings).
    std::vector<boost::shared_ptr<TradeAdapter>> fromFactory(const std::vector<std::pair<std::string, AdapterParams>>& entries)
    {
        std::string ids, xml;
        for (const auto& e : entries) {
            ids += (ids.empty() ? "" : ",") + e.first;
            xml += apex_test::entryXml(e.first, e.second);
        }
        QV::Base::Common::XmlConfig config;
        EXPECT_EQ(0, config.loadText("<configure><adapters><item key=\"trade\" value=\"" + ids +
                                     "\"/><item key=\"pluginDir\" value=\"" QV_APEX_PLUGIN_DIR "\"/>" + xml +
                                     "</adapters></configure>"));
        AdapterFactory factory;
        factory.loadConfig(config);
        std::vector<boost::shared_ptr<TradeAdapter>> out;
        for (const auto& e : entries) {
            auto a = factory.createTradeAdapter(e.first);
            EXPECT_TRUE(a) << e.first;
            if (a) adapters.push_back(a);
            out.push_back(a);
        }
        return out;
    }
    boost::shared_ptr<TradeAdapter> make(const AdapterParams& p, Recorder& r)
    {
        auto a = fromFactory({{"apex", p}}).at(0);
        if (a) r.connect(*a);
        return a;
    }
    boost::shared_ptr<AdapterAPEXQ_Trade> makeDirect(const AdapterParams& p, Recorder& r, APEXQTiming timing)
    {
        boost::shared_ptr<AdapterAPEXQ_Trade> a(new AdapterAPEXQ_Trade(p, timing));
        r.connect(*a);
        adapters.push_back(a);
        return a;
    }
    bool started(TradeAdapter& a, Recorder& r)
    {
        return a.start() == 0 && r.take("login 0 ");
    }

    // Recorders outlive the adapters whose signals they take (TearDown ends the adapters).
    Recorder& recorder()
    {
        recorders.emplace_back();
        return recorders.back();
    }

    ApexServer server;
    std::list<Recorder> recorders;
    std::vector<boost::shared_ptr<TradeAdapter>> adapters;
};

TEST_F(AdapterApexTest, LogsInSubscribesAndKeepsPasswordsOffTheRecord)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server), r);
    ASSERT_TRUE(a);
    ASSERT_EQ(0, a->start());
    std::string line;
    ASSERT_TRUE(r.take("login", &line)) << r.dump();
    EXPECT_EQ("login 0 登陆成功 100001", line);
    EXPECT_TRUE(a->isOnline());
    ASSERT_EQ(1u, server.signOns().size());
    EXPECT_EQ("apexuser apexuser 2.0 Brannic 7 8888 0001", server.signOns()[0]);
    const auto logins = server.requests(610301);
    ASSERT_EQ(1u, logins.size());
    EXPECT_TRUE(logins[0].passwordOk);
    EXPECT_EQ("100001", logins[0].field(605));
    EXPECT_EQ("127.0.0.1;00-11-22-33-44-55", logins[0].node);
    EXPECT_FALSE(logins[0].has(598)); // the record never holds the password
    ASSERT_EQ(1u, server.requests(630003).size());
    EXPECT_EQ("1", server.requests(630003)[0].field(988));
    std::set<long> codes;
    for (const auto& s : server.subscriptions()) {
        EXPECT_TRUE(s.accepted);
        EXPECT_EQ("100001", s.customer);
        codes.insert(s.pushCode);
    }
    EXPECT_EQ((std::set<long>{100064, 100065, 100066}), codes);
    // A second start while online does nothing.
    EXPECT_EQ(0, a->start());
    EXPECT_EQ(1u, server.signOns().size());
    EXPECT_EQ(0, a->stop());
    EXPECT_TRUE(r.take("logout 退出成功"));
    EXPECT_EQ(-1, a->join());
}

TEST_F(AdapterApexTest, StartFailsWhenApexRefusesAnyStepAndWorksOnceItNoLongerDoes)
{
    struct Case {
        const char* name;
        std::function<void(bool)> fault;
        const char* message;
        std::string tradePassword;
    };
    const Case cases[] = {
        {"sign-on", [&](bool on) { server.refuseSignOn(on); }, "链接APEXQ失败", "246810"},
        {"login", [&](bool on) { server.refuseLogin(on); }, "链接APEXQ失败", "246810"},
        {"shareholders", [&](bool on) { server.refuseShareholders(on); }, "链接APEXQ失败", "246810"},
        {"order pushes", [&](bool on) { server.refuseSubscription(100065, on); }, "订阅主推失败", "246810"},
        {"fill pushes", [&](bool on) { server.refuseSubscription(100064, on); }, "订阅主推失败", "246810"},
        {"cancel pushes", [&](bool on) { server.refuseSubscription(100066, on); }, "订阅主推失败", "246810"},
        {"wrong trade password", [](bool) {}, "链接APEXQ失败", "111111"},
        {"trade password too long", [](bool) {}, "交易密码过长", std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        Recorder& r = recorder();
        auto a = make(apex_test::paramsFor(server, 2, "100001", c.tradePassword), r);
        ASSERT_TRUE(a);
        c.fault(true);
        EXPECT_EQ(-1, a->start()) << c.name;
        std::string line;
        EXPECT_TRUE(r.take("login", &line)) << c.name;
        EXPECT_EQ(std::string("login -1 ") + c.message + " ", line) << c.name;
        EXPECT_FALSE(a->isOnline()) << c.name;
        EXPECT_EQ(0, FixStandIn_OpenConnections()) << c.name; // no link left behind
        c.fault(false);
        a->stop();
    }
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 2), r);
    EXPECT_TRUE(started(*a, r));
}

// The road of an order: its answer and its pushes, whichever arrives first, reach the host in
// the order of events, every one with the host's reference.
TEST_F(AdapterApexTest, OrderRoadKeepsItsOrderWhateverArrivesFirst)
{
    const std::vector<std::string> road = {"order A1 status=1 traded=0", "order A1 status=2 traded=0",
                                           "trade A1 qty=300",           "order A1 status=4 traded=300",
                                           "trade A1 qty=700",           "order A1 status=6 traded=1000"};
    for (const char* mode : {"answer first", "push first", "all pushes first"}) {
        SCOPED_TRACE(mode);
        const bool allFirst = std::string(mode) == "all pushes first";
        server.pushBeforeAnswer(std::string(mode) == "push first");
        server.holdEntryAnswers(allFirst);
        Recorder& r = recorder();
        auto a = make(apex_test::paramsFor(server, allFirst ? 2 : 1), r);
        ASSERT_TRUE(started(*a, r));
        server.clearRequests();
        const std::size_t booked = server.orderCount();
        const OrderInsert o = apex_test::order("A1", Exchange::SSE, "600000", 1000);
        ASSERT_EQ(0, a->reqOrderInsert(&o, 11));
        ASSERT_TRUE(server.waitForOrders(booked + 1));
        const long no = server.lastOrderNo();
        if (!allFirst) {
            ASSERT_TRUE(r.waitCount("order A1", 2)) << r.dump();
        }
        ASSERT_TRUE(server.fill(no, 300, 10.5));
        ASSERT_TRUE(server.fill(no, 700, 10.5));
        if (allFirst) server.releaseEntryAnswers();
        EXPECT_EQ(road, reports(r, 4, 2));
        EXPECT_EQ(0u, r.count("insert"));
        const auto sent = server.requests(620001).at(0);
        EXPECT_EQ("A100000001", sent.field(571));
        EXPECT_EQ("SH", sent.field(599));
        EXPECT_EQ("1000", sent.field(684));
        EXPECT_EQ("1", sent.field(683));
        EXPECT_EQ("0", sent.field(1013));
        EXPECT_EQ("10.5", sent.field(682));
        a->stop();
    }
}

TEST_F(AdapterApexTest, OrdersEnteredElsewhereReachTheHostWithoutReferenceAfterTheirWait)
{
    APEXQTiming timing;
    timing.pendingExpiry = std::chrono::milliseconds(100);
    timing.sweepInterval = std::chrono::milliseconds(20);
    Recorder& r = recorder();
    auto a = makeDirect(apex_test::paramsFor(server), r, timing);
    ASSERT_TRUE(started(*a, r));
    const long other = server.enterElsewhere("100002", "SH", "600000", 100, 10);
    const long mine = server.enterElsewhere("100001", "SZ", "000001", 200, 12);
    std::string line;
    ASSERT_TRUE(r.take("order ", &line)) << r.dump();
    EXPECT_EQ("order  sys=" + std::to_string(mine) + " status=2 traded=0 remain=200 vol=200 user=100001", line);
    ASSERT_TRUE(server.fill(mine, 200, 12));
    ASSERT_TRUE(r.take("trade ", &line));
    EXPECT_EQ("trade  sys=" + std::to_string(mine) + " qty=200 user=100001", line);
    EXPECT_TRUE(r.take("order  sys=" + std::to_string(mine) + " status=6"));
    EXPECT_EQ(0u, a->book().pending());
    EXPECT_EQ(0, r.count("order  sys=" + std::to_string(other)));
}

TEST_F(AdapterApexTest, OrdersGoOutAsMeantOrNotAtAll)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server), r);
    ASSERT_TRUE(started(*a, r));
    server.clearRequests();
    // Refused before anything is sent.
    const OrderInsert oddRepo = apex_test::order("R0", Exchange::SSE, "204001", 1005);
    const OrderInsert lock = apex_test::order("L0", Exchange::SSE, "600000", 100, 10, Direction::Lock);
    const OrderCancel named = apex_test::cancelOf("ABC");
    const OrderCancel empty = apex_test::cancelOf("");
    EXPECT_EQ(-1, a->reqOrderInsert(&oddRepo, 1));
    EXPECT_EQ(-1, a->reqOrderInsert(&lock, 2));
    EXPECT_EQ(-1, a->reqOrderCancel(&named, 3));
    EXPECT_EQ(-1, a->reqOrderCancel(&empty, 4));
    EXPECT_EQ(-1, a->reqOrderInsert(nullptr, 5));
    // Apex trades Shanghai and Shenzhen only: an order of another market has no market code
    // and no shareholder account of its own.
    for (Exchange other : {Exchange::HKEX, Exchange::NA}) {
        const OrderInsert elsewhere = apex_test::order("H0", other, "00700", 100, 300);
        EXPECT_EQ(-1, a->reqOrderInsert(&elsewhere, 6)) << static_cast<int>(other);
    }
    EXPECT_TRUE(server.requests().empty());

    struct Case {
        OrderInsert order;
        const char* volume;
        const char* category;
        const char* type;
        const char* holder;
    };
    OrderInsert market = apex_test::order("M1", Exchange::SSE, "600000", 100);
    market.m_orderType = OrderType::Market;
    OrderInsert marketSz = apex_test::order("M2", Exchange::SZSE, "000001", 100);
    marketSz.m_orderType = OrderType::Market;
    const Case cases[] = {
        {apex_test::order("R1", Exchange::SSE, "204001", 1000), "100", "1", "0", "A100000001"},
        {apex_test::order("R2", Exchange::SZSE, "204001", 1005), "1005", "1", "0", "0100000001"},
        {apex_test::order("E1", Exchange::SSE, "510050", 900000, 3, Direction::ETFPur), "900000", "29", "0", "A100000001"},
        {apex_test::order("S1", Exchange::SZSE, "000001", 300, 12, Direction::Sell), "300", "2", "0", "0100000001"},
        {market, "100", "1", "2", "A100000001"},
        {marketSz, "100", "1", "101", "0100000001"},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(textOf(c.order.m_orderLocalRef));
        server.clearRequests();
        ASSERT_EQ(0, a->reqOrderInsert(&c.order, ++id));
        ASSERT_TRUE(server.waitForRequests(620001, 1));
        const auto sent = server.requests(620001).at(0);
        EXPECT_EQ(c.volume, sent.field(684));
        EXPECT_EQ(c.category, sent.field(683));
        EXPECT_EQ(c.type, sent.field(1013));
        EXPECT_EQ(c.holder, sent.field(571));
        std::string line;
        ASSERT_TRUE(r.take("order " + textOf(c.order.m_orderLocalRef) + " ", &line));
        // The host's volume comes back as it was given.
        EXPECT_NE(std::string::npos, line.find(" vol=" + std::to_string(c.order.m_volume) + " ")) << line;
    }
}

// A local reference names one order: a second entry under it is refused before it is sent,
// however the entries are spread over sessions, and the first order keeps its reports.
TEST_F(AdapterApexTest, ARepeatedLocalReferenceIsRefusedAndTheFirstOrderKeepsIt)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 2), r);
    ASSERT_TRUE(started(*a, r));
    const OrderInsert first = apex_test::order("D1", Exchange::SSE, "600000", 100);
    const OrderInsert again = apex_test::order("D1", Exchange::SZSE, "000001", 200, 12, Direction::Sell);
    ASSERT_EQ(0, a->reqOrderInsert(&first, 1));
    EXPECT_EQ(-1, a->reqOrderInsert(&again, 2)); // while the first is still on its way
    ASSERT_TRUE(r.take("order D1 sys=")) << r.dump();
    const long no = server.lastOrderNo();
    EXPECT_EQ(-1, a->reqOrderInsert(&again, 3)); // once it is booked
    ASSERT_TRUE(server.fill(no, 100, 10.5));
    std::string line;
    ASSERT_TRUE(r.take("trade ", &line)) << r.dump();
    EXPECT_EQ("trade D1 sys=" + std::to_string(no) + " qty=100 user=100001", line);
    EXPECT_EQ(1u, server.requests(620001).size());
    EXPECT_EQ(0, r.count("insert"));
}

// An entry whose request went out but whose answer never came whole may have been booked: the
// host hears that its outcome is unknown, the order stays in the book under its reference, and
// its later reports come under that reference. Only an entry that could not leave fails.
TEST_F(AdapterApexTest, AnEntryWithoutAWholeAnswerIsOfUnknownOutcomeAndKeepsItsReference)
{
    using Stage = ApexServer::EntryStage;
    using Answer = ApexServer::EntryAnswer;
    enum Report { Unknown, Accepted };
    struct Case {
        const char* name;
        Stage stage;
        Answer answer;
        Report report;
    };
    const Case cases[] = {
        {"lost before booking", Stage::BeforeBooking, Answer::Lost, Unknown},
        {"cut before booking", Stage::BeforeBooking, Answer::Cut, Unknown},
        {"empty before booking", Stage::BeforeBooking, Answer::Empty, Unknown},
        {"lost while booking", Stage::WhileBooking, Answer::Lost, Unknown},
        {"cut while booking", Stage::WhileBooking, Answer::Cut, Unknown},
        {"empty while booking", Stage::WhileBooking, Answer::Empty, Unknown},
        {"lost after booking", Stage::AfterBooking, Answer::Lost, Unknown},
        {"cut after booking", Stage::AfterBooking, Answer::Cut, Unknown},
        {"empty after booking", Stage::AfterBooking, Answer::Empty, Unknown},
        {"whole, then the link is lost", Stage::AfterBooking, Answer::Whole, Accepted},
        {"whole without its number, then the link is lost", Stage::AfterBooking, Answer::WithoutNumber, Accepted},
    };
    APEXQTiming timing;
    // Long enough that a report waiting for its number could not pass as delivered.
    timing.pendingExpiry = std::chrono::seconds(10);
    timing.sweepInterval = std::chrono::milliseconds(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder& r = recorder();
        auto a = makeDirect(apex_test::paramsFor(server), r, timing);
        ASSERT_TRUE(started(*a, r));
        const std::size_t subscribed = server.subscriptions().size();
        const std::size_t booked = server.orderCount();
        server.loseNextEntryLink(c.stage, c.answer);
        const OrderInsert o = apex_test::order("M1", Exchange::SZSE, "000001", 300, 12);
        ASSERT_EQ(0, a->reqOrderInsert(&o, 7));
        std::string line;
        if (c.report == Unknown) {
            ASSERT_TRUE(r.take("insert M1 ", &line)) << r.dump();
            EXPECT_EQ(0u, line.find("insert M1 req=7 " + std::to_string(APEXQCodes::kOutcomeUnknown) + " ")) << line;
        } else {
            ASSERT_TRUE(r.take("order M1 ", &line)) << r.dump();
            EXPECT_NE(std::string::npos, line.find(" status=1 ")) << line;
            EXPECT_EQ(0, r.count("insert"));
        }
        const bool isBooked = c.stage != Stage::BeforeBooking;
        EXPECT_EQ(booked + (isBooked ? 1 : 0), server.orderCount());
        // The kit restores the link with its pushes.
        ASSERT_TRUE(server.waitForSubscriptions(subscribed + 3)) << server.subscriptions().size();
        if (isBooked) {
            const std::string no = std::to_string(server.lastOrderNo());
            if (c.stage == Stage::AfterBooking) {
                ASSERT_TRUE(r.take("order M1 sys=" + no + " status=2")) << r.dump();
            }
            ASSERT_TRUE(server.fill(server.lastOrderNo(), 300, 12));
            ASSERT_TRUE(r.take("trade ", &line)) << r.dump();
            EXPECT_EQ("trade M1 sys=" + no + " qty=300 user=100001", line);
            EXPECT_TRUE(r.take("order M1 sys=" + no + " status=6")) << r.dump();
            EXPECT_EQ(0u, a->book().unnumbered());
        } else {
            EXPECT_EQ(1u, a->book().unnumbered());
            // The reference stays with the order of unknown outcome; a like order under another
            // reference keeps its own reports.
            EXPECT_EQ(-1, a->reqOrderInsert(&o, 8));
            const OrderInsert like = apex_test::order("M2", Exchange::SZSE, "000001", 300, 12);
            ASSERT_EQ(0, a->reqOrderInsert(&like, 9));
            ASSERT_TRUE(r.waitCount("order M2 ", 2)) << r.dump();
            EXPECT_EQ(0, r.count("order M1"));
        }
        EXPECT_EQ(0, r.count("order  ")) << r.dump();
        EXPECT_EQ(0, r.count("trade  ")) << r.dump();
        a->stop();
    }

    // A link known to be down takes nothing: the entry fails, and its reference may be used again.
    Recorder& r = recorder();
    auto a = makeDirect(apex_test::paramsFor(server), r, timing);
    ASSERT_TRUE(started(*a, r));
    const std::size_t subscribed = server.subscriptions().size();
    server.refuseConnects(true);
    server.dropLinks();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto q = apex_test::zeroed<PositionQryReq>();
    for (std::string line; line.find(" -9003 ") == std::string::npos;) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << line;
        ASSERT_EQ(0, a->reqQryPosition(&q, 50));
        ASSERT_TRUE(r.take("qpos req=50 ", &line));
    }
    const std::size_t booked = server.orderCount();
    const OrderInsert o = apex_test::order("M1", Exchange::SZSE, "000001", 300, 12);
    ASSERT_EQ(0, a->reqOrderInsert(&o, 10));
    EXPECT_TRUE(r.take("insert M1 req=10 -9003 ")) << r.dump();
    server.refuseConnects(false);
    ASSERT_TRUE(server.waitForSubscriptions(subscribed + 3));
    EXPECT_EQ(booked, server.orderCount());
    ASSERT_EQ(0, a->reqOrderInsert(&o, 11));
    EXPECT_TRUE(r.take("order M1 sys=" + std::to_string(server.lastOrderNo()) + " status=1")) << r.dump();
}

TEST_F(AdapterApexTest, CancelsAnswerByTheirPushOrByTheirRefusal)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 3), r);
    ASSERT_TRUE(started(*a, r));
    const OrderInsert o1 = apex_test::order("C1", Exchange::SSE, "600000", 1000);
    const OrderInsert o2 = apex_test::order("C2", Exchange::SZSE, "000001", 500);
    ASSERT_EQ(0, a->reqOrderInsert(&o1, 1));
    ASSERT_TRUE(r.take("order C1 sys=")) << r.dump();
    const long n1 = server.lastOrderNo();
    ASSERT_EQ(0, a->reqOrderInsert(&o2, 2));
    ASSERT_TRUE(r.take("order C2 sys=")) << r.dump();
    const long n2 = server.lastOrderNo();
    ASSERT_TRUE(server.fill(n2, 200, 12));

    const OrderCancel c1 = apex_test::cancelOf(std::to_string(n1));
    const OrderCancel c2 = apex_test::cancelOf(std::to_string(n2));
    const OrderCancel unknown = apex_test::cancelOf("999999");
    ASSERT_EQ(0, a->reqOrderCancel(&c1, 3));
    std::string line;
    ASSERT_TRUE(r.take("order C1 sys=" + std::to_string(n1) + " status=7", &line)) << r.dump();
    EXPECT_NE(std::string::npos, line.find("remain=0")) << line;
    ASSERT_EQ(0, a->reqOrderCancel(&c2, 4));
    ASSERT_TRUE(r.take("order C2 sys=" + std::to_string(n2) + " status=10 traded=200 remain=0", &line)) << r.dump();
    ASSERT_EQ(0, a->reqOrderCancel(&unknown, 5));
    ASSERT_TRUE(r.take("cancel 999999 req=5 -1 [-1][委托不存在]", &line)) << r.dump();
    EXPECT_EQ(std::to_string(n2), server.requests(620021).at(1).field(681));
}

// A cancel whose answer was lost, cut or empty may have been carried out: it is answered as of
// unknown outcome, never as failed, and the order's own report says what happened.
TEST_F(AdapterApexTest, ACancelWithoutAWholeAnswerIsOfUnknownOutcome)
{
    using Answer = ApexServer::EntryAnswer;
    const struct {
        const char* name;
        Answer answer;
        bool unknown;
    } cases[] = {
        {"lost", Answer::Lost, true},
        {"cut", Answer::Cut, true},
        {"empty", Answer::Empty, true},
        {"whole, then the link is lost", Answer::Whole, false},
    };
    int ref = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder& r = recorder();
        auto a = make(apex_test::paramsFor(server), r);
        ASSERT_TRUE(started(*a, r));
        const std::size_t subscribed = server.subscriptions().size();
        const std::string local = "K" + std::to_string(++ref);
        const OrderInsert o = apex_test::order(local.c_str(), Exchange::SSE, "600000", 1000);
        ASSERT_EQ(0, a->reqOrderInsert(&o, 1));
        ASSERT_TRUE(r.take("order " + local + " sys=")) << r.dump();
        const std::string no = std::to_string(server.lastOrderNo());
        server.loseNextCancelLink(c.answer);
        const OrderCancel cancel = apex_test::cancelOf(no);
        ASSERT_EQ(0, a->reqOrderCancel(&cancel, 2));
        ASSERT_TRUE(r.take("order " + local + " sys=" + no + " status=7")) << r.dump();
        if (c.unknown) {
            std::string line;
            ASSERT_TRUE(r.take("cancel " + no + " req=2 ", &line)) << r.dump();
            EXPECT_EQ(0u, line.find("cancel " + no + " req=2 " + std::to_string(APEXQCodes::kOutcomeUnknown) + " "))
                << line;
        }
        ASSERT_TRUE(server.waitForSubscriptions(subscribed + 3)) << server.subscriptions().size();
        a->stop();
        EXPECT_EQ(0, r.count("cancel " + no + " req=2 -1 ")) << r.dump();
    }
}

TEST_F(AdapterApexTest, QueriesAnswerEveryPageOrOneFailure)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server), r);
    ASSERT_TRUE(started(*a, r));
    server.addPositions("100001", 118, "600100"); // 120 in all

    struct Case {
        int rowCount;
        std::size_t pages;
    };
    // A page is full when it holds the rows asked for, whatever that number is.
    for (const Case c : {Case{0, 1}, Case{50, 3}, Case{40, 4}, Case{120, 2}}) {
        SCOPED_TRACE(c.rowCount);
        server.clearRequests();
        r.clear();
        auto q = apex_test::zeroed<PositionQryReq>();
        q.m_rowCount = c.rowCount;
        ASSERT_EQ(0, a->reqQryPosition(&q, 7));
        ASSERT_TRUE(r.waitCount("qpos req=7 0 ", 120)) << r.dump();
        EXPECT_EQ(1, r.count("qpos req=7 0 600217 last"));
        EXPECT_EQ(c.pages, server.requests(630004).size());
        const auto pages = server.requests(630004);
        EXPECT_EQ("", pages.at(0).field(763));
        if (pages.size() > 1) {
            EXPECT_EQ(std::to_string((c.rowCount ? c.rowCount : 200) + 1), pages.at(1).field(763));
        }
    }

    // A failing page fails the whole query with one answer.
    r.clear();
    server.failRequests(630004, 1, 1);
    auto q = apex_test::zeroed<PositionQryReq>();
    q.m_rowCount = 50;
    ASSERT_EQ(0, a->reqQryPosition(&q, 8));
    ASSERT_TRUE(r.waitCount("qpos req=8", 1));
    EXPECT_EQ(std::vector<std::string>{"qpos req=8 -1  last"}, r.lines());

    // No rows: one empty answer marked last; one row: that row.
    r.clear();
    auto oq = apex_test::zeroed<OrderQryReq>();
    ASSERT_EQ(0, a->reqQryOrder(&oq, 9));
    ASSERT_TRUE(r.take("qorder req=9 0  ref= last")) << r.dump();
    const OrderInsert o = apex_test::order("Q1", Exchange::SSE, "600000", 100);
    ASSERT_EQ(0, a->reqOrderInsert(&o, 10));
    ASSERT_TRUE(r.take("order Q1"));
    ASSERT_EQ(0, a->reqQryOrder(&oq, 11));
    ASSERT_TRUE(r.take("qorder req=11 0 " + std::to_string(server.lastOrderNo()) + " ref=Q1 last")) << r.dump();
    ASSERT_TRUE(server.fill(server.lastOrderNo(), 100, 10.5));
    auto tq = apex_test::zeroed<TradeQryReq>();
    tq.m_instrumentKey.m_exchangeID = Exchange::HKEX;
    ASSERT_EQ(0, a->reqQryTrade(&tq, 12));
    ASSERT_TRUE(r.take("qtrade req=12 0 ")) << r.dump();
    EXPECT_FALSE(server.requests(630006).back().has(719));

    // Funds with the reverse-repo value of today's "204001" trades.
    server.addTrades("100001", 2, "204001");
    auto fq = apex_test::zeroed<AccountQryReq>();
    ASSERT_EQ(0, a->reqQryTradingAccount(&fq, 13));
    std::string line;
    ASSERT_TRUE(r.take("funds req=13", &line)) << r.dump();
    EXPECT_EQ("funds req=13 0 available=1000000 repo=200000 last", line);
    EXPECT_EQ("204001", server.requests(630006).back().field(719));
    server.failRequests(630002, 1);
    ASSERT_EQ(0, a->reqQryTradingAccount(&fq, 14));
    ASSERT_TRUE(r.take("funds req=14", &line));
    EXPECT_EQ("funds req=14 -1 available=0 repo=0 last", line);
}

TEST_F(AdapterApexTest, ASilentSystemFailsRequestsWithinTheKitsLimit)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 2), r);
    ASSERT_TRUE(started(*a, r));
    FixStandIn_SetTimeouts(300, 20);
    server.setSilent(true);
    auto q = apex_test::zeroed<PositionQryReq>();
    ASSERT_EQ(0, a->reqQryPosition(&q, 3));
    EXPECT_TRUE(r.take("qpos req=3 -9001  last")) << r.dump();
    const OrderInsert o = apex_test::order("S1", Exchange::SSE, "600000", 100);
    ASSERT_EQ(0, a->reqOrderInsert(&o, 4));
    EXPECT_TRUE(r.take("insert S1 req=4 " + std::to_string(APEXQCodes::kOutcomeUnknown) + " ")) << r.dump();
    server.setSilent(false);
    FixStandIn_SetTimeouts(20000, 20);
    ASSERT_EQ(0, a->reqQryPosition(&q, 5));
    EXPECT_TRUE(r.take("qpos req=5 0 000001 last")) << r.dump();
}

TEST_F(AdapterApexTest, TheKitRestoresALostLinkWithItsPushes)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 2), r);
    ASSERT_TRUE(started(*a, r));
    ASSERT_TRUE(server.waitForSubscriptions(3));
    const int reconnects = FixStandIn_Reconnects();
    server.dropLinks();
    // Three links come back, and the query link subscribes again.
    ASSERT_TRUE(server.waitForSubscriptions(6)) << server.subscriptions().size();
    // The kit counts a link restored once it is signed on again.
    std::mutex m;
    std::condition_variable cv;
    ASSERT_TRUE(QV::Testing::waitUntil(m, cv, [&] { return FixStandIn_Reconnects() >= reconnects + 3; },
                                       std::chrono::seconds(20)));
    server.clearRequests();
    for (int i = 0; i < 4; ++i) {
        const OrderInsert o = apex_test::order("K" + std::to_string(i), Exchange::SSE, "600000", 100);
        ASSERT_EQ(0, a->reqOrderInsert(&o, 20 + i));
        ASSERT_TRUE(server.waitForRequests(620001, static_cast<std::size_t>(i + 1)));
        std::string accepted, declared;
        ASSERT_TRUE(r.take("order K" + std::to_string(i) + " ", &accepted)) << r.dump();
        ASSERT_TRUE(r.take("order K" + std::to_string(i) + " ", &declared)) << r.dump();
        EXPECT_NE(std::string::npos, accepted.find(" status=1 ")) << accepted;
        EXPECT_NE(std::string::npos, declared.find(" status=2 ")) << declared;
    }
}

TEST_F(AdapterApexTest, TwoAdaptersForTwoCustomersKeepTheirOwnReports)
{
    auto both = fromFactory({{"apex1", apex_test::paramsFor(server, 2, "100001", "246810")},
                             {"apex2", apex_test::paramsFor(server, 1, "100002", "135790")}});
    ASSERT_TRUE(both[0] && both[1]);
    Recorder& r1 = recorder();
    Recorder& r2 = recorder();
    r1.connect(*both[0]);
    r2.connect(*both[1]);
    ASSERT_TRUE(started(*both[0], r1));
    ASSERT_TRUE(started(*both[1], r2));
    const OrderInsert o1 = apex_test::order("X1", Exchange::SSE, "600000", 100);
    const OrderInsert o2 = apex_test::order("Y1", Exchange::SZSE, "000001", 200);
    ASSERT_EQ(0, both[0]->reqOrderInsert(&o1, 1));
    ASSERT_TRUE(r1.take("order X1 sys=")) << r1.dump();
    const long n1 = server.lastOrderNo();
    ASSERT_EQ(0, both[1]->reqOrderInsert(&o2, 1));
    ASSERT_TRUE(r2.take("order Y1 sys=")) << r2.dump();
    const long n2 = server.lastOrderNo();
    ASSERT_TRUE(server.fill(n1, 100, 10.5));
    ASSERT_TRUE(server.fill(n2, 200, 12));
    ASSERT_TRUE(r1.waitCount("order X1 sys=" + std::to_string(n1) + " status=6", 1)) << r1.dump();
    ASSERT_TRUE(r2.waitCount("order Y1 sys=" + std::to_string(n2) + " status=6", 1)) << r2.dump();
    for (const std::string& l : r1.lines()) EXPECT_EQ(std::string::npos, l.find("100002")) << l;
    for (const std::string& l : r2.lines()) EXPECT_EQ(std::string::npos, l.find("100001")) << l;
    EXPECT_EQ(0, r1.count("trade Y1"));
    EXPECT_EQ(0, r2.count("trade X1"));
    // Stopping one leaves the other trading.
    both[0]->stop();
    const OrderInsert o3 = apex_test::order("Y2", Exchange::SZSE, "000001", 100);
    ASSERT_EQ(0, both[1]->reqOrderInsert(&o3, 2));
    EXPECT_TRUE(r2.take("order Y2 sys=" + std::to_string(n2 + 1) + " status=2")) << r2.dump();
}

TEST_F(AdapterApexTest, StopAnswersEveryTakenOrderAndStartWorksAgain)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 4), r);
    ASSERT_TRUE(started(*a, r));
    server.setServiceTime(std::chrono::microseconds(200));
    const int n = 200;
    int taken = 0;
    for (int i = 0; i < n; ++i) {
        const OrderInsert o = apex_test::order("P" + std::to_string(i), Exchange::SSE, "600000", 100);
        taken += a->reqOrderInsert(&o, i) == 0;
    }
    a->stop();
    ASSERT_TRUE(r.waitCount("logout", 1));
    // Every order taken before the stop answered before its logout: accepted or refused.
    int answered = 0;
    for (const std::string& l : r.lines()) {
        if (l.compare(0, 6, "logout") == 0) break;
        answered += l.find(" status=1 ") != std::string::npos || l.compare(0, 7, "insert ") == 0;
    }
    EXPECT_EQ(taken, answered);
    server.setServiceTime(std::chrono::microseconds(0));
    r.clear();
    ASSERT_TRUE(started(*a, r));
    const OrderInsert o = apex_test::order("Z1", Exchange::SSE, "600000", 100);
    ASSERT_EQ(0, a->reqOrderInsert(&o, 999));
    EXPECT_TRUE(r.take("order Z1 sys=")) << r.dump();
}

TEST_F(AdapterApexTest, AHundredStartStopCyclesLeaveNothingBehind)
{
    Recorder& r = recorder();
    auto a = make(apex_test::paramsFor(server, 2), r);
    ASSERT_TRUE(a);
    ASSERT_TRUE(started(*a, r));
    a->stop();
    // The loopback system's own threads and sockets of those links end a moment later.
    ASSERT_TRUE(server.waitForOpenConnections(0));
    const int threads = countEntries("/proc/self/task");
    const int fds = countEntries("/proc/self/fd");
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, a->start()) << i;
        ASSERT_TRUE(r.take("login 0 ")) << i << r.dump();
        if (i % 10 == 0) {
            const OrderInsert o = apex_test::order("C" + std::to_string(i), Exchange::SSE, "600000", 100);
            ASSERT_EQ(0, a->reqOrderInsert(&o, i));
        }
        a->stop();
        ASSERT_TRUE(r.take("logout")) << i;
    }
    EXPECT_EQ(0, FixStandIn_OpenConnections());
    EXPECT_EQ(0, FixStandIn_HeldSessions());
    EXPECT_EQ(0, FixStandIn_RunningThreads());
    ASSERT_TRUE(server.waitForOpenConnections(0));
    // Nothing left behind: no more threads or descriptors than before the cycles (one of the
    // system's links may still have been ending when the first count was taken).
    EXPECT_TRUE(settlesAtMost("/proc/self/task", threads)) << countEntries("/proc/self/task") << " > " << threads;
    EXPECT_TRUE(settlesAtMost("/proc/self/fd", fds)) << countEntries("/proc/self/fd") << " > " << fds;
}

TEST(AdapterApexHandles, RequestHandlesGoBackSoACappedLinkKeepsTrading)
{
    QV::Testing::ApexServerSettings settings;
    settings.handleCap = 2;
    ApexServer server(settings);
    ASSERT_TRUE(server.start());
    Recorder r;
    boost::shared_ptr<AdapterAPEXQ_Trade> a(new AdapterAPEXQ_Trade(apex_test::paramsFor(server)));
    r.connect(*a);
    ASSERT_EQ(0, a->start());
    ASSERT_TRUE(r.take("login 0 ")) << r.dump();
    for (int i = 0; i < 20; ++i) {
        const OrderInsert o = apex_test::order("H" + std::to_string(i), Exchange::SSE, "600000", 100);
        ASSERT_EQ(0, a->reqOrderInsert(&o, i));
        ASSERT_TRUE(r.take("order H" + std::to_string(i) + " ")) << i << r.dump();
    }
    auto q = apex_test::zeroed<PositionQryReq>();
    ASSERT_EQ(0, a->reqQryPosition(&q, 99));
    EXPECT_TRUE(r.take("qpos req=99 0 000001 last")) << r.dump();
    EXPECT_EQ(0, r.count("insert"));
    a->stop();
}

} // namespace

namespace {

// The loopback system refuses the entries a real Apex service refuses, so that the adapter's
// tests cannot pass on a softer peer.
TEST(ApexServerEntries, RefusesEntriesARealServiceRefuses)
{
    ApexServer server;
    ASSERT_TRUE(server.start());
    ASSERT_NE(0, Fix_Initialize());
    const long conn = Fix_Connect(("127.0.0.1@" + std::to_string(server.port()) + "/tcp").c_str(), "apexuser",
                                  "apexpass", 3000);
    ASSERT_NE(0, conn);
    char password[FIX_ENCODE_BUFFER] = "246810";
    ASSERT_NE(0, Fix_Encode(password));
    using Fields = std::map<long, std::string>;
    const Fields whole = {{571, "0100000001"}, {599, "SZ"}, {719, "000001"}, {682, "12"},
                          {684, "100"},        {683, "1"},  {1013, "0"}};
    auto without = [&](long tag) {
        Fields f = whole;
        f.erase(tag);
        return f;
    };
    auto with = [&](long tag, const std::string& value) {
        Fields f = whole;
        f[tag] = value;
        return f;
    };
    struct Case {
        const char* name;
        Fields fields;
        long code; // 1: taken
    };
    const Case cases[] = {
        {"whole", whole, 1},
        {"no market", without(599), -201},
        {"empty market", with(599, ""), -201},
        {"another market", with(599, "HK"), -201},
        {"no direction", without(683), -202},
        {"a direction Apex has no category for", with(683, "9"), -202},
        {"no amount", without(684), -203},
        {"no amount to speak of", with(684, "0"), -203},
        {"no instrument", without(719), -204},
        {"the other market's shareholder account", with(571, "A100000001"), -205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long h = Fix_AllocateSession(conn);
        ASSERT_NE(0, h);
        Fix_CreateHead(h, 620001);
        Fix_SetItem(h, 598, password);
        Fix_SetItem(h, 605, "100001");
        for (const auto& f : c.fields) Fix_SetItem(h, f.first, f.second.c_str());
        ASSERT_NE(0, Fix_Run(h));
        if (c.code > 0)
            EXPECT_GT(Fix_GetCode(h), 0);
        else
            EXPECT_EQ(c.code, Fix_GetCode(h));
        Fix_ReleaseSession(h);
    }
    EXPECT_EQ(1u, server.orderCount());
    Fix_Close(conn);
    Fix_Uninitialize();
}

} // namespace
