// The RPC client against our own server on loopback, with short injected time-outs.
#include <QV/Base/Rpc/NetSocket.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Base/Rpc/RpcClient.h>
#include <QV/Base/Rpc/RpcConnection.h>
#include <QV/Base/Rpc/RpcEngine.h>
#include <QV/Base/Rpc/RpcServer.h>
#include <QV/Testing/RefusingPort.h>

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace QV::Base::Rpc;
using QV::Base::Common::COMPRESS_TYPE;

namespace {
const COMPRESS_TYPE kNone = static_cast<COMPRESS_TYPE>(0);
const COMPRESS_TYPE kQuickLz = static_cast<COMPRESS_TYPE>(4);

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Outcome {
    BSONObj result;
    BSONObj error;
    bool first;
};

struct Outcomes {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Outcome> list;

    AsynCallback callback()
    {
        return [this](const BSONObj& r, const BSONObj& e, const bool& first) {
            std::lock_guard<std::mutex> lock(m);
            list.push_back({r.getOwned(), e.getOwned(), first});
            cv.notify_all();
        };
    }
    bool waitFor(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, limit, [&] { return list.size() >= n; });
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(m);
        return list.size();
    }
};

BSONObj raised(const std::function<void()>& f)
{
    try {
        f();
    } catch (const BSONObj& doc) {
        return doc.getOwned();
    }
    ADD_FAILURE() << "nothing raised";
    return BSONObj();
}

// Requests the server keeps to answer later.
struct Deferred {
    std::mutex m;
    std::vector<std::pair<std::int64_t, boost::shared_ptr<NetConnection>>> held;

    CmdHandler handler()
    {
        return [this](const BSONObj&, std::int64_t seq, const boost::shared_ptr<NetConnection>& conn) {
            std::lock_guard<std::mutex> lock(m);
            held.emplace_back(seq, conn);
            return BSONObj();
        };
    }
    std::size_t size()
    {
        std::lock_guard<std::mutex> lock(m);
        return held.size();
    }
};

class RpcClientServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = boost::make_shared<RpcEngine>();
        engine->init(2, 2);
        CmdTable table;
        table["echo"] = [](const BSONObj& params, std::int64_t, const boost::shared_ptr<NetConnection>&) {
            return params;
        };
        table["seq"] = [](const BSONObj&, std::int64_t seq, const boost::shared_ptr<NetConnection>&) {
            return BSON("seq" << static_cast<long long>(seq));
        };
        table["raiseFull"] = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
            throw BSON("errno" << 7 << "errmsg" << "bad" << "extra" << true);
        };
        table["raisePartial"] = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
            throw BSON("errmsg" << "no number");
        };
        table["raiseStd"] = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>&) -> BSONObj {
            throw std::runtime_error("handler failure");
        };
        table["later"] = deferred.handler();
        server = boost::make_shared<RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
        server->setEngine(engine);
        server->start();
        port = server->listenPort(0);
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        if (client) client->stop();
        server->stop();
        engine->uninit();
    }

    boost::shared_ptr<RpcClient> makeClient(int toPort, std::chrono::milliseconds answerTimeout = std::chrono::seconds(60))
    {
        auto c = boost::make_shared<RpcClient>(engine, "127.0.0.1", static_cast<unsigned>(toPort));
        c->setReconnectDelay(std::chrono::milliseconds(50));
        c->setAnswerTimeout(answerTimeout);
        return c;
    }

    // Connected on a clock that moves only when told; returns once the connection's heartbeat
    // and receive checks are armed on it.
    std::shared_ptr<ManualTimeSource> connectOnManualClock(std::chrono::milliseconds answerTimeout)
    {
        auto clock = std::make_shared<ManualTimeSource>();
        NetConnectionSettings settings;
        settings.timeSource = clock;
        client = makeClient(port, answerTimeout);
        client->setConnectionSettings(settings);
        client->start();
        EXPECT_TRUE(waitUntil([&] { return client->isConnected(); }));
        EXPECT_TRUE(waitUntil([&] { return clock->armedCount() == 2; }));
        return clock;
    }

    void connect(std::chrono::milliseconds answerTimeout = std::chrono::seconds(60))
    {
        client = makeClient(port, answerTimeout);
        client->setPushFunc(pushes.recorder());
        client->start();
        ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    }

    struct Pushes {
        std::mutex m;
        std::vector<std::pair<std::string, BSONObj>> list;
        PushFunc recorder()
        {
            return [this](const std::string& cmd, const BSONObj& params) {
                std::lock_guard<std::mutex> lock(m);
                list.emplace_back(cmd, params.getOwned());
            };
        }
        std::size_t size()
        {
            std::lock_guard<std::mutex> lock(m);
            return list.size();
        }
    };

    boost::shared_ptr<RpcEngine> engine;
    boost::shared_ptr<RpcServer> server;
    boost::shared_ptr<RpcClient> client;
    Deferred deferred;
    Pushes pushes;
    // Outlives the client: requests left waiting are answered when it stops.
    Outcomes spare;
    int port = 0;
};
} // namespace

