#include "OMSRpc/OMSEngine.h"
#include "QuoteGate/QuoteClient.h"
#include <QV/Testing/RefusingPort.h>
#include "QuoteGate/QuoteGateImpl.h"

#include <QV/Base/Common/Compressor.h>
#include <QV/Base/Rpc/NetConnection.h>
#include <QV/Base/Rpc/NetTimeSource.h>
#include <QV/Testing/OmsServer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using QV::Testing::OmsServer;

kelmos::QuoteGateTimings fastTimings()
{
    kelmos::QuoteGateTimings t;
    t.reconnectDelay = 50ms;
    t.heartbeatInterval = 50ms;
    t.receiveTimeout = 300ms;
    return t;
}

template <size_t N>
void setText(char (&f)[N], const char* s)
{
    std::strncpy(f, s, N - 1);
}

// Everything the callbacks saw, in order.
struct Recorder {
    struct Reply {
        int64_t requestId = 0;
        bool hasRsp = false;
        int errorId = 0;
        std::string errorMsg;
        bool hasRecord = false;
        std::string user;
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> events; // "connect:<code>", "reply:<id>:<error>"
    std::vector<int> connectCodes;
    std::vector<Reply> replies;
    std::vector<kelmos::QuoteData> quotes;
    std::vector<kelmos::TradeData> trades;

    template <class Rec>
    void reply(int64_t id, const QV::RspInfoField* rsp, const Rec* rec)
    {
        std::lock_guard<std::mutex> lock(mutex);
        Reply r;
        r.requestId = id;
        r.hasRsp = rsp != nullptr;
        r.errorId = rsp ? rsp->ErrorID : 0;
        r.errorMsg = rsp ? rsp->ErrorMsg : "";
        r.hasRecord = rec != nullptr;
        r.user = rec ? std::string(rec->User, strnlen(rec->User, sizeof rec->User)) : "";
        replies.push_back(r);
        events.push_back("reply:" + std::to_string(id) + ":" + std::to_string(r.errorId));
        cv.notify_all();
    }

    // The limit only ends a wait that is failing anyway; it is generous for a loaded machine.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 30s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, timeout, pred);
    }
    bool waitForReply(int64_t id)
    {
        return waitFor([&] {
            for (const auto& r : replies) {
                if (r.requestId == id) return true;
            }
            return false;
        });
    }
    Reply replyOf(int64_t id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& r : replies) {
            if (r.requestId == id) return r;
        }
        return {};
    }
    size_t connectsWith(int code)
    {
        size_t n = 0;
        for (int c : connectCodes) n += c == code;
        return n;
    }
    size_t failures()
    {
        size_t n = 0;
        for (int c : connectCodes) n += c != 0;
        return n;
    }
};

class QuoteGateEndToEnd : public ::testing::Test {
protected:
    QuoteGateEndToEnd()
    {
        server.addUser("alice", "s3cret");
        server.setHeartbeatInterval(30ms); // keeps the link alive under the short receive time-out
        api.setTimings(fastTimings());
        api.setConnectCallback([this](int code, const char* text) {
            std::lock_guard<std::mutex> lock(rec.mutex);
            rec.connectCodes.push_back(code);
            rec.events.push_back("connect:" + std::to_string(code));
            EXPECT_TRUE(code != 0 || std::string(text).empty());
            rec.cv.notify_all();
        });
        api.setQuoteCallback([this](const kelmos::QuoteData* q) {
            std::lock_guard<std::mutex> lock(rec.mutex);
            rec.quotes.push_back(*q);
            rec.cv.notify_all();
        });
        api.setTradeCallback([this](const kelmos::TradeData* t) {
            std::lock_guard<std::mutex> lock(rec.mutex);
            rec.trades.push_back(*t);
            rec.cv.notify_all();
        });
    }

    void startAndConnect()
    {
        api.init("127.0.0.1", server.port());
        ASSERT_EQ(api.start(), 0);
        ASSERT_TRUE(rec.waitFor([&] { return rec.connectsWith(0) >= 1; }));
    }

