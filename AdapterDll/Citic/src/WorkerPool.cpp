#include "WorkerPool.h"

#include <algorithm>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

WorkerPool::~WorkerPool()
{
    stop();
    join();
}

void WorkerPool::addHandle(void* handle) { m_handles.push_back(handle); }

bool WorkerPool::start()
{
    if (m_running || !m_threads.empty() || m_handles.empty()) return false;
    m_running = true;
    for (void* h : m_handles) m_threads.emplace_back([this, h] { run(h); });
    for (auto& t : m_threads) m_ids.push_back(t.get_id());
    {
        // Tasks come only once every worker's identity is known.
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        m_accepting = true;
    }
    return true;
}

int WorkerPool::post(PoolTask task)
{
    {
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        // Checked under the lock that stop's drain check also takes: a task is either in
        // before the drain looks or refused.
        if (!m_accepting) return -1;
        m_incoming.push_back(std::move(task));
    }
    if (m_sleepNum > 0) {
        // A worker counts itself asleep before it waits, holding the pending lock until the
        // wait takes it: taking that lock here keeps this wake-up from falling in between.
        std::lock_guard<std::mutex> pending(m_pendingMutex);
        m_wakeup.notify_one();
    }
    return 0;
}

void WorkerPool::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_incomingMutex);
        m_accepting = false;
    }
    if (!m_running) return;
    std::unique_lock<std::mutex> pending(m_pendingMutex);
    m_drained.wait(pending, [this] {
        std::lock_guard<std::mutex> incoming(m_incomingMutex);
        return m_pending.empty() && m_incoming.empty();
    });
    m_running = false;
    m_wakeup.notify_all();
}

bool WorkerPool::join()
{
    if (isWorker(std::this_thread::get_id())) return false;
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    return true;
}

bool WorkerPool::isWorker(std::thread::id id) const
{
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void WorkerPool::run(void* handle)
{
    while (m_running) {
        PoolTask task;
        {
            std::unique_lock<std::mutex> pending(m_pendingMutex);
            if (m_pending.empty()) {
                std::unique_lock<std::mutex> incoming(m_incomingMutex);
                while (m_incoming.empty() && m_pending.empty() && m_running) {
                    ++m_sleepNum;
                    incoming.unlock();
                    m_wakeup.wait(pending);
                    incoming.lock();
                    --m_sleepNum;
                }
                if (m_pending.empty() && !m_incoming.empty()) m_pending.swap(m_incoming);
            }
            if (!m_pending.empty()) {
                task = std::move(m_pending.front());
                m_pending.pop_front();
            }
        }
        m_drained.notify_all();
        if (task) task(handle);
    }
}

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
