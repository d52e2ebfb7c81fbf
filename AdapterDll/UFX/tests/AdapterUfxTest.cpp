// The adapter against the loopback gateway: start, the road of an order, pushes, faults and
// the heartbeat's reconnection.
#include "UfxTestSupport.h"

#include <QV/Base/Adapter/AdapterFactory.h>
#include <QV/Base/Common/XmlConfig.h>

#include <gtest/gtest.h>

#include <log4cxx/fileappender.h>
#include <log4cxx/level.h>
#include <log4cxx/logger.h>
#include <log4cxx/simplelayout.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace ufx_test;
using QV::Testing::UfxGateway;

namespace {

class AdapterUfxTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(gateway.start()); }
    void TearDown() override
    {
        adapter.reset();
        gateway.stop();
        EXPECT_EQ(0, T2Standin_LiveObjects());
    }
    void startAdapter(bool futures, int beatMs = 60000)
    {
        adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, futures)));
        adapter->setHeartbeatInterval(std::chrono::milliseconds(beatMs));
        rec.connect(*adapter);
        ASSERT_EQ(0, adapter->start());
        ASSERT_EQ((std::vector<std::string>{"connected", "login UserLogin OK"}), rec.take(2));
    }

    UfxGateway gateway;
    std::unique_ptr<AdapterUfx_Trade> adapter;
    Recorder rec;
};

TEST_F(AdapterUfxTest, StartsThroughTheFactoryForStocksOrFuturesOnly)
{
    struct Case {
        std::string broker, investor;
        int result, apiType;
    } cases[] = {{"S01|C1", "", 0, 1}, {"", "F01|FS1|FH1", 0, 2}, {"S01|C1", "F01|FS1|FH1", -1, 0}, {"", "", -1, 0}};
    for (const Case& c : cases) {
        QV::Base::Common::XmlConfig config;
        const std::string xml = "<configure><adapters><item key=\"trade\" value=\"ufx\"/><item key=\"pluginDir\" value=\"" +
                                std::string(QV_UFX_PLUGIN_DIR) + "\"/><ufx><item key=\"dll\" value=\"QV_Adapter_UFX.dll\"/>" +
                                "<item key=\"tradeAddrs\" value=\"" + gateway.tradeAddrs() + "\"/>" +
                                "<item key=\"userID\" value=\"1001\"/><item key=\"passwordT\" value=\"ufxpass\"/>" +
                                "<item key=\"topicID\" value=\"A8001\"/><item key=\"brokerID\" value=\"" + c.broker +
                                "\"/><item key=\"investorID\" value=\"" + c.investor + "\"/>" +
                                "<item key=\"authCode\" value=\"sub|APP\"/></ufx></adapters></configure>";
        ASSERT_EQ(0, config.loadText(xml));
        AdapterFactory factory;
        factory.loadConfig(config);
        const int logins = gateway.loginCount();
        auto a = factory.createTradeAdapter("ufx");
        ASSERT_TRUE(a);
        EXPECT_EQ(c.result, a->start()) << c.broker << "/" << c.investor;
        EXPECT_EQ(c.result == 0, a->isOnline());
        EXPECT_EQ(c.result == 0 ? 1 : 0, gateway.loginCount() - logins);
        if (c.result == 0) {
            EXPECT_EQ(-1, a->start()); // already READY
            EXPECT_EQ(-1, a->join());
            EXPECT_EQ(1, gateway.subscriptions());
        }
        a->stop();
        EXPECT_FALSE(a->isOnline());
    }
}

TEST_F(AdapterUfxTest, LoginSubscriptionAndFiltersGoOutAsConfigured)
{
    startAdapter(false);
    const auto login = gateway.requests(10001).at(0).fields;
    EXPECT_EQ("1001", login.at("operator_no"));
    EXPECT_EQ("127.0.0.1|" + adapter->m_macAddress, login.at("op_station"));
    const auto sub = gateway.requests(-1).at(0).fields;
    EXPECT_EQ("ufx_topic", sub.at("topic_name"));
    EXPECT_EQ("1001", sub.at("filter.operator_no"));
    EXPECT_EQ(std::string("1\x02" "2", 3), sub.at("filter.market_no"));
    EXPECT_EQ("1", sub.at("from_now"));
    EXPECT_EQ("APPDATA12", sub.at("app_data"));
    EXPECT_EQ("ufxpass", sub.at("password"));
}