TEST_F(RpcClientServerTest, CallReturnsHandlerResultAndNumbersRequestsFromOne)
{
    connect();
    Outcomes out;
    EXPECT_EQ(1, client->post("seq", BSONObj(), out.callback(), kNone));
    ASSERT_TRUE(out.waitFor(1));
    EXPECT_EQ(1, out.list[0].result["seq"].numberLong());
    EXPECT_TRUE(out.list[0].first);
    EXPECT_EQ("{ a: 1, s: \"x\" }", client->call("echo", BSON("a" << 1 << "s" << "x"), kQuickLz).toString());
    EXPECT_EQ(3, client->call("seq", BSONObj(), kNone)["seq"].numberLong());
    EXPECT_EQ(0u, client->getConnection()->pendingCount());
}

TEST_F(RpcClientServerTest, CallRaisesServerErrorDocuments)
{
    connect();
    struct Case {
        const char* cmd;
        const char* raised;
    } cases[] = {
        {"login", "{ errno: 2, errmsg: \"RPC_ERROR_NO_THIS_CMD\" }"},
        {"Echo", "{ errno: 2, errmsg: \"RPC_ERROR_NO_THIS_CMD\" }"}, // names are case-sensitive
        {"raiseFull", "{ errno: 7, errmsg: \"bad\", extra: true }"},
        {"raisePartial", "{ errno: 9999, errmsg: \"RPC_ERROR_UNKNOWN\" }"},
        {"raiseStd", "{ errno: 9999, errmsg: \"RPC_ERROR_UNKNOWN\" }"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.raised, raised([&] { client->call(c.cmd, BSONObj(), kNone); }).toString()) << c.cmd;
    // The server's threads survived all of it.
    EXPECT_EQ(1, client->call("echo", BSON("ok" << 1), kNone)["ok"].Int());
}

TEST_F(RpcClientServerTest, WithoutConnectionCallAndPostFailAtOnce)
{
    client = makeClient(port);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("{ errno: 3, errmsg: \"RPC_ERROR_DISCONNECTED\" }",
              raised([&] { client->call("echo", BSONObj(), kNone); }).toString());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Outcomes out;
    EXPECT_EQ(0, client->post("echo", BSONObj(), out.callback(), kNone));
    ASSERT_TRUE(out.waitFor(1));
    EXPECT_TRUE(out.list[0].result.isEmpty());
    EXPECT_EQ(3, out.list[0].error["errno"].Int());
    EXPECT_TRUE(out.list[0].first);
}

TEST_F(RpcClientServerTest, PostOnDownConnectionReturnsItsSequenceAndFails)
{
    const QV::Testing::RefusingPort refusing; // nothing listens there for the whole test
    ASSERT_NE(refusing.port(), 0);
    client = makeClient(refusing.port());
    client->start();
    ASSERT_TRUE(waitUntil([&] { return client->getConnection() != nullptr; }));
    Outcomes out;
    std::int64_t seq = client->post("echo", BSONObj(), out.callback(), kNone);
    EXPECT_GE(seq, 1);
    ASSERT_TRUE(out.waitFor(1));
    EXPECT_EQ("{ errno: 3, errmsg: \"RPC_ERROR_DISCONNECTED\" }", out.list[0].error.toString());
}

TEST_F(RpcClientServerTest, UnansweredRequestsTimeOutOnceAndLeaveTable)
{
    auto clock = connectOnManualClock(std::chrono::milliseconds(50));
    ASSERT_FALSE(HasFailure());
    Outcomes out;
    client->post("later", BSONObj(), out.callback(), kNone);
    clock->advance(std::chrono::milliseconds(49));
    EXPECT_EQ(0u, out.size());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(out.waitFor(1));
    EXPECT_EQ("{ errno: 1, errmsg: \"RPC_ERROE_TIMEOUT\" }", out.list[0].error.toString());
    EXPECT_EQ(0u, client->getConnection()->pendingCount());
    auto waiting = std::async(std::launch::async, [&] { return raised([&] { client->call("later", BSONObj(), kNone); }); });
    ASSERT_TRUE(waitUntil([&] { return clock->armedCount() == 3; }));
    clock->advance(std::chrono::milliseconds(50));
    EXPECT_EQ(1, waiting.get()["errno"].Int());
    EXPECT_EQ(0u, client->getConnection()->pendingCount());
    // A response that comes after the time-out finds no entry: still one outcome.
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 2; }));
    RpcServer::sendResponse(BSON("late" << 1), deferred.held[0].first, deferred.held[0].second, ANSWER_OK, kQuickLz);
    EXPECT_EQ(1, client->call("echo", BSON("x" << 1), kNone)["x"].Int()); // the late answer has been read by now
    EXPECT_EQ(1u, out.size());

    // The connection's own call times out on the same queue, once the echo's stale entry is gone.
    clock->advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(waitUntil([&] { return clock->armedCount() == 2; }));
    auto direct = std::async(std::launch::async, [&] {
        return raised([&] { client->getConnection()->call("later", BSONObj(), false, nullptr, kNone); });
    });
    ASSERT_TRUE(waitUntil([&] { return clock->armedCount() == 3; }));
    clock->advance(std::chrono::milliseconds(50));
    EXPECT_EQ(1, direct.get()["errno"].Int());
    EXPECT_EQ(0u, client->getConnection()->pendingCount());
}