    void login(int64_t id, const char* password = "s3cret")
    {
        QV::ReqUserLoginField req{};
        setText(req.User, "alice");
        setText(req.Password, password);
        setText(req.ApiVer, "9.9.9");
        api.reqUserLogin(id, &req, [this](int64_t rid, const QV::RspInfoField* rsp, const QV::RspUserLoginField* r) {
            rec.reply(rid, rsp, r);
        });
    }

    void subscribe(int64_t id, const char* code, bool trades)
    {
        kelmos::ReqSubscribeQuote req{};
        setText(req.User, "alice");
        req.Exch = QV::EXCHANGE_HKEX;
        setText(req.Code, code);
        req.IncludeTrade = trades ? 1 : 0;
        api.reqSubscribeQuote(id, &req, [this](int64_t rid, const QV::RspInfoField* rsp, const kelmos::RespSubscribeQuote* r) {
            rec.reply(rid, rsp, r);
        });
    }

    void unsubscribe(int64_t id, const char* code)
    {
        kelmos::ReqUnsubscribeQuote req{};
        setText(req.User, "alice");
        req.Exch = QV::EXCHANGE_HKEX;
        setText(req.Code, code);
        api.reqUnsubscribeQuote(id, &req,
            [this](int64_t rid, const QV::RspInfoField* rsp, const kelmos::RespUnsubscribeQuote* r) { rec.reply(rid, rsp, r); });
    }

    OmsServer server;
    Recorder rec;
    kelmos::QuoteGateImpl api;
};

TEST_F(QuoteGateEndToEnd, LogsInSubscribesReceivesQuotesAndTradesThenUnsubscribes)
{
    startAndConnect();
    login(501);
    ASSERT_TRUE(rec.waitForReply(501));
    auto r = rec.replyOf(501);
    EXPECT_EQ(r.errorId, 0);
    EXPECT_TRUE(r.hasRecord);
    EXPECT_EQ(r.user, "alice");

    // The login goes out with the client's API version whatever the caller wrote.
    const auto sent = server.received();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().msgId, QV::MSG_REQ_USER_LOGIN);
    EXPECT_EQ(sent.front().flags >> 2, QV::Base::Common::COMPRESS_ZLIB);
    QV::ReqUserLoginField wire{};
    std::memcpy(&wire, sent.front().items.at(0).second.data(), sizeof wire);
    EXPECT_STREQ(wire.ApiVer, "0.0.1");

    subscribe(502, "00700", true);
    subscribe(503, "00005", false);
    ASSERT_TRUE(rec.waitForReply(502) && rec.waitForReply(503));
    EXPECT_EQ(rec.replyOf(502).errorId, 0);
    EXPECT_EQ(rec.replyOf(503).user, "alice");
    ASSERT_TRUE(server.waitForSubscriptions(2));

    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0;
    feed.count = 40;
    feed.tradeEvery = 5;
    server.startQuoteFeed(feed);
    ASSERT_TRUE(rec.waitFor([&] { return rec.quotes.size() == 40 && rec.trades.size() == server.tradesPushed(); }));
    EXPECT_EQ(server.tradesPushed(), 4u) << "trades only for the instrument subscribed with them";
    {
        std::lock_guard<std::mutex> lock(rec.mutex);
        size_t tencent = 0;
        for (const auto& q : rec.quotes) {
            tencent += std::string(q.Code) == "00700";
            EXPECT_EQ(q.Exch, QV::EXCHANGE_HKEX);
            EXPECT_EQ(q.Phase, kelmos::PHASE_REGULAR_MARKET);
            EXPECT_GT(q.Levels[4].AskVol, 0);
            EXPECT_DOUBLE_EQ(q.Levels[0].BidPx, q.LastPrice - 0.01);
        }
        EXPECT_EQ(tencent, 20u);
        for (const auto& t : rec.trades) EXPECT_STREQ(t.Code, "00700");
    }

    unsubscribe(504, "00700");
    unsubscribe(505, "09988");
    ASSERT_TRUE(rec.waitForReply(504) && rec.waitForReply(505));
    EXPECT_EQ(rec.replyOf(504).errorId, 0);
    EXPECT_EQ(rec.replyOf(505).errorId, OmsServer::kUnknownInstrument);
    EXPECT_TRUE(server.waitForSubscriptions(1));
}