TEST_F(AdapterUfxTest, RefusedLoginLeavesTheAdapterStartable)
{
    gateway.refuseLogins(true);
    adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, false)));
    EXPECT_EQ(-1, adapter->start());
    EXPECT_FALSE(adapter->isOnline());
    EXPECT_EQ(0, gateway.subscriptions());
    gateway.refuseLogins(false);
    EXPECT_EQ(0, adapter->start());
    EXPECT_TRUE(adapter->isOnline());
}

TEST_F(AdapterUfxTest, SettingsLongerThanTheirFieldsFailStart)
{
    auto params = paramsFor(gateway, false);
    params.m_brokerID = "S01|COMBINATION9"; // combination: 8 at most
    adapter.reset(new AdapterUfx_Trade(params));
    EXPECT_EQ(-1, adapter->start());
    params = paramsFor(gateway, false);
    params.m_passwordT = std::string(17, 'p');
    adapter.reset(new AdapterUfx_Trade(params));
    EXPECT_EQ(-1, adapter->start());
    EXPECT_TRUE(gateway.requests(10001).empty());
}

TEST_F(AdapterUfxTest, StockOrderRoadEntryFillsAndCancelAfterPartFill)
{
    startAdapter(false);
    OrderInsert o = order("R1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 7));
    const int no = gateway.lastEntrustNo();
    const std::string sys = std::to_string(no);
    // The answer's report, then the pushes 'a' (nothing) and 'b' (queued).
    EXPECT_EQ((std::vector<std::string>{"order R1 " + sys + " 1 traded 0 remain 100", "order R1 " + sys + " 2 traded 0 remain 100"}),
              rec.take(2));
    const auto sent = gateway.requests(91001).at(0).fields;
    EXPECT_EQ("S01", sent.at("asset_no"));
    EXPECT_EQ("C1", sent.at("combi_no"));
    EXPECT_EQ("1", sent.at("market_no"));
    EXPECT_EQ("0", sent.at("price_type"));
    EXPECT_EQ(0u, sent.count("futures_direction"));

    ASSERT_TRUE(gateway.fill(no, 30, 10.5));
    EXPECT_EQ((std::vector<std::string>{"trade R1 D1 30 20261217"}), rec.take(1));
    ASSERT_TRUE(gateway.fill(no, 70, 10.4));
    EXPECT_EQ((std::vector<std::string>{"order R1 " + sys + " 6 traded 100 remain 0", "trade R1 D2 70 20261217"}),
              rec.take(2));

    OrderInsert o2 = order("R2", 6, "000001", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o2, 8));
    rec.take(2);
    const int no2 = gateway.lastEntrustNo();
    ASSERT_TRUE(gateway.fill(no2, 30, 9.9));
    rec.take(1);
    OrderCancel c;
    std::memset(&c, 0, sizeof c);
    std::snprintf(c.m_orderSysID, sizeof c.m_orderSysID, "%d", no2);
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 9));
    EXPECT_EQ((std::vector<std::string>{"order R2 " + std::to_string(no2) + " 10 traded 30 remain 0"}), rec.take(1));
    EXPECT_EQ(no2, std::atoi(gateway.requests(91101).at(0).fields.at("entrust_no").c_str()));
    // A second cancel of the final order is refused by the gateway: code 2 with its cause.
    ASSERT_EQ(0, adapter->reqOrderCancel(&c, 10));
    EXPECT_EQ((std::vector<std::string>{"cancel " + std::to_string(no2) + " 10 2 order is final"}), rec.take(1));
}

TEST_F(AdapterUfxTest, FuturesOrderGoesOutWithItsCombinationAndDirection)
{
    startAdapter(true);
    OrderInsert o = order("F1", 2, "IF2612", 2, 3800);
    o.m_offsetFlag = OffsetFlag::CloseToday;
    o.m_hedgeFlag = HedgeFlag::Hedge;
    o.m_minVolume = 1;
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    rec.take(2);
    const auto sent = gateway.requests(91004).at(0).fields;
    EXPECT_EQ("F01", sent.at("asset_no"));
    EXPECT_EQ("FH1", sent.at("combi_no"));
    EXPECT_EQ("7", sent.at("market_no"));
    EXPECT_EQ("2", sent.at("futures_direction"));
    EXPECT_EQ(1.0, std::atof(sent.at("limit_deal_amount").c_str()));
    EXPECT_EQ(0u, sent.count("report_seat"));
}