// Posted requests share one time-out queue per connection: a later, shorter time-out falls
// due first, answered requests and a subscription that has had its first response are passed
// over, and each unanswered request times out exactly once.
TEST_F(RpcClientServerTest, PostedTimeOutsFallDueInTheirOwnOrder)
{
    auto clock = connectOnManualClock(std::chrono::milliseconds(100));
    ASSERT_FALSE(HasFailure());
    Outcomes longer, shorter, answered, sub;
    client->post("later", BSONObj(), longer.callback(), kNone);
    client->post("echo", BSON("x" << 1), answered.callback(), kNone);
    ASSERT_TRUE(answered.waitFor(1));
    client->getConnection()->setAnswerTimeout(std::chrono::milliseconds(60));
    client->getConnection()->post("later", BSONObj(), true, sub.callback(), kNone);
    client->setAnswerTimeout(std::chrono::milliseconds(40));
    client->post("later", BSONObj(), shorter.callback(), kNone);
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 3; }));
    RpcServer::sendResponse(BSON("n" << 1), deferred.held[1].first, deferred.held[1].second, ANSWER_OK, kNone);
    ASSERT_TRUE(sub.waitFor(1));

    clock->advance(std::chrono::milliseconds(40));
    ASSERT_TRUE(shorter.waitFor(1));
    EXPECT_EQ(1, shorter.list[0].error["errno"].Int());
    EXPECT_EQ(0u, longer.size());
    clock->advance(std::chrono::milliseconds(60));
    ASSERT_TRUE(longer.waitFor(1));
    EXPECT_EQ(1, longer.list[0].error["errno"].Int());
    clock->advance(std::chrono::milliseconds(200));
    EXPECT_EQ(1u, shorter.size());
    EXPECT_EQ(1u, longer.size());
    EXPECT_EQ(1u, answered.size());
    EXPECT_EQ(1u, sub.size());
    EXPECT_EQ(1u, client->getConnection()->pendingCount()); // the subscription
    RpcServer::sendResponse(BSON("errno" << 5 << "errmsg" << "end"), deferred.held[1].first, deferred.held[1].second,
                            ANSWER_ERROR, kNone);
    ASSERT_TRUE(sub.waitFor(2));
    EXPECT_TRUE(waitUntil([&] { return client->getConnection()->pendingCount() == 0; }));
}