TEST_F(QuoteGateEndToEnd, RefusesAWrongPasswordAndRequestsBeforeTheLogin)
{
    startAndConnect();
    subscribe(7, "00700", false);
    login(8, "wrong");
    ASSERT_TRUE(rec.waitForReply(7) && rec.waitForReply(8));
    EXPECT_EQ(rec.replyOf(7).errorId, OmsServer::kNotLoggedIn);
    const auto bad = rec.replyOf(8);
    EXPECT_EQ(bad.errorId, OmsServer::kBadLogin);
    EXPECT_FALSE(bad.hasRecord);
    EXPECT_EQ(server.loginsAccepted(), 0);
}

TEST_F(QuoteGateEndToEnd, RequestWithoutALinkIsAnsweredBeforeItReturns)
{
    api.init("127.0.0.1", server.port()); // not started
    login(42);
    // No wait: the answer came on this thread, inside the call.
    std::lock_guard<std::mutex> lock(rec.mutex);
    ASSERT_EQ(rec.replies.size(), 1u);
    EXPECT_EQ(rec.replies[0].requestId, 42);
    EXPECT_EQ(rec.replies[0].errorId, 1);
    EXPECT_FALSE(rec.replies[0].hasRecord);
    EXPECT_EQ(rec.replies[0].errorMsg,
        "failed to send package to [127.0.0.1:" + std::to_string(server.port()) + "], size: 244, compress: 5");
}

TEST_F(QuoteGateEndToEnd, LostLinkFailsWaitingRequestsFirstThenReconnects)
{
    startAndConnect();
    login(1);
    ASSERT_TRUE(rec.waitForReply(1));
    server.setSilent(true); // the next requests stay unanswered
    subscribe(2, "00700", false);
    subscribe(3, "00005", false);
    ASSERT_TRUE(server.waitForMessage(QV::MSG_REQ_SUBSCRIBE_QUOTE, 2));
    server.dropClients();

    ASSERT_TRUE(rec.waitFor([&] { return rec.failures() >= 1 && rec.connectsWith(0) >= 2; }));
    server.setSilent(false);
    {
        std::lock_guard<std::mutex> lock(rec.mutex);
        // Both waiting requests were failed once, in sequence order, before the loss was reported.
        const std::vector<std::string> expected = {"reply:2:-1", "reply:3:-1"};
        auto at = std::find(rec.events.begin(), rec.events.end(), "reply:1:0");
        ASSERT_NE(at, rec.events.end());
        ASSERT_GE(rec.events.end() - at, 4);
        EXPECT_EQ(std::vector<std::string>(at + 1, at + 3), expected);
        EXPECT_NE(at[3], "connect:0");
    }
    EXPECT_FALSE(rec.replyOf(2).errorMsg.empty());
    EXPECT_EQ(api.client()->pendingCount(), 0u);

    login(4); // a caller logs in again after every connect
    ASSERT_TRUE(rec.waitForReply(4));
    EXPECT_EQ(rec.replyOf(4).errorId, 0);
}

TEST_F(QuoteGateEndToEnd, SilentServerIsDroppedByTheReceiveTimeout)
{
    startAndConnect();
    login(1);
    ASSERT_TRUE(rec.waitForReply(1));
    server.setHeartbeatInterval(0ms);
    server.setSilent(true); // a half-open link: the socket stays up, nothing comes back
    subscribe(2, "00700", false);
    ASSERT_TRUE(rec.waitForReply(2));
    EXPECT_EQ(rec.replyOf(2).errorId, -1);
    ASSERT_TRUE(rec.waitFor([&] { return rec.failures() >= 1; }));
    server.setSilent(false);
    server.setHeartbeatInterval(30ms);
    ASSERT_TRUE(rec.waitFor([&] { return rec.connectsWith(0) >= 2; }));
}

