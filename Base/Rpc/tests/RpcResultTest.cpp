#include <QV/Base/Rpc/RpcAsynResult.h>
#include <QV/Base/Rpc/RpcEngine.h>

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <stdexcept>
#include <mutex>
#include <thread>
#include <vector>

using namespace QV::Base::Rpc;

namespace {
struct Call {
    BSONObj result;
    BSONObj error;
    bool first;
};

// Records callbacks and lets the test wait for a number of them.
struct Recorder {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Call> calls;

    AsynCallback callback()
    {
        return [this](const BSONObj& r, const BSONObj& e, const bool& first) {
            std::lock_guard<std::mutex> lock(m);
            calls.push_back({r.getOwned(), e.getOwned(), first});
            cv.notify_all();
        };
    }
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return calls.size() >= n; });
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return calls.size();
    }
};

class RpcResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = boost::make_shared<RpcEngine>();
        engine->init(2, 0);
        strand = engine->createNetStrand();
    }
    void TearDown() override { engine->uninit(); }

    std::shared_ptr<ManualTimeSource> clock = std::make_shared<ManualTimeSource>();

    boost::shared_ptr<AsynResult> make(bool isSub, bool sync, const AsynCallback& cb, long long timeoutMs = 60000)
    {
        auto r = boost::make_shared<AsynResult>(strand, isSub, 60, sync, cb);
        r->setTimeoutMs(timeoutMs);
        r->setTimeSource(clock);
        return r;
    }
    // Answers are given on the strand, as the connection does.
    void answerOnStrand(const boost::shared_ptr<AsynResult>& r, AnswerStatus status, const BSONObj& doc)
    {
        boost::asio::post(*strand, [r, status, doc] { r->giveAnswer(status, doc); });
    }
    // The synchronous wait arms its time-out from another thread.
    bool waitUntilArmed()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (clock->armedCount() == 0) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::yield();
        }
        return true;
    }
    // Runs everything queued on the strand so far.
    void drainStrand()
    {
        std::promise<void> done;
        boost::asio::post(*strand, [&] { done.set_value(); });
        done.get_future().wait();
    }

    boost::shared_ptr<RpcEngine> engine;
    boost::shared_ptr<RpcEngine::Strand> strand;
};
} // namespace

TEST_F(RpcResultTest, SynchronousAnswerWakesWaiter)
{
    auto ok = make(false, true, AsynCallback());
    EXPECT_TRUE(ok->isAnswered()); // true while outstanding
    answerOnStrand(ok, ANSWER_OK, BSON("ret" << 0));
    ok->waitForComplete();
    EXPECT_FALSE(ok->isAnswered());
    BSONObj error = BSON("untouched" << 1);
    EXPECT_EQ("{ ret: 0 }", ok->takeAnswer(&error).toString());
    EXPECT_EQ("{ untouched: 1 }", error.toString());

    auto failed = make(false, true, AsynCallback());
    answerOnStrand(failed, ANSWER_ERROR, rpcErrorDocument(RPC_ERROR_NO_THIS_CMD));
    failed->waitForComplete();
    EXPECT_TRUE(failed->takeAnswer(&error).isEmpty());
    EXPECT_EQ("{ errno: 2, errmsg: \"RPC_ERROR_NO_THIS_CMD\" }", error.toString());
    EXPECT_TRUE(failed->takeAnswer(nullptr).isEmpty());
}

// Shows how many synchronous waiters are blocked, so the answer comes only once all are.
class CountedWaiters : public AsynResult {
public:
    using AsynResult::AsynResult;
    int waiting()
    {
        boost::lock_guard<boost::mutex> lock(m_mutex);
        return m_waiters;
    }
};

