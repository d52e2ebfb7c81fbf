#include "TapFixture.h"

#include <cstring>
#include <thread>

using namespace TapTest;
using QV::Testing::TapFront;

namespace {
constexpr uint16_t kLoginFrame = 1;

int callsOf(const std::string& operation)
{
    int n = 0;
    for (const auto& c : QV::sdk::tap::standInCalls()) n += c.operation == operation;
    return n;
}
} // namespace

TEST_F(TapAdapterTest, LogsInWithTheLoginRecordAndReadsASeparatedTradeDate)
{
    front.setTradeDateText("2024-01-05");
    adapter = create();
    ASSERT_TRUE(adapter);
    EXPECT_EQ(0, adapter->start());
    EXPECT_EQ(-1, adapter->start()); // no second API object
    // The connected signal comes from the engine's strand, the login from the API's thread:
    // their order is open.
    ASSERT_TRUE(front.waitFor([&] { return recorder.count("connected") == 1 && recorder.count("login") == 1; }));
    EXPECT_EQ(1, recorder.count("connected tcp://127.0.0.1:" + std::to_string(front.port())));
    EXPECT_EQ(1, recorder.count("login 0 demo 20240105 []"));
    EXPECT_TRUE(adapter->isOnline());
    EXPECT_EQ(1, callsOf("Login"));
    EXPECT_EQ(1, QV::sdk::tap::standInLiveObjects());

    const auto logins = requestsOf(kLoginFrame);
    ASSERT_EQ(1u, logins.size());
    const std::string& record = logins[0].body;
    ASSERT_EQ(64u, record.size());
    EXPECT_EQ(std::string("demo\0", 5), record.substr(0, 5));
    EXPECT_EQ('N', record[21]);
    EXPECT_EQ(std::string("secret\0", 7), record.substr(22, 7));
    EXPECT_EQ(std::string(21, '\0'), record.substr(43));
    // The host address came from the setting.
    for (const auto& c : QV::sdk::tap::standInCalls()) {
        if (c.operation == "SetHostAddress") {
            EXPECT_EQ("127.0.0.1", c.host);
            EXPECT_EQ(front.port(), c.port);
        }
    }
}

TEST_F(TapAdapterTest, TradeDateOfAnotherShapeGivesZero)
{
    front.setTradeDateText("05/01/2024");
    adapter = create();
    ASSERT_EQ(0, adapter->start());
    std::string line;
    ASSERT_TRUE(recorder.take("login", &line));
    EXPECT_EQ("login 0 demo 0 []", line);
}

TEST_F(TapAdapterTest, RefusedLoginCarriesItsTextAndWaitsForADisconnection)
{
    front.refuseLogin(60041);
    adapter = create();
    ASSERT_EQ(0, adapter->start());
    std::string line;
    ASSERT_TRUE(recorder.take("login", &line));
    EXPECT_EQ("login 60041 demo 20240105 [TAPIERROR_UPPERCHANNEL_NOT_LOGIN,未登录网关.]", line);
    EXPECT_FALSE(adapter->isOnline());
    // No new attempt on its own: a wrong password must not lock the account.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(1, front.loginAttempts());
    EXPECT_EQ(0, recorder.count("login"));

    front.refuseLogin(0);
    front.dropLinks(2);
    ASSERT_TRUE(recorder.take("disconnected 2"));
    ASSERT_TRUE(recorder.take("login 0"));
    EXPECT_EQ(2, front.loginAttempts());
    EXPECT_TRUE(adapter->isOnline());
}

TEST_F(TapAdapterTest, WrongPasswordIsRefusedByTheFront)
{
    adapter = create("demo", "wrong");
    ASSERT_EQ(0, adapter->start());
    std::string line;
    ASSERT_TRUE(recorder.take("login", &line));
    EXPECT_EQ("login 10003 demo 20240105 [Unknown_code]", line);
}

TEST_F(TapAdapterTest, LoginNeverAnsweredLeavesTheAdapterOfflineAndStopsPromptly)
{
    front.setSilent(true);
    adapter = create();
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(front.waitFor([&] { return front.requests().size() == 1; }));
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "r1");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 1));
    EXPECT_EQ(-1, adapter->reqQryTradingAccount(nullptr, 2));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(0, adapter->stop());
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects());
    EXPECT_EQ(0, recorder.count("login"));
}