TEST_F(AdapterUfxTest, PushOvertakingTheEntryAnswerIsReportedForStocksAndFutures)
{
    for (bool futures : {false, true}) {
        gateway.pushBeforeAnswer(true);
        startAdapter(futures);
        OrderInsert o = futures ? order("P1", 4, "cu2612", 5) : order("P1", 5, "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        // The pushes came first; the host still hears the answer, then the 'b' push.
        const std::string sys = std::to_string(gateway.lastEntrustNo());
        const std::string remain = " traded 0 remain " + std::to_string(o.m_volume);
        EXPECT_EQ((std::vector<std::string>{"order P1 " + sys + " 1" + remain, "order P1 " + sys + " 2" + remain}),
                  rec.take(2));
        adapter.reset();
        rec.clear();
    }
}

TEST_F(AdapterUfxTest, OrderRefusalsAndBadRequests)
{
    startAdapter(false);
    EXPECT_EQ(-1, adapter->reqOrderInsert(nullptr, 1));
    OrderInsert empty = order("", 5, "600000", 100);
    EXPECT_EQ(-1, adapter->reqOrderInsert(&empty, 1));

    gateway.refuseNextOrder(3007, "funds short", "available 10 < 1050");
    OrderInsert o = order("X1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 21));
    EXPECT_EQ((std::vector<std::string>{"insert X1 21 3007 funds short,risk_summary=[available 10 < 1050]"}), rec.take(1));
    // The reference is used: a second order with it is refused at once and nothing is sent.
    const std::size_t sent = gateway.requests(91001).size();
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 22));
    EXPECT_EQ(sent, gateway.requests(91001).size());

    gateway.answerWithoutRow(91001);
    OrderInsert o2 = order("X2", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o2, 23));
    // A success without its row names no entrust number: the order may be booked.
    EXPECT_TRUE(rec.waitFor("insert X2 23 -4 no whole answer, the order's outcome is unknown"));

    gateway.answerCode1WithoutErrorCode(91001);
    OrderInsert o3 = order("X3", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o3, 24));
    std::string e;
    ASSERT_TRUE(rec.waitFor("insert X3 24 ", &e));
    EXPECT_EQ("insert X3 24 -1", e.substr(0, 15)) << e;

    // A cancel whose order number is no whole number is answered here, never sent.
    for (const char* bad : {"abc", "12abc", "99999999999", ""}) {
        OrderCancel c;
        std::memset(&c, 0, sizeof c);
        std::strncpy(c.m_orderSysID, bad, sizeof c.m_orderSysID - 1);
        ASSERT_EQ(0, adapter->reqOrderCancel(&c, 30));
        // (pushes of the earlier orders may come in between)
        EXPECT_TRUE(rec.waitFor("cancel " + std::string(bad) + " 30 -1 m_orderSysID is not an entrust number"));
    }
    EXPECT_TRUE(gateway.requests(91101).empty());
    EXPECT_EQ(-1, adapter->reqOrderCancel(nullptr, 1));
}

