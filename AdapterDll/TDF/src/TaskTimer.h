#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {

// One thread that runs tasks at their due time, one at a time, in due order. Tasks carry a
// group: cancel(group) drops the waiting tasks of that group. Any thread; the destructor
// drops what waits and joins the thread (never from one of its own tasks).
class TaskTimer {
public:
    TaskTimer();
    ~TaskTimer();
    TaskTimer(const TaskTimer&) = delete;
    TaskTimer& operator=(const TaskTimer&) = delete;

    void post(std::chrono::milliseconds delay, int group, std::function<void()> task);
    void cancel(int group);
    bool onTimerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::multimap<std::chrono::steady_clock::time_point, std::pair<int, std::function<void()>>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
