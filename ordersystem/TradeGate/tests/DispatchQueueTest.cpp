#include "DispatchQueue.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Whether the thread sleeps at once after a batch or watches for more first (microseconds).
class DispatchQueueTest : public ::testing::TestWithParam<int> {
protected:
    // Runs the queue on its own thread, recording packages as "p:<bytes>".
    void startRunning()
    {
        runner = std::thread([this] {
            queue.run([this](const unsigned char* body, uint32_t length) {
                seen.push_back("p:" + std::string(reinterpret_cast<const char*>(body), length));
            },
                std::chrono::microseconds(GetParam()));
        });
    }
    void finish()
    {
        queue.postQuit();
        runner.join();
    }

    QV::DispatchQueue queue;
    std::thread runner;
    std::vector<std::string> seen; // the dispatch thread's until it is joined
};

TEST_P(DispatchQueueTest, DeliversPackagesAndCallsInPostingOrderFromCopies)
{
    startRunning();
    std::thread poster([this] {
        std::string buffer;
        for (int i = 0; i < 2000; ++i) {
            // The poster reuses its buffer at once, as the network thread does.
            buffer = "pkg" + std::to_string(i);
            queue.postPackage(buffer.data(), static_cast<uint32_t>(buffer.size()));
            buffer.assign(buffer.size(), '#');
            if (i % 7 == 0) queue.post([this, i] { seen.push_back("c:" + std::to_string(i)); });
        }
    });
    poster.join();
    finish();
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        expected.push_back("p:pkg" + std::to_string(i));
        if (i % 7 == 0) expected.push_back("c:" + std::to_string(i));
    }
    EXPECT_EQ(seen, expected);
}

TEST_P(DispatchQueueTest, WakesTheThreadForEachPostAfterItWentIdle)
{
    // One post at a time, each after the last was handled: the thread goes idle (sleeping or
    // watching) every time, and a lost wake-up would leave a post undelivered.
    startRunning();
    for (int i = 0; i < 300; ++i) {
        std::promise<void> handled;
        queue.post([&handled] { handled.set_value(); });
        ASSERT_EQ(handled.get_future().wait_for(10s), std::future_status::ready) << "post " << i;
        if (i % 50 == 0) std::this_thread::yield();
    }
    const std::string last = "last";
    queue.postPackage(last.data(), static_cast<uint32_t>(last.size()));
    finish();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "p:last");
}

TEST_P(DispatchQueueTest, ThrowingCallIsLoggedAndLaterEventsStillRun)
{
    LogCapture log;
    startRunning();
    queue.post([] { throw std::runtime_error("callback broke"); });
    queue.post([] { throw 7; });
    queue.post([this] { seen.push_back("c:after"); });
    finish();
    EXPECT_EQ(seen, std::vector<std::string>{"c:after"});
    EXPECT_EQ(log.find("callback broke").size(), 1u);
    EXPECT_EQ(log.find("unknown exception").size(), 1u);
}

TEST_P(DispatchQueueTest, RunEndsAtTheQuitAndDropsWhatFollows)
{
    queue.post([this] { seen.push_back("c:before"); });
    queue.postQuit();
    queue.post([this] { seen.push_back("c:after"); });
    startRunning();
    runner.join();
    EXPECT_EQ(seen, std::vector<std::string>{"c:before"});
}

INSTANTIATE_TEST_SUITE_P(SleepOrWatch, DispatchQueueTest, ::testing::Values(0, 200),
    [](const ::testing::TestParamInfo<int>& p) {
        return p.param ? "Watching" : "Sleeping";
    });

} // namespace
