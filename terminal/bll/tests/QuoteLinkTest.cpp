#include <SarvikBLL/communication/CommunicationManager.h>

#include <QV/Testing/QuoteServer.h>

#include "TickResClass.pb.h"
#include "TickStockDetailPc.pb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Market::QuoteDef;
using QV::Testing::QuoteServer;

namespace {

Market::Quote::InstrumentKey key(int exchange, const char* code)
{
    Market::Quote::InstrumentKey k;
    k.exchange = exchange;
    k.setCode(code, std::strlen(code));
    return k;
}

// The manager is the process's one instance: each test sets it up and leaves it logged out.
class QuoteLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setSessionInfo({"imei-1", "test-key", "42", "1.2.3"});
        NetApi::NetClient::LinkTimings timings;
        // Short enough to see several heartbeats, long enough that a loaded machine does not look
        // like a silent server.
        timings.heartbeat = std::chrono::milliseconds(100);
        timings.silentHeartbeats = 5;
        manager.setLinkTimings(timings);
        slots.emplace_back(manager.sigStationState.connect([this](int s) {
            std::lock_guard<std::mutex> lock(mutex);
            states.push_back(s);
        }));
        slots.emplace_back(manager.sigServiceStatus.connect([this](MsgServiceStatus& s) {
            std::lock_guard<std::mutex> lock(mutex);
            services.push_back(s.state);
        }));
    }
    void TearDown() override
    {
        manager.logOut();
        manager.waitRetired();
        slots.clear();
    }

    std::vector<int> statesSeen()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    bool sawState(int s)
    {
        auto all = statesSeen();
        return std::count(all.begin(), all.end(), s) > 0;
    }
    int countState(int s)
    {
        auto all = statesSeen();
        return static_cast<int>(std::count(all.begin(), all.end(), s));
    }
    void loginAccepted()
    {
        manager.login(server.address());
        ASSERT_TRUE(server.waitFor([&] { return sawState(0); }));
    }
    NetApi::NetClient::request_handler* handler() { return manager.getClient()->getRequestHandler(); }

    std::vector<protobufapi::TPReqMarketMsg> requestsSeen()
    {
        std::vector<protobufapi::TPReqMarketMsg> out;
        for (const auto& bytes : server.requests()) {
            out.emplace_back();
            out.back().ParseFromString(bytes);
        }
        return out;
    }

    CommunicationManager& manager = CommunicationManager::getInstance();
    QuoteServer server;
    std::mutex mutex;
    std::vector<int> states;
    std::vector<int> services;
    std::vector<boost::signals2::scoped_connection> slots;
};

} // namespace

TEST_F(QuoteLinkTest, AuthenticatesFirstThenBeatsTheHeart)
{
    loginAccepted();
    EXPECT_EQ(statesSeen(), (std::vector<int>{6, 0}));
    // The service state follows the station state on the decoder's thread.
    ASSERT_TRUE(server.waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !services.empty();
    }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(services, (std::vector<int>{2}));
    }
    ASSERT_EQ(server.firstFrames().size(), 1u);
    protobufapi::ResMsgStock first;
    const std::string frame = server.firstFrames()[0];
    ASSERT_TRUE(first.ParseFromString(frame.substr(1)));
    EXPECT_EQ(first.infotype(), "2");
    protobufapi::TPAuthInfo auth;
    ASSERT_TRUE(auth.ParseFromString(first.content()));
    EXPECT_EQ(auth.authimei(), "imei-1");
    EXPECT_EQ(auth.authkeycode(), "test-key");
    EXPECT_TRUE(server.waitFor([&] { return server.heartbeatsReceived() >= 3; }));
    EXPECT_TRUE(manager.isConnected());
    EXPECT_EQ(std::string(NetApi::NetClient::connection::kHeartbeatFrame, 9),
              std::string("\x08\x0A\x01\x31\x12\x03\x0A\x01\x31", 9));
}