// An entry's answer is read where the kit holds it, or, traced, through its own copy: the
// reports are the same either way, for one row, two rows, none, and a refusal.
TEST_F(AdapterUfxTest, EntryAnswersReadTracedOrNotAlike)
{
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    struct RestoreLevel {
        log4cxx::LoggerPtr logger;
        log4cxx::LevelPtr level;
        ~RestoreLevel() { logger->setLevel(level); }
    } restore{root, root->getLevel()};
    startAdapter(false);
    int n = 0;
    for (const bool traced : {false, true}) {
        root->setLevel(traced ? log4cxx::Level::getDebug() : log4cxx::Level::getInfo());
        const std::string mode = traced ? "traced" : "plain";
        const std::string one = "A" + std::to_string(++n), two = "A" + std::to_string(++n);
        const std::string none = "A" + std::to_string(++n), refused = "A" + std::to_string(++n);

        OrderInsert o = order(one, 5, "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
        EXPECT_TRUE(rec.waitFor("order " + one + " " + std::to_string(gateway.lastEntrustNo()) + " 1 traded 0 remain 100")) << mode;

        gateway.answerWithTwoRows(91001);
        o = order(two, 5, "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 2));
        EXPECT_TRUE(rec.waitFor("order " + two + " " + std::to_string(gateway.lastEntrustNo()) + " 1 traded 0 remain 100")) << mode;

        gateway.answerWithoutRow(91001);
        o = order(none, 5, "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 3));
        EXPECT_TRUE(rec.waitFor("insert " + none + " 3 -4 no whole answer, the order's outcome is unknown")) << mode;

        gateway.refuseNextOrder(3007, "funds short", "available 10 < 1050");
        o = order(refused, 5, "600000", 100);
        ASSERT_EQ(0, adapter->reqOrderInsert(&o, 4));
        EXPECT_TRUE(rec.waitFor("insert " + refused + " 4 3007 funds short,risk_summary=[available 10 < 1050]")) << mode;
    }
}

// An accepted entry's two info lines are written by the strand: with their text, before its
// Submitting report, and also when the adapter goes while they still wait for the strand.
TEST_F(AdapterUfxTest, AcceptedEntryInfoLinesPrecedeItsReportAndOutliveTheAdapter)
{
    char pattern[] = "/tmp/qv_ufx_lines_XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string path = pattern;
    const auto readLog = [&path] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
    const log4cxx::AppenderPtr file(
        new log4cxx::FileAppender(log4cxx::LayoutPtr(new log4cxx::SimpleLayout()), LOG4CXX_STR(pattern), false));
    root->addAppender(file);
    struct Detach {
        log4cxx::LoggerPtr root;
        log4cxx::AppenderPtr file;
        std::string path;
        ~Detach()
        {
            root->removeAppender(file);
            std::remove(path.c_str());
        }
    } detach{root, file, path};
    startAdapter(false);

    std::mutex m;
    std::condition_variable cv;
    std::string atReport; // the log as the strand raises W1's report
    bool seen = false, blocked = false, released = false;
    adapter->sigOrderRtn.connect([&](const OrderRtn* r) {
        if (r->m_status != OrderStatus::Submitting) return;
        const std::string ref = r->m_orderInsert.m_orderLocalRef;
        std::unique_lock<std::mutex> lock(m);
        if (ref == "W1") {
            atReport = readLog();
            seen = true;
        } else if (ref == "W2") { // holds the strand until the adapter is on its way out
            blocked = true;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        }
        cv.notify_all();
    });
    OrderInsert o = order("W1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    const std::string no = std::to_string(gateway.lastEntrustNo());
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return seen; }));
    }
    EXPECT_NE(std::string::npos, atReport.find("m_apiDesc=ufxstk,reqOrderInsert_stk,user_token=,batch_no=1,account_code=A8001,"
                                               "asset_no=S01,combi_no=C1,"))
        << atReport;
    const std::string second = "m_apiDesc=ufxstk,entrust_no=" + no + ",orderLocalRef=W1,totalMillSec=";
    const std::size_t at = atReport.find(second);
    ASSERT_NE(std::string::npos, at) << atReport;
    const std::size_t end = atReport.find('\n', at);
    ASSERT_NE(std::string::npos, end);
    const std::string ms = atReport.substr(at + second.size(), end - at - second.size());
    EXPECT_TRUE(!ms.empty() && ms.find_first_not_of("0123456789") == std::string::npos) << ms;

    o = order("W2", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 2));
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return blocked; }));
    }
    o = order("W3", 5, "600000", 100); // its lines wait behind the held strand
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 3));
    const std::string no3 = std::to_string(gateway.lastEntrustNo());
    // The strand goes on once the adapter has closed its push link on the way out.
    std::thread releaser([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (gateway.subscriptions() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    });
    adapter.reset();
    releaser.join();
    const std::string log = readLog();
    EXPECT_NE(std::string::npos, log.find("m_apiDesc=ufxstk,entrust_no=" + no3 + ",orderLocalRef=W3,totalMillSec=")) << log;
}

