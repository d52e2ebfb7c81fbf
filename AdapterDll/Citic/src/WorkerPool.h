#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

// Runs request tasks on one worker per send handle of the helper, so that calls on one handle
// never overlap. Tasks leave in the order posted. Producers take only the incoming list's
// lock; a worker that has run out swaps the whole incoming list into its pending list.
class WorkerPool {
public:
    using PoolTask = std::function<void(void* handle)>;

    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The handles, one per worker; filled before start.
    void addHandle(void* handle);
    // Starts one worker per handle. False when already started or there is no handle.
    bool start();
    // -1 when the pool does not accept tasks (not started, or stopping), else 0.
    int post(PoolTask task);
    // Stops accepting, waits until every accepted task was taken, then lets the workers leave.
    // Safe on a pool that never started.
    void stop();
    // Waits for the workers. False when called from one of them.
    bool join();
    bool isWorker(std::thread::id id) const;
    bool accepting() const { return m_accepting; }

private:
    void run(void* handle);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_accepting{false};
    std::atomic<int> m_sleepNum{0};
    std::vector<void*> m_handles;
    std::vector<std::thread> m_threads;
    std::vector<std::thread::id> m_ids; // written before the workers start, read-only after
    std::deque<PoolTask> m_incoming;
    std::mutex m_incomingMutex;
    std::deque<PoolTask> m_pending;
    std::mutex m_pendingMutex;
    std::condition_variable m_wakeup;
    std::condition_variable m_drained;
};

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