TEST_F(RpcClientServerTest, DeferredAnswersAndSubscriptions)
{
    connect();
    std::future<BSONObj> pending =
        std::async(std::launch::async, [&] { return client->call("later", BSON("q" << 1), kNone); });
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 1; }));
    RpcServer::sendResponse(BSON("done" << 1), deferred.held[0].first, deferred.held[0].second, ANSWER_OK, kQuickLz);
    EXPECT_EQ("{ done: 1 }", pending.get().toString());

    Outcomes sub;
    client->getConnection()->post("later", BSONObj(), true, sub.callback(), kNone);
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 2; }));
    auto held = deferred.held[1];
    for (int i = 0; i < 3; ++i) RpcServer::sendResponse(BSON("n" << i), held.first, held.second, ANSWER_OK, kNone);
    ASSERT_TRUE(sub.waitFor(3));
    EXPECT_EQ(1u, client->getConnection()->pendingCount());
    RpcServer::sendResponse(BSON("errno" << 5 << "errmsg" << "end"), held.first, held.second, ANSWER_ERROR, kNone);
    ASSERT_TRUE(sub.waitFor(4));
    EXPECT_TRUE(sub.list[0].first);
    EXPECT_FALSE(sub.list[3].first);
    EXPECT_EQ(2, sub.list[2].result["n"].Int());
    EXPECT_EQ(5, sub.list[3].error["errno"].Int());
    EXPECT_TRUE(waitUntil([&] { return client->getConnection()->pendingCount() == 0; }));
}

TEST_F(RpcClientServerTest, ConcurrentCallsGetTheirOwnAnswers)
{
    connect();
    auto first = std::async(std::launch::async, [&] { return client->call("later", BSON("who" << 1), kNone); });
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 1; }));
    auto second = std::async(std::launch::async, [&] { return client->call("later", BSON("who" << 2), kNone); });
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 2; }));
    // Answered in reverse order.
    RpcServer::sendResponse(BSON("to" << 2), deferred.held[1].first, deferred.held[1].second, ANSWER_OK, kNone);
    RpcServer::sendResponse(BSON("to" << 1), deferred.held[0].first, deferred.held[0].second, ANSWER_OK, kNone);
    EXPECT_EQ(1, first.get()["to"].Int());
    EXPECT_EQ(2, second.get()["to"].Int());
}

TEST_F(RpcClientServerTest, PipelinedPostsKeepTheirOwnParameters)
{
    connect();
    Outcomes out;
    const int n = 200;
    for (int i = 0; i < n; ++i) client->post("echo", BSON("i" << i << "pad" << std::string(200, 'p')), out.callback(), kQuickLz);
    ASSERT_TRUE(out.waitFor(n));
    std::vector<bool> seen(n, false);
    for (const Outcome& o : out.list) {
        int i = o.result["i"].Int();
        ASSERT_TRUE(i >= 0 && i < n);
        EXPECT_FALSE(seen[static_cast<std::size_t>(i)]);
        seen[static_cast<std::size_t>(i)] = true;
    }
}