TEST_F(AdapterUfxTest, TimedOutEntrySaysTheOutcomeIsUnknownAndItsPushesStillArrive)
{
    adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, false)));
    adapter->setHeartbeatInterval(std::chrono::milliseconds(60000));
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    rec.take(2);
    // Only the entry is to time out: the login before it and the order after it have the
    // default limit, however loaded the machine.
    adapter->setReceiveTimeoutMs(300);
    gateway.delayAnswer(91001, 1500);
    OrderInsert o = order("L1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 5));
    std::string e;
    ASSERT_TRUE(rec.waitFor("insert L1 5 ", &e));
    EXPECT_NE(std::string::npos, e.find("outcome is unknown")) << e;
    // The pushes find the order by its reference (entrust number still 0: amount, market,
    // code), and their reports carry the entrust number they name.
    EXPECT_TRUE(rec.waitFor("order L1 " + std::to_string(gateway.lastEntrustNo()) + " 2 traded 0 remain 100"));
    gateway.delayAnswer(91001, 0);
    adapter->setReceiveTimeoutMs(30000);
    // The late answer is skipped: the next call gets its own.
    OrderInsert o2 = order("L2", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o2, 6));
    EXPECT_TRUE(rec.waitFor("order L2 " + std::to_string(gateway.lastEntrustNo()) + " 1 "));
}

TEST_F(AdapterUfxTest, PushesForUnknownOrdersOrRepeatedFillsAreDroppedOrRaisedOnce)
{
    startAdapter(false);
    gateway.pushUnknownOrder("NOPE");
    OrderInsert o = order("D1", 5, "600000", 100);
    gateway.pushTwice(true);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    const int no = gateway.lastEntrustNo();
    ASSERT_TRUE(gateway.fill(no, 100, 10));
    ASSERT_TRUE(rec.waitFor("trade D1 D1 100"));
    OrderInsert o2 = order("D2", 5, "600000", 100);
    gateway.pushTwice(false);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o2, 2));
    ASSERT_TRUE(rec.waitFor("order D2 " + std::to_string(gateway.lastEntrustNo()) + " 2"));
    int trades = 0;
    for (const auto& ev : rec.all()) trades += ev.compare(0, 6, "trade ") == 0 ? 1 : 0;
    EXPECT_EQ(0, trades); // the repeated fill was not raised again
    for (const auto& ev : rec.all()) EXPECT_EQ(std::string::npos, ev.find("NOPE"));
}

TEST_F(AdapterUfxTest, ClosedPushLinkLeadsToOneReconnectionAndTheConnectedSignal)
{
    startAdapter(false, 50);
    gateway.closePushLinks();
    ASSERT_TRUE(rec.waitFor("disconnected -1"));
    ASSERT_TRUE(rec.waitFor("connected"));
    EXPECT_TRUE(adapter->isOnline());
    EXPECT_EQ(1, adapter->reconnections());
    EXPECT_EQ(2, gateway.loginCount());
    // Trading goes on over the new links.
    OrderInsert o = order("C1", 5, "600000", 100);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    EXPECT_TRUE(rec.waitFor("order C1 " + std::to_string(gateway.lastEntrustNo()) + " 2"));
}

TEST_F(AdapterUfxTest, FailedHeartbeatReconnectsBothLinks)
{
    startAdapter(false, 50);
    gateway.closeRequestLinks();
    ASSERT_TRUE(rec.waitFor("disconnected"));
    ASSERT_TRUE(rec.waitFor("connected"));
    EXPECT_TRUE(adapter->isOnline());
    EXPECT_GE(gateway.loginCount(), 2);
}

TEST_F(AdapterUfxTest, StopDisarmsTheHeartbeatAndWaitsForARunningBeat)
{
    startAdapter(false, 20);
    gateway.delayAnswer(10000, 200); // a beat takes a while
    while (adapter->beats() == 0) std::this_thread::yield();
    EXPECT_EQ(0, adapter->stop());
    const int logins = gateway.loginCount();
    const int beats = adapter->beats();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // many periods: no beat may come
    EXPECT_EQ(beats, adapter->beats());
    EXPECT_EQ(logins, gateway.loginCount());
    EXPECT_FALSE(adapter->isOnline());
}

TEST_F(AdapterUfxTest, StartAndStopManyTimesLeaksNoKitObjectOrThread)
{
    adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, false)));
    adapter->setHeartbeatInterval(std::chrono::milliseconds(5));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, adapter->start()) << i;
        ASSERT_EQ(0, adapter->stop()) << i;
    }
    EXPECT_EQ(0, T2Standin_LiveObjects());
    EXPECT_EQ(2, adapter->engineThreads());
}

} // namespace

