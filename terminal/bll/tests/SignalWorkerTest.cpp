#include <SarvikBLL/SignalWorker.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// A gate the slots wait on, so the test decides when they may return.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    int inside = 0;

    void enterAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    bool waitInside(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return inside >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        cv.notify_all();
    }
};

using BufferWorker = SignalWorker<void(const void*, unsigned), 6>;

TEST(SignalWorker, SixBlockedSlotsLeaveTheSeventhQueued)
{
    Gate gate;
    std::atomic<int> done{0};
    {
        BufferWorker worker;
        worker.connect([&](const void*, unsigned) {
            gate.enterAndWait();
            ++done;
        });
        worker.start();
        for (int i = 0; i < 7; ++i) worker.postBuffer(std::unique_ptr<char[]>(new char[80]), 80);
        ASSERT_TRUE(gate.waitInside(6));
        {
            std::lock_guard<std::mutex> lock(gate.mutex);
            EXPECT_EQ(gate.inside, 6);  // all threads busy, the seventh waits in the queue
        }
        gate.release();
        ASSERT_TRUE(gate.waitInside(7));
        while (done.load() < 7) std::this_thread::yield();
    }
    EXPECT_EQ(done.load(), 7);
}

// The buffers of dropped emissions are freed by the handlers that own them; the leak
// checker of the sanitizer build reports any that are not.
TEST(SignalWorker, StopRunsTheCurrentEmissionAndDropsTheQueued)
{
    using OneThread = SignalWorker<void(const void*, unsigned), 1>;
    Gate gate;
    std::atomic<int> ran{0};
    auto worker = std::make_unique<OneThread>();
    OneThread* raw = worker.get();
    worker->connect([&](const void* data, unsigned size) {
        char copy[16];
        std::memcpy(copy, data, size < sizeof copy ? size : sizeof copy);
        EXPECT_EQ(copy[0], 'x');
        ++ran;
        gate.enterAndWait();
    });
    worker->start();
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<char[]> buffer(new char[16]);
        buffer[0] = 'x';
        worker->postBuffer(std::move(buffer), 16);
    }
    ASSERT_TRUE(gate.waitInside(1));
    std::thread destroyer([&] { worker.reset(); });
    while (!raw->stopping()) std::this_thread::yield();
    // A post after the destructor began is never run either.
    std::unique_ptr<char[]> late(new char[16]);
    late[0] = 'x';
    raw->postBuffer(std::move(late), 16);
    gate.release();
    destroyer.join();
    EXPECT_EQ(ran.load(), 1);
}

TEST(SignalWorker, PostedIntegersReachTheSlot)
{
    std::mutex m;
    std::condition_variable cv;
    int sum = 0;
    int calls = 0;
    SignalWorker<void(int), 3> worker;
    worker.connect([&](int v) {
        std::lock_guard<std::mutex> lock(m);
        sum += v;
        ++calls;
        cv.notify_all();
    });
    worker.start();
    worker.post(0);
    worker.post(1);
    worker.post(2);
    std::unique_lock<std::mutex> lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return calls == 3; }));
    EXPECT_EQ(sum, 3);
}

} // namespace