TEST_F(RpcClientServerTest, PushesReachThePushFunction)
{
    connect();
    client->post("later", BSONObj(), spare.callback(), kNone);
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 1; }));
    boost::shared_ptr<NetConnection> serverSide = deferred.held[0].second;
    RpcServer::sendPushData(BSON("px" << 1), "tick", serverSide, kQuickLz);
    RpcServer::sendPushData(BSON("px" << 2), "tick", boost::shared_ptr<NetConnection>(), kNone); // no effect
    ASSERT_TRUE(waitUntil([&] { return pushes.size() == 1; }));
    EXPECT_EQ("tick", pushes.list[0].first);
    EXPECT_EQ(1, pushes.list[0].second["px"].Int());
}

TEST_F(RpcClientServerTest, ServerCallsCommandsOfTheClient)
{
    client = makeClient(port);
    client->addCmd("ping", [](const BSONObj& p, std::int64_t, const boost::shared_ptr<NetConnection>&) {
        return BSON("pong" << p["n"].Int());
    });
    client->start();
    ASSERT_TRUE(waitUntil([&] { return client->isConnected(); }));
    client->post("later", BSONObj(), spare.callback(), kNone);
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 1; }));
    auto serverSide = boost::dynamic_pointer_cast<RpcConnection>(deferred.held[0].second);
    ASSERT_TRUE(serverSide);
    EXPECT_EQ(4, serverSide->call("ping", BSON("n" << 4), false, nullptr, kNone)["pong"].Int());
    EXPECT_EQ(2, raised([&] { serverSide->call("nothing", BSONObj(), false, nullptr, kNone); })["errno"].Int());
}

TEST_F(RpcClientServerTest, StoppingAnswersWaitingCallsAtOnce)
{
    connect(); // 60-second answer time-out
    Outcomes posted;
    client->post("later", BSONObj(), posted.callback(), kNone);
    auto waiting = std::async(std::launch::async, [&] { return raised([&] { client->call("later", BSONObj(), kNone); }); });
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 2; }));
    auto start = std::chrono::steady_clock::now();
    client->stop();
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(5)));
    BSONObj error = waiting.get();
    EXPECT_TRUE(error["isNetError"].Bool());
    EXPECT_FALSE(error["error"].String().empty());
    ASSERT_EQ(1u, posted.size()); // answered before stop returned
    EXPECT_TRUE(posted.list[0].error["isNetError"].Bool());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    client.reset();
}

TEST_F(RpcClientServerTest, ConnectionLossAnswersPendingInSequenceOrder)
{
    connect();
    Outcomes out;
    std::vector<std::int64_t> seqs;
    std::mutex orderMutex;
    std::vector<std::int64_t> order;
    for (int i = 0; i < 3; ++i) {
        std::int64_t seq = 0;
        seq = client->post("later", BSONObj(),
                           [&, i](const BSONObj& r, const BSONObj& e, const bool& first) {
                               {
                                   std::lock_guard<std::mutex> lock(orderMutex);
                                   order.push_back(i);
                               }
                               out.callback()(r, e, first);
                           },
                           kNone);
        seqs.push_back(seq);
    }
    ASSERT_TRUE(waitUntil([&] { return deferred.size() == 3; }));
    server->stop();
    ASSERT_TRUE(out.waitFor(3));
    for (const Outcome& o : out.list) EXPECT_TRUE(o.error["isNetError"].Bool());
    EXPECT_EQ((std::vector<std::int64_t>{0, 1, 2}), order);
    EXPECT_LT(seqs[0], seqs[1]);
}

TEST_F(RpcClientServerTest, CommandsRunOnApplicationStrandOnlyWhenEngineWasSetBeforeAccept)
{
    auto where = [](const BSONObj&, std::int64_t, const boost::shared_ptr<NetConnection>& conn) {
        auto rpc = boost::dynamic_pointer_cast<RpcConnection>(conn);
        bool onApp = rpc && rpc->getAppStrand() && rpc->getAppStrand()->running_in_this_thread();
        return BSON("onApp" << onApp);
    };
    server->addCmd("where", where);
    connect();
    EXPECT_TRUE(client->call("where", BSONObj(), kNone)["onApp"].Bool());

    // A server without an engine at accept time keeps running commands on its network thread.
    CmdTable table;
    table["where"] = where;
    auto plain = boost::make_shared<RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
    plain->start();
    auto other = makeClient(plain->listenPort(0));
    other->start();
    ASSERT_TRUE(waitUntil([&] { return other->isConnected(); }));
    // An answered call shows the server has taken the connection before the engine comes.
    EXPECT_FALSE(other->call("where", BSONObj(), kNone)["onApp"].Bool());
    plain->setEngine(engine);
    EXPECT_FALSE(other->call("where", BSONObj(), kNone)["onApp"].Bool());
    other->stop();
    plain->stop();
}

