#include "TaskTimer.h"

#include <QV/Base/Common/LogMacros.h>

#include <exception>

namespace QV {
namespace Base {
namespace Adapter {

TaskTimer::TaskTimer() : m_thread([this] { run(); }) {}

TaskTimer::~TaskTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
        m_changed.notify_all();
    }
    m_thread.join();
}

void TaskTimer::post(std::chrono::milliseconds delay, int group, std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping) return;
    m_tasks.emplace(std::chrono::steady_clock::now() + delay, std::make_pair(group, std::move(task)));
    m_changed.notify_all();
}

void TaskTimer::cancel(int group)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_tasks.begin(); it != m_tasks.end();)
        it = it->second.first == group ? m_tasks.erase(it) : std::next(it);
}

void TaskTimer::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_tasks.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto due = m_tasks.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        auto task = std::move(m_tasks.begin()->second.second);
        m_tasks.erase(m_tasks.begin());
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            QV_LOG_ERROR("", "timer task failed: %s", e.what());
        } catch (...) {
            QV_LOG_ERROR("", "timer task failed");
        }
        lock.lock();
    }
}

} // namespace Adapter
} // namespace Base
} // namespace QV