TEST_F(RpcResultTest, FirstAnswerWakesEverySynchronousWaiter)
{
    auto r = boost::make_shared<CountedWaiters>(strand, false, 0, true, AsynCallback());
    std::thread a([&] { r->waitForComplete(); });
    std::thread b([&] { r->waitForComplete(); });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (r->waiting() < 2 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    ASSERT_EQ(2, r->waiting());
    answerOnStrand(r, ANSWER_OK, BSON("ret" << 0));
    a.join();
    b.join();
    EXPECT_EQ("{ ret: 0 }", r->takeAnswer(nullptr).toString());
    r->waitForComplete(); // answered: returns at once
}

TEST_F(RpcResultTest, SynchronousAnswerOwnsItsDocument)
{
    auto r = make(false, true, AsynCallback());
    std::vector<char> buffer;
    {
        BSONObj built = BSON("k" << "v");
        buffer.assign(built.objdata(), built.objdata() + built.objsize());
    }
    r->giveAnswer(ANSWER_OK, BSONObj(buffer.data())); // a view into a receive buffer
    std::fill(buffer.begin(), buffer.end(), 0);
    r->waitForComplete(); // answered before: returns at once
    EXPECT_EQ("{ k: \"v\" }", r->takeAnswer(nullptr).toString());
}

TEST_F(RpcResultTest, AsynchronousAnswersCallBackWithFirstFlag)
{
    Recorder rec;
    auto single = make(false, false, rec.callback());
    answerOnStrand(single, static_cast<AnswerStatus>(3), BSON("why" << "x"));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_TRUE(rec.calls[0].result.isEmpty());
    EXPECT_EQ("{ why: \"x\" }", rec.calls[0].error.toString());
    EXPECT_TRUE(rec.calls[0].first);

    Recorder sub;
    auto subscription = make(true, false, sub.callback());
    for (int i = 0; i < 3; ++i) answerOnStrand(subscription, ANSWER_OK, BSON("n" << i));
    ASSERT_TRUE(sub.waitFor(3));
    EXPECT_TRUE(sub.calls[0].first);
    EXPECT_FALSE(sub.calls[1].first);
    EXPECT_FALSE(sub.calls[2].first);
    EXPECT_EQ(2, sub.calls[2].result["n"].Int());
}

TEST_F(RpcResultTest, SynchronousTimeOutGivesTimeoutDocument)
{
    auto r = make(false, true, AsynCallback(), 30);
    bool hookRan = false;
    r->setExpiryHook([&] { return hookRan = true; });
    std::thread waiter([&] { r->waitForComplete(); });
    ASSERT_TRUE(waitUntilArmed());
    clock->advance(std::chrono::milliseconds(30));
    waiter.join();
    BSONObj error;
    EXPECT_TRUE(r->takeAnswer(&error).isEmpty());
    EXPECT_EQ("{ errno: 1, errmsg: \"RPC_ERROE_TIMEOUT\" }", error.toString());
    drainStrand();
    EXPECT_TRUE(hookRan);
}

TEST_F(RpcResultTest, AnswerCancelsTimeOut)
{
    Recorder rec;
    auto r = make(false, false, rec.callback(), 40);
    r->startTimer();
    answerOnStrand(r, ANSWER_OK, BSON("ret" << 0));
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(0u, clock->armedCount());
    clock->advance(std::chrono::milliseconds(120)); // three time-outs' worth
    drainStrand();
    EXPECT_EQ(1u, rec.count());
    EXPECT_TRUE(rec.calls[0].error.isEmpty());
}

TEST_F(RpcResultTest, TimeOutFiresOnceEvenWhenArmedTwice)
{
    Recorder rec;
    auto r = make(false, false, rec.callback(), 20);
    int hooks = 0;
    r->setExpiryHook([&] { return ++hooks > 0; });
    r->startTimer();
    clock->advance(std::chrono::milliseconds(10));
    r->startTimer(); // armed again: due 20 ms from now
    clock->advance(std::chrono::milliseconds(19));
    drainStrand();
    EXPECT_EQ(0u, rec.count());
    clock->advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(rec.waitFor(1));
    clock->advance(std::chrono::milliseconds(80));
    drainStrand();
    EXPECT_EQ(1u, rec.count());
    EXPECT_EQ(1, rec.calls[0].error["errno"].Int());
    EXPECT_TRUE(rec.calls[0].first);
    EXPECT_EQ(1, hooks);
    // Nothing is armed once expired.
    r->startTimer();
    EXPECT_EQ(0u, clock->armedCount());
    clock->advance(std::chrono::milliseconds(60));
    drainStrand();
    EXPECT_EQ(1u, rec.count());
}

TEST_F(RpcResultTest, NoTimeOutWithoutPositiveInterval)
{
    Recorder rec;
    auto r = make(false, false, rec.callback(), 0);
    r->startTimer();
    EXPECT_EQ(0u, clock->armedCount());
    clock->advance(std::chrono::hours(1));
    drainStrand();
    EXPECT_EQ(0u, rec.count());
}

TEST_F(RpcResultTest, EngineStartsThreadsAndSurvivesRaisingHandler)
{
    auto e = boost::make_shared<RpcEngine>();
    e->init(0, 0);
    EXPECT_EQ(0, e->threadCount());
    e->init(1, 1);
    EXPECT_EQ(2, e->threadCount());
    EXPECT_NE(e->createNetStrand(), e->createNetStrand());
    // A raising handler is logged; the thread goes on serving.
    boost::asio::post(e->netIO(), [] { throw std::runtime_error("handler failure"); });
    std::promise<void> ran;
    boost::asio::post(e->netIO(), [&] { ran.set_value(); });
    EXPECT_EQ(std::future_status::ready, ran.get_future().wait_for(std::chrono::seconds(5)));
    e->uninit();
    e->uninit();
    e->join();

    auto never = boost::make_shared<RpcEngine>();
    never->uninit(); // before any init: returns at once
}
