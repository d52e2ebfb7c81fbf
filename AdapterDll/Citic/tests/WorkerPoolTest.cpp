// The request worker pool: one handle per worker, first in first out, and a stop that runs
// every accepted task and then lets the workers go.
#include "WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

using QV::Base::Adapter::CITIC::WorkerPool;

namespace {

// A gate that tasks wait at until the test opens it (every wait has a limit).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
    bool pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        ++waiting;
        changed.notify_all();
        return changed.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
    }
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return waiting >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

int h1, h2, h3;

} // namespace

TEST(CiticWorkerPool, TasksRunAtOnceOnDifferentHandles)
{
    WorkerPool pool;
    for (int* h : {&h1, &h2, &h3}) pool.addHandle(h);
    ASSERT_TRUE(pool.start());
    EXPECT_FALSE(pool.start());
    Gate gate;
    std::mutex mutex;
    std::set<void*> handles;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0, pool.post([&](void* h) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                handles.insert(h);
            }
            gate.pass();
        }));
    // All three are inside their tasks at the same time, each with its own handle.
    ASSERT_TRUE(gate.waitFor(3));
    EXPECT_EQ(3u, handles.size());
    // A task posted while all are busy runs when one is free.
    std::atomic<bool> ran{false};
    ASSERT_EQ(0, pool.post([&](void*) { ran = true; }));
    gate.release();
    pool.stop(); // every task taken; join waits for the ones still running
    EXPECT_TRUE(pool.join());
    EXPECT_TRUE(ran);
}

TEST(CiticWorkerPool, StopRunsQueuedTasksInOrderAndRefusesNewOnes)
{
    WorkerPool pool;
    pool.addHandle(&h1);
    ASSERT_TRUE(pool.start());
    Gate gate;
    std::vector<int> order;
    ASSERT_EQ(0, pool.post([&](void*) { gate.pass(); }));
    ASSERT_TRUE(gate.waitFor(1));
    for (int i = 0; i < 10; ++i) ASSERT_EQ(0, pool.post([&order, i](void*) { order.push_back(i); }));
    std::thread stopper([&] { pool.stop(); });
    // Once stop has begun, posts are refused (the queued ten are still waiting at the gate).
    for (int i = 0; i < 20000 && pool.accepting(); ++i) std::this_thread::yield();
    EXPECT_EQ(-1, pool.post([](void*) {}));
    gate.release();
    stopper.join();
    EXPECT_TRUE(pool.join());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), order);
}

TEST(CiticWorkerPool, EdgesOutsideTheRunAreSafe)
{
    WorkerPool never;
    never.stop(); // never started
    EXPECT_TRUE(never.join());
    EXPECT_EQ(-1, never.post([](void*) {}));
    WorkerPool empty;
    EXPECT_FALSE(empty.start()); // no handle, no worker: refused
    WorkerPool idle;
    idle.addHandle(&h1);
    ASSERT_TRUE(idle.start());
    idle.stop(); // empty lists: returns at once
    EXPECT_TRUE(idle.join());
    // A worker may not join its own pool.
    WorkerPool self;
    self.addHandle(&h1);
    ASSERT_TRUE(self.start());
    std::atomic<int> joined{-1};
    ASSERT_EQ(0, self.post([&](void*) { joined = self.join() ? 1 : 0; }));
    self.stop();
    self.join();
    EXPECT_EQ(0, joined.load());
}