TEST_F(TapAdapterTest, OverlongSettingsFailStartInsteadOfGoingOutCut)
{
    const std::string longText(21, 'u');
    struct Case {
        std::string user, password, account;
    } cases[] = {{longText, "secret", "A0001"}, {"demo", longText, "A0001"}, {"demo", "secret", longText}};
    for (const auto& c : cases) {
        auto a = create(c.user, c.password, c.account);
        ASSERT_TRUE(a);
        EXPECT_EQ(-1, a->start());
        EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects());
    }
    EXPECT_EQ(0, front.connections());
}

TEST_F(TapAdapterTest, AddressWithoutPortIsRetriedUntilStop)
{
    adapter = create("demo", "secret", "A0001", "127.0.0.1");
    ASSERT_EQ(0, adapter->start());
    // Each attempt fails at SetHostAddress and is retried after the (shortened) interval.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (callsOf("SetHostAddress") < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_GE(callsOf("SetHostAddress"), 3);
    EXPECT_EQ(0, callsOf("Login"));
    adapter->stop();
    const int after = callsOf("SetHostAddress");
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(after, callsOf("SetHostAddress"));
}

TEST_F(TapAdapterTest, ReconnectsAfterEveryReasonOfLinkLoss)
{
    startReady();
    for (int reason = 1; reason <= 12; ++reason) {
        front.dropLinks(reason);
        std::string line;
        ASSERT_TRUE(recorder.take("disconnected", &line)) << reason;
        EXPECT_EQ("disconnected " + std::to_string(reason), line);
        ASSERT_TRUE(recorder.take("login 0")) << reason;
        EXPECT_TRUE(adapter->isOnline());
    }
    // A link that just closes is reported as closed by the other side.
    front.dropLinks(-1);
    ASSERT_TRUE(recorder.take("disconnected 2"));
    ASSERT_TRUE(recorder.take("login 0"));
    EXPECT_EQ(1, QV::sdk::tap::standInLiveObjects());
}

TEST_F(TapAdapterTest, RequestsAreRefusedBetweenLinkLossAndTheNextLogin)
{
    startReady();
    front.setSilent(true); // the next login stays unanswered
    front.dropLinks(3);
    ASSERT_TRUE(recorder.take("disconnected 3"));
    ASSERT_TRUE(front.waitFor([&] { return front.connections() == 2; }));
    EXPECT_FALSE(adapter->isOnline());
    OrderInsert o = order("cu1805", Direction::Buy, 1, 50000, "r1");
    EXPECT_EQ(-1, adapter->reqOrderInsert(&o, 1));
    EXPECT_EQ(-1, adapter->reqQryPosition(nullptr, 1));
}

TEST_F(TapAdapterTest, StopIsFinalEvenWhenARetryIsDueAtTheSameInstant)
{
    setRetryInterval(0ms);
    adapter = create();
    for (int round = 0; round < 40; ++round) {
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("login 0"));
        front.dropLinks(2);
        // Let the disconnection race the stop at a varying point.
        if (round % 3 == 1) std::this_thread::yield();
        if (round % 3 == 2) recorder.take("disconnected", nullptr, 50ms);
        EXPECT_EQ(0, adapter->stop());
        EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects()) << round;
        // A login written just before the stop may still be in flight to the front.
        ASSERT_TRUE(front.waitFor([&] { return front.quiet(); })) << round;
        const int attempts = front.loginAttempts();
        std::this_thread::sleep_for(10ms);
        EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects()) << round;
        EXPECT_EQ(attempts, front.loginAttempts()) << round;
        recorder.clear();
    }
}

TEST_F(TapAdapterTest, StartsAndStopsAHundredTimesWithoutLeftovers)
{
    adapter = create();
    for (int round = 0; round < 100; ++round) {
        ASSERT_EQ(0, adapter->start());
        ASSERT_TRUE(recorder.take("login 0")) << round;
        ASSERT_EQ(0, adapter->stop());
        EXPECT_FALSE(adapter->isOnline());
    }
    EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects());
    EXPECT_EQ(0, QV::sdk::tap::standInRunningThreads());
    // The destructor stops a running adapter too.
    ASSERT_EQ(0, adapter->start());
    ASSERT_TRUE(recorder.take("login 0"));
    adapter.reset();
    EXPECT_EQ(0, QV::sdk::tap::standInLiveObjects());
    EXPECT_EQ(0, QV::sdk::tap::standInRunningThreads());
}