// The receive time-out on a clock moved by hand: a link silent for exactly the time-out is
// still up, and it is closed (timed_out) once a twelfth of the time-out more has passed.
TEST(QuoteGateReceiveTimeout, SilentLinkEndsWithinATwelfthOfTheTimeoutAfterIt)
{
    for (const std::chrono::milliseconds timeout : {kelmos::QuoteGateTimings().receiveTimeout, 1200ms}) {
        SCOPED_TRACE(timeout.count());
        OmsServer server; // no heartbeats of its own, nothing unasked
        auto clock = std::make_shared<QV::Base::Rpc::ManualTimeSource>();
        kelmos::QuoteGateTimings timings;
        timings.receiveTimeout = timeout;
        kelmos::QuoteGateImpl api;
        api.setTimings(timings);
        api.setTimeSource(clock);
        Recorder rec;
        api.setConnectCallback([&](int code, const char*) {
            std::lock_guard<std::mutex> lock(rec.mutex);
            rec.connectCodes.push_back(code);
            rec.cv.notify_all();
        });
        api.init("127.0.0.1", server.port());
        kelmos::NetConnectionPtr conn; // under rec.mutex
        api.client()->sigConnected.connect([&](const kelmos::NetConnectionPtr& c) {
            std::lock_guard<std::mutex> lock(rec.mutex);
            conn = c;
            rec.cv.notify_all();
        });
        ASSERT_EQ(api.start(), 0);
        ASSERT_TRUE(rec.waitFor([&] { return rec.connectsWith(0) == 1 && conn; }));
        // The link's checks start right after the connect callback: the clock moves once
        // both (heartbeat and receive time-out) wait on it.
        const auto until = std::chrono::steady_clock::now() + 30s;
        while (clock->armedCount() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
        ASSERT_EQ(clock->armedCount(), 2u);

        clock->advance(timeout); // the client's idle heartbeats go out; nothing comes back
        EXPECT_TRUE(conn->isConnected());
        clock->advance(timeout / 12);
        ASSERT_TRUE(rec.waitFor([&] { return rec.failures() >= 1; }));
        EXPECT_FALSE(conn->isConnected());
        std::lock_guard<std::mutex> lock(rec.mutex);
        EXPECT_EQ(rec.connectCodes.back(), boost::asio::error::timed_out);
        api.stop();
    }
}

TEST_F(QuoteGateEndToEnd, UnreachableServiceIsReportedAndRetried)
{
    const QV::Testing::RefusingPort refusing; // nothing listens there for the whole test
    ASSERT_NE(refusing.port(), 0);
    api.init("127.0.0.1", refusing.port());
    ASSERT_EQ(api.start(), 0);
    ASSERT_TRUE(rec.waitFor([&] { return rec.failures() >= 2; }));
    api.stop();
}

// A quote callback replaced while quotes stream in takes over: the old one gets nothing once
// the setter has returned and the next quote was delivered.
TEST_F(QuoteGateEndToEnd, ReplacedQuoteCallbackTakesOverWhileQuotesArrive)
{
    // A full-speed feed on a loaded machine may keep the server from its heartbeats for
    // longer than the fixture's short receive time-out; the link must stay up here.
    kelmos::QuoteGateTimings timings = fastTimings();
    timings.receiveTimeout = 30s;
    api.setTimings(timings);
    startAndConnect();
    login(1);
    ASSERT_TRUE(rec.waitForReply(1));
    subscribe(2, "00700", false);
    ASSERT_TRUE(rec.waitForReply(2));
    ASSERT_EQ(rec.replyOf(2).errorId, 0);
    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0;
    feed.count = 0;
    feed.tradeEvery = 0;
    server.startQuoteFeed(feed);
    ASSERT_TRUE(rec.waitFor([&] { return rec.quotes.size() >= 100; })) << rec.failures() << " links lost";
    std::atomic<int> oldAfter{0}, fresh{0};
    std::atomic<bool> replaced{false};
    api.setQuoteCallback([&](const kelmos::QuoteData*) {
        if (replaced) ++oldAfter; // stands in for the recorder until replaced itself
    });
    api.setQuoteCallback([&](const kelmos::QuoteData*) { ++fresh; });
    replaced = true; // the setter returned: a call of the earlier callback now is late
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (fresh < 100 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    server.stopQuoteFeed();
    EXPECT_GE(fresh.load(), 100);
    EXPECT_LE(oldAfter.load(), 1) << "at most the call in progress while the setter ran";
}

TEST_F(QuoteGateEndToEnd, DestroyedApiGetsNoCallbacks)
{
    std::atomic<bool> destroyed{false};
    std::atomic<int> late{0};
    // The public way to set the intervals; a receive time-out that a loaded machine's
    // full-speed feed cannot trip.
    kelmos::QuoteGateTimings timings = fastTimings();
    timings.receiveTimeout = 30s;
    auto* other = kelmos::QuoteGate::createApi(timings);
    other->setQuoteCallback([&](const kelmos::QuoteData*) {
        if (destroyed) ++late;
    });
    std::atomic<bool> up{false};
    other->setConnectCallback([&](int code, const char*) { up = up || code == 0; });
    other->init("127.0.0.1", server.port());
    other->start();
    ASSERT_TRUE(server.waitForClients(1));
    QV::ReqUserLoginField req{};
    setText(req.User, "alice");
    setText(req.Password, "s3cret");
    std::atomic<bool> loggedIn{false};
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!up && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_TRUE(up);
    other->reqUserLogin(1, &req, [&](int64_t, const QV::RspInfoField* rsp, const QV::RspUserLoginField*) {
        loggedIn = rsp && rsp->ErrorID == 0;
    });
    kelmos::ReqSubscribeQuote sub{};
    setText(sub.Code, "00700");
    other->reqSubscribeQuote(2, &sub, nullptr);
    ASSERT_TRUE(server.waitForSubscriptions(1));
    OmsServer::QuoteFeed feed;
    feed.recordsPerSecond = 0;
    server.startQuoteFeed(feed);
    ASSERT_TRUE(server.waitForQuotesPushed(2000, 30s));
    delete other;
    destroyed = true;
    EXPECT_TRUE(server.waitForNoClients());
    server.stopQuoteFeed();
    EXPECT_EQ(late.load(), 0);
    EXPECT_TRUE(loggedIn);
}

TEST(QuoteGateInit, RefusesBadAddressesWithNestedTexts)
{
    struct Case {
        const char* host;
        int port;
        const char* text;
    };
    const Case cases[] = {
        {"", 9000, "failed to init quote api, error: { MD Server ip is empty }"},
        {nullptr, 9000, "failed to init quote api, error: { MD Server ip is empty }"},
        {"127.0.0.1", 0,
            "failed to init quote api, error: { failed to init QUOTE-CLIENT, error: { invalid port [0] of remote "
            "server } }"},
    };
    for (const Case& c : cases) {
        kelmos::QuoteGateImpl api;
        try {
            api.init(c.host, c.port);
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        try {
            api.start();
            ADD_FAILURE() << "no throw";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "failed to start QUOTE-CLIENT, error: underlying client is not initialized");
        }
    }
}

TEST(QuoteGateInit, RepeatedInitKeepsOneNetworkThread)
{
    kelmos::QuoteGateImpl a, b;
    a.init("127.0.0.1", 9000);
    b.init("127.0.0.1", 9001);
    a.init("127.0.0.1", 9002);
    EXPECT_EQ(OMSEngine::instance()->networkThreadCount(), 1u);
}

TEST(QuoteGateInit, RequestBeforeInitIsAnsweredWithAnError)
{
    kelmos::QuoteGateImpl api;
    int error = 0;
    api.reqSubscribeQuote(3, nullptr, [&](int64_t, const QV::RspInfoField* rsp, const kelmos::RespSubscribeQuote* r) {
        error = rsp ? rsp->ErrorID : 0;
        EXPECT_EQ(r, nullptr);
    });
    EXPECT_EQ(error, 1);
    api.stop(); // refused quietly
}

} // namespace