TEST_F(QuoteLinkTest, WrongKeyIsRefused)
{
    server.setAcceptedKey("another-key");
    manager.login(server.address());
    ASSERT_TRUE(server.waitFor([&] { return sawState(-2); }));
    EXPECT_EQ(server.authentications(false), 1);
    EXPECT_FALSE(sawState(0));
}

TEST_F(QuoteLinkTest, SilentServerEndsTheLink)
{
    loginAccepted();
    server.setSilent(true);
    ASSERT_TRUE(server.waitFor([&] { return sawState(-1); }));
    EXPECT_FALSE(manager.isConnected());
    EXPECT_TRUE(server.waitFor([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return services.size() == 2 && services.back() == 1;
    }));
}

TEST_F(QuoteLinkTest, UnansweredAuthenticationEndsTheLinkAndTheOwnerReconnects)
{
    NetApi::NetClient::LinkTimings timings;
    timings.heartbeat = std::chrono::milliseconds(100);
    timings.silentHeartbeats = 50;
    timings.authAnswer = std::chrono::milliseconds(500);
    manager.setLinkTimings(timings);
    // Heartbeats are answered, so only the missing authentication answer can end the link.
    server.setAnswerAuthentication(false);
    manager.login(server.address());
    ASSERT_TRUE(server.waitFor([&] { return sawState(-1); }));
    EXPECT_EQ(server.authentications(true), 1);
    EXPECT_FALSE(manager.isConnected());
    EXPECT_FALSE(sawState(0));

    server.setAnswerAuthentication(true);
    bool restarted = false;
    manager.reConnection(restarted);
    EXPECT_TRUE(restarted);
    ASSERT_TRUE(server.waitFor([&] { return sawState(0); }));
    // An answered authentication leaves the link up well past that wait.
    const int beats = server.heartbeatsReceived();
    ASSERT_TRUE(server.waitFor([&] { return server.heartbeatsReceived() >= beats + 10; }));
    EXPECT_EQ(countState(-1), 1);
    EXPECT_TRUE(manager.isConnected());
}

TEST_F(QuoteLinkTest, ReconnectDecisions)
{
    bool restarted = true;
    manager.reConnection(server.address(), restarted);
    EXPECT_TRUE(restarted);
    ASSERT_TRUE(server.waitFor([&] { return sawState(0); }));
    manager.reConnection(server.address(), restarted);
    EXPECT_FALSE(restarted);
    EXPECT_TRUE(sawState(101));

    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return sawState(-1); }));
    manager.reConnection(restarted);
    EXPECT_TRUE(restarted);
    ASSERT_TRUE(server.waitFor([&] { return countState(0) == 2; }));

    manager.logOut();
    EXPECT_FALSE(manager.getClient());
    manager.reConnection(server.address(), restarted);
    EXPECT_TRUE(restarted);
    EXPECT_TRUE(sawState(4));
    ASSERT_TRUE(server.waitFor([&] { return countState(0) == 3; }));
    EXPECT_EQ(server.acceptedConnections(), 3);
}

TEST_F(QuoteLinkTest, AddressesThatCannotBeUsed)
{
    boost::asio::ip::tcp::endpoint e;
    EXPECT_TRUE(NetApi::NetClient::client::parseAddress("tcp://10.1.2.3:8080", e));
    EXPECT_EQ(e.port(), 8080);
    EXPECT_TRUE(NetApi::NetClient::client::parseAddress("10.1.2.3:8080", e));
    EXPECT_TRUE(NetApi::NetClient::client::parseAddress("tcp://[::1]:9", e));
    EXPECT_FALSE(NetApi::NetClient::client::parseAddress("tcp://10.1.2.3:70000", e));
    EXPECT_FALSE(NetApi::NetClient::client::parseAddress("tcp://quotes.example:80", e));
    EXPECT_FALSE(NetApi::NetClient::client::parseAddress("tcp://10.1.2.3:", e));

    manager.login("tcp://127.0.0.1:70000");
    EXPECT_TRUE(sawState(-1));
    manager.login("");
    EXPECT_TRUE(manager.getClient());
}