namespace {

// Reports raised in one hand-over per burst still reach the host one by one, in the order of
// the pushes, each fill once.
TEST_F(AdapterUfxTest, ABurstOfFillsReachesTheHostInOrder)
{
    startAdapter(false);
    constexpr int kFills = 300;
    OrderInsert o = order("R1", 5, "600000", kFills);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 7));
    ASSERT_EQ(2u, rec.take(2).size());
    const int no = gateway.lastEntrustNo();
    std::vector<std::string> want;
    for (int i = 1; i <= kFills; ++i) {
        ASSERT_TRUE(gateway.fill(no, 1, 10));
        if (i == kFills) want.push_back("order R1 " + std::to_string(no) + " 6 traded " + std::to_string(kFills) + " remain 0");
        want.push_back("trade R1 D" + std::to_string(i) + " 1 20261217");
    }
    EXPECT_EQ(want, rec.take(want.size()));
}

// Answers and the reports of pushes come from one thread, the adapter's strand, however the
// pushes arrive: never from the kit's thread or the caller's.
TEST_F(AdapterUfxTest, AnswersAndPushReportsComeFromOneThread)
{
    std::mutex m;
    std::set<std::thread::id> threads;
    adapter.reset(new AdapterUfx_Trade(paramsFor(gateway, false)));
    adapter->setHeartbeatInterval(std::chrono::milliseconds(60000));
    auto note = [&] {
        std::lock_guard<std::mutex> lock(m);
        threads.insert(std::this_thread::get_id());
    };
    adapter->sigUserLogin.connect([&](const UserLoginRsp*, const RspInfo*) { note(); });
    adapter->sigOrderInsert.connect([&](const OrderInsert*, const RspInfo*) { note(); });
    adapter->sigOrderRtn.connect([&](const OrderRtn*) { note(); });
    adapter->sigTradeRtn.connect([&](const TradeRtn*) { note(); });
    rec.connect(*adapter);
    ASSERT_EQ(0, adapter->start());
    ASSERT_EQ(2u, rec.take(2).size());
    OrderInsert o = order("T1", 5, "600000", 20);
    ASSERT_EQ(0, adapter->reqOrderInsert(&o, 1));
    ASSERT_EQ(2u, rec.take(2).size());
    gateway.refuseNextOrder(301, "refused", "");
    OrderInsert refused = order("T2", 5, "600000", 20);
    ASSERT_EQ(0, adapter->reqOrderInsert(&refused, 2));
    ASSERT_TRUE(rec.waitFor("insert T2 2 301"));
    const int no = gateway.lastEntrustNo();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(gateway.fill(no, 1, 10));
    ASSERT_TRUE(rec.waitFor("trade T1 D20 "));
    std::lock_guard<std::mutex> lock(m);
    ASSERT_EQ(1u, threads.size());
    EXPECT_NE(std::this_thread::get_id(), *threads.begin());
}

// An adapter destroyed by the host from one of its own report callbacks while a burst is
// being raised: no callback after that (ASan reports any use of the freed adapter).
TEST_F(AdapterUfxTest, DestroyedFromItsOwnCallbackDuringABurst)
{
    auto* own = new AdapterUfx_Trade(paramsFor(gateway, false));
    own->setHeartbeatInterval(std::chrono::milliseconds(60000));
    // The recorder's slots come first: none of them runs after the one that destroys.
    Recorder started;
    started.connect(*own);
    std::mutex m;
    std::condition_variable cv;
    int trades = 0;
    bool gone = false;
    own->sigTradeRtn.connect([&](const TradeRtn*) {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_FALSE(gone);
        if (++trades == 10) {
            delete own;
            gone = true;
            cv.notify_all();
        }
    });
    ASSERT_EQ(0, own->start());
    ASSERT_EQ(2u, started.take(2).size());
    OrderInsert o = order("D1", 5, "600000", 100);
    ASSERT_EQ(0, own->reqOrderInsert(&o, 1));
    ASSERT_EQ(2u, started.take(2).size());
    const int no = gateway.lastEntrustNo();
    for (int i = 0; i < 50; ++i) gateway.fill(no, 1, 10);
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return gone; }));
    EXPECT_EQ(10, trades);
}

} // namespace
