#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

// A queue of handlers run in order by one thread of its own: the adapter's answers are raised
// there. stop runs what is queued, then the thread ends; a handler posted after stop is
// refused, so every answer accepted before stop is delivered and none after it.
class SerialQueue {
public:
    SerialQueue() = default;
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void start();
    bool post(std::function<void()> handler);
    void stop();
    // False when called from the queue's own thread.
    bool join();
    std::thread::id id() const { return m_id; }

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_handlers;
    bool m_stopping = false;
    bool m_started = false;
    std::thread m_thread;
    std::thread::id m_id;
};

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