TEST_F(RpcClientServerTest, CallFromTheClientsOwnStrandIsRefusedAtOnce)
{
    connect();
    std::promise<BSONObj> inner;
    client->post("echo", BSON("x" << 1),
                 [&](const BSONObj&, const BSONObj&, const bool&) {
                     try {
                         client->call("echo", BSON("x" << 1), kNone);
                         inner.set_value(BSONObj());
                     } catch (const BSONObj& e) {
                         inner.set_value(e.getOwned());
                     }
                 },
                 kNone);
    auto f = inner.get_future();
    ASSERT_EQ(std::future_status::ready, f.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(1, f.get()["errno"].Int());
}

TEST(RpcClientStop, StoppingRightAfterACallNeverTouchesAClosedSocket)
{
    // Four network threads, so the connection's strand, the connect cycle's strand and the
    // stopping thread really run side by side.
    auto engine = boost::make_shared<RpcEngine>();
    engine->init(4, 1);
    CmdTable table;
    table["echo"] = [](const BSONObj& params, std::int64_t, const boost::shared_ptr<NetConnection>&) { return params; };
    auto server = boost::make_shared<RpcServer>(engine->netIO(), "127.0.0.1", 0, table);
    server->setEngine(engine);
    server->start();
    const int port = server->listenPort(0);
    ASSERT_GT(port, 0);
    for (int i = 0; i < 150; ++i) {
        auto client = boost::make_shared<RpcClient>(engine, "127.0.0.1", static_cast<unsigned>(port));
        client->setReconnectDelay(std::chrono::milliseconds(10));
        client->start();
        ASSERT_TRUE(waitUntil([&] { return client->isConnected(); })) << "cycle " << i;
        EXPECT_EQ(i, client->call("echo", BSON("i" << i), kQuickLz)["i"].Int());
        client->stop();
        EXPECT_FALSE(client->isConnected());
    }
    server->stop();
    engine->uninit();
}

TEST(RpcConnectionAnswers, APostRacingTheLossOfItsConnectionIsAnsweredOnce)
{
    // A request whose send fails while the loss of the connection answers everything pending:
    // only the one that takes the entry may answer.
    auto engine = boost::make_shared<RpcEngine>();
    engine->init(2, 1);
    auto strand = engine->createNetStrand();
    auto conn = boost::make_shared<RpcConnection>(strand, NetSocket::createNormalSocket(strand), engine->createAppStrand());
    const int posts = 20000;
    std::vector<std::atomic<int>> answers(posts + 1);
    std::atomic<bool> posting{true};
    std::thread loss([&] {
        while (posting) conn->abandonPending(BSON("errno" << 9));
    });
    for (int i = 1; i <= posts; ++i) {
        conn->post("echo", BSONObj(), false,
                   [&answers, i](const BSONObj&, const BSONObj&, const bool&) { ++answers[static_cast<std::size_t>(i)]; },
                   kNone);
    }
    posting = false;
    loss.join();
    ASSERT_TRUE(waitUntil([&] {
        for (int i = 1; i <= posts; ++i)
            if (answers[static_cast<std::size_t>(i)] == 0) return false;
        return true;
    }));
    // Give a second answer the time to land before counting.
    auto drained = std::make_shared<std::promise<void>>();
    boost::asio::post(*strand, [drained] { drained->set_value(); });
    drained->get_future().wait();
    int twice = 0;
    for (int i = 1; i <= posts; ++i) twice += answers[static_cast<std::size_t>(i)] > 1;
    EXPECT_EQ(0, twice);
    engine->uninit();
}