TEST_F(QuoteLinkTest, SubscriptionsAreAnsweredWithEveryKindOfRecord)
{
    loginAccepted();
    std::atomic<int> snapshots{0}, books{0}, points{0}, bars{0}, deals{0};
    L2TickEx lastSnapshot;
    std::mutex m;
    auto* h = handler();
    std::vector<boost::signals2::scoped_connection> c;
    c.emplace_back(h->sigSnapshotL2.connect([&](L2TickEx* t) {
        std::lock_guard<std::mutex> lock(m);
        lastSnapshot = *t;
        ++snapshots;
    }));
    // A Hong Kong book has ten levels; the day's volume, a minute bar.
    c.emplace_back(h->sigQuote10L2.connect([&](L2TickEx* t) { books += t->bid[9].price > 0 && t->bid[9].volume > 0; }));
    c.emplace_back(h->sigTimeShare.connect([&](RespPCTimer* r) { points += r->points()[0].volume > 0; }));
    c.emplace_back(h->sigKLine.connect([&](RespPCKLine* r) { bars += r->bars()[0].time % 100000 == 0; }));
    c.emplace_back(h->sigTimerTransaction.connect([&](RespTimerTransaction* r) { deals += r->count; }));

    StockRelateInfo none;
    manager.subSnapshot(key(Market::Quote::HKEX, "00005"), none, false);
    manager.subQuote10(key(Market::Quote::HKEX, "00005"));
    manager.subTimer(key(Market::Quote::HKEX, "00005"), MarketDataLevel2);
    manager.subKLine(key(Market::Quote::SSE, "600000"), MarketDataLevel1);
    manager.subTransaction(key(Market::Quote::SZSE, "000001"), 50);
    ASSERT_TRUE(server.waitFor([&] {
        return snapshots >= 1 && books == 1 && points == 1 && bars == 1 && deals == 5;
    }));
    std::lock_guard<std::mutex> lock(m);
    // A Hong Kong day's volume in shares, whatever the hour (the opening auction's before the
    // first minute).
    EXPECT_GT(lastSnapshot.volume, 0);
    EXPECT_EQ(std::string(lastSnapshot.key.code), "00005");
}

TEST_F(QuoteLinkTest, RequestsCarryTheirFields)
{
    loginAccepted();
    StockRelateInfo warrant;
    warrant.relateType = 2;
    warrant.relateExchange = Market::Quote::HKEX;
    warrant.relateCode = "12345";
    manager.subSnapshot(key(Market::Quote::HKEX, "00700"), warrant, true);
    manager.subSnapshot(key(Market::Quote::NASDAQ, "AAPL"), warrant, true);
    manager.subTransaction(key(Market::Quote::HKEX, "00005"), 50);
    manager.unsubTransaction(key(Market::Quote::HKEX, "00005"));
    std::vector<Market::Quote::tagSubMsg> list(3);
    list[0].key = key(Market::Quote::HKEX, "00001");
    list[1].key = key(Market::Quote::HKEX, "00002");
    list[2].key = key(Market::Quote::HKEX, "00003");
    QMap<QString, int> grey;
    grey["00002"] = 7;
    manager.subStockInfoList(list, grey, 5);
    manager.unsubStockInfoList({}, grey, 5);
    ASSERT_TRUE(server.waitFor([&] { return server.requests().size() == 5; }));

    const auto r = requestsSeen();
    const auto& l2 = r[0].stocklst(0);
    EXPECT_EQ(r[0].reqtype(), "0");
    EXPECT_EQ(l2.reqinfo(0), "4");
    EXPECT_EQ(l2.exchange(), "HKEX");
    EXPECT_EQ(l2.lasttime(), "1");
    EXPECT_EQ(l2.stockcode(), "12345");
    EXPECT_EQ(l2.stockex(), "");
    EXPECT_EQ(r[0].requserinfo().userid(), "42");
    EXPECT_EQ(r[0].requserinfo().platform(), "3");
    EXPECT_EQ(r[0].requserinfo().version(), "1.2.3");
    const auto& l1 = r[1].stocklst(0);
    EXPECT_EQ(l1.exchange(), "NASDAQ");
    EXPECT_EQ(l1.lasttime(), "");
    EXPECT_EQ(l1.stockex(), "HKEX");
    EXPECT_EQ(r[2].stocklst(0).tradenum(), "100");
    EXPECT_EQ(r[3].reqtype(), "1");
    EXPECT_EQ(r[3].stocklst(0).tradenum(), "");
    ASSERT_EQ(r[4].stocklst_size(), 3);
    EXPECT_EQ(r[4].cachedata(), "5");
    EXPECT_EQ(r[4].stocklst(0).lasttime(), "");
    EXPECT_EQ(r[4].stocklst(1).lasttime(), "1");
}

TEST_F(QuoteLinkTest, LongListsGoOutWhole)
{
    loginAccepted();
    std::vector<Market::Quote::tagSubMsg> list(1000);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].key = key(Market::Quote::HKEX, std::to_string(10000 + i).c_str());
    manager.subStockInfoList(list, {}, 6);
    ASSERT_TRUE(server.waitFor([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(requestsSeen()[0].stocklst_size(), static_cast<int>(list.size()));
    EXPECT_GT(server.requests()[0].size(), 8192u);
}

TEST_F(QuoteLinkTest, BrokenStreamEndsTheLinkUnparsableFramesAreDropped)
{
    loginAccepted();
    std::atomic<int> commands{0};
    boost::signals2::scoped_connection c = handler()->sigServerOperation.connect([&](std::string) { ++commands; });
    server.sendFrame(std::string("\x04\x0a\x01\xff", 4) + "x"); // invalid UTF-8 in infoType
    server.sendEnvelope(10, std::string("\x0a\x02", 2) + "17");
    ASSERT_TRUE(server.waitFor([&] { return commands == 1; }));
    EXPECT_TRUE(manager.isConnected());
    server.sendFrame(std::string(5, '\xff'));
    ASSERT_TRUE(server.waitFor([&] { return sawState(-1); }));
}

TEST_F(QuoteLinkTest, PushesArriveInOrderAndNoneIsLost)
{
    loginAccepted();
    std::mutex m;
    std::vector<std::int64_t> sequence;
    boost::signals2::scoped_connection c = handler()->sigSnapshotL2.connect([&](L2TickEx* t) {
        std::lock_guard<std::mutex> lock(m);
        sequence.push_back(t->numTrades);
    });
    manager.subSnapshot(key(Market::Quote::HKEX, "00001"), StockRelateInfo(), false);
    ASSERT_TRUE(server.waitFor([&] { return server.snapshotSubscriptions().size() == 1; }));
    server.setPushRate(20000);
    ASSERT_TRUE(server.waitFor([&] { return server.pushesSent() >= 2000; }));
    server.setPushRate(0);
    const auto sent = server.pushesSent();
    ASSERT_TRUE(server.waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<std::int64_t>(sequence.size()) == sent + 1;
    }));
    std::lock_guard<std::mutex> lock(m);
    for (std::size_t i = 1; i < sequence.size(); ++i) ASSERT_EQ(sequence[i], static_cast<std::int64_t>(i));
}

TEST_F(QuoteLinkTest, ASlowDecoderPausesReadingWithoutLosingFramesOrTheLink)
{
    NetApi::NetClient::LinkTimings timings;
    timings.heartbeat = std::chrono::milliseconds(100);
    // A generous limit, so only the pause, never a slow machine, could look like silence.
    timings.silentHeartbeats = 10;
    timings.maxBacklogFrames = 4;
    manager.setLinkTimings(timings);
    loginAccepted();

    // The decoder stops at the first snapshot until the test lets it go.
    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    std::vector<std::int64_t> sequence;
    struct Release {
        std::function<void()> go;
        ~Release() { go(); }
    } release{[&] {
        std::lock_guard<std::mutex> lock(m);
        released = true;
        cv.notify_all();
    }};
    boost::signals2::scoped_connection c = handler()->sigSnapshotL2.connect([&](L2TickEx* t) {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return released; });
        sequence.push_back(t->numTrades);
    });
    manager.subSnapshot(key(Market::Quote::HKEX, "00001"), StockRelateInfo(), false);
    ASSERT_TRUE(server.waitFor([&] { return server.snapshotSubscriptions().size() == 1; }));
    server.setPushRate(20000);
    ASSERT_TRUE(server.waitFor([&] { return server.pushesSent() >= 300; }));
    server.setPushRate(0);
    const auto sent = server.pushesSent();
    // Reading stays paused for many times the silence limit; the link must survive it.
    const int beats = server.heartbeatsReceived();
    ASSERT_TRUE(server.waitFor([&] { return server.heartbeatsReceived() >= beats + 2 * timings.silentHeartbeats; }));
    EXPECT_FALSE(sawState(-1));

    release.go();
    ASSERT_TRUE(server.waitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return static_cast<std::int64_t>(sequence.size()) == sent + 1;
    }));
    std::lock_guard<std::mutex> lock(m);
    for (std::size_t i = 1; i < sequence.size(); ++i) ASSERT_EQ(sequence[i], static_cast<std::int64_t>(i));
    EXPECT_TRUE(manager.isConnected());
}

TEST_F(QuoteLinkTest, HeartbeatAnswersAloneKeepTheLinkAndTheirEndIsNoticed)
{
    NetApi::NetClient::LinkTimings timings;
    timings.heartbeat = std::chrono::milliseconds(100);
    timings.silentHeartbeats = 10;
    manager.setLinkTimings(timings);
    loginAccepted();
    std::atomic<int> answers{0};
    boost::signals2::scoped_connection c = handler()->sigHeartBeatAnswer.connect([&] { ++answers; });
    // Nothing but heartbeat answers for twice the silence limit.
    const int beats = server.heartbeatsReceived();
    ASSERT_TRUE(server.waitFor([&] { return server.heartbeatsReceived() >= beats + 20 && answers >= 15; }));
    EXPECT_FALSE(sawState(-1));
    server.setAnswerHeartbeats(false);
    ASSERT_TRUE(server.waitFor([&] { return sawState(-1); }));
    EXPECT_FALSE(manager.isConnected());
}

TEST_F(QuoteLinkTest, ALoginAgainReportsEachEventOnceAndASlotMayReconnect)
{
    loginAccepted();
    manager.login(server.address());
    ASSERT_TRUE(server.waitFor([&] { return countState(0) == 2; }));
    // Time for a doubled report or a report of the replaced link to show.
    const int beats = server.heartbeatsReceived();
    ASSERT_TRUE(server.waitFor([&] { return server.heartbeatsReceived() >= beats + 3; }));
    EXPECT_EQ(statesSeen(), (std::vector<int>{6, 0, 6, 0}));

    // The data centre reconnects from its state slot, on the lost link's own thread.
    std::atomic<bool> reconnected{false};
    boost::signals2::scoped_connection c = manager.sigStationState.connect([&](int s) {
        bool restarted = false;
        if (s == -1 && !reconnected.exchange(true)) manager.reConnection(restarted);
    });
    server.dropClients();
    ASSERT_TRUE(server.waitFor([&] { return countState(0) == 3; }));
    EXPECT_EQ(server.acceptedConnections(), 3);
}

TEST_F(QuoteLinkTest, RequestsFromManyThreadsArriveWhole)
{
    loginAccepted();
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                manager.subQuote10(key(Market::Quote::HKEX, std::to_string(10000 * (t + 1) + i).c_str()));
        });
    for (auto& s : senders) s.join();
    ASSERT_TRUE(server.waitFor([&] { return server.requests().size() == kThreads * kEach; }));
    std::set<std::string> codes;
    for (const auto& r : requestsSeen()) {
        ASSERT_EQ(r.stocklst_size(), 1);
        codes.insert(r.stocklst(0).code());
    }
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(kThreads * kEach));
}
