#include "SerialQueue.h"

namespace QV {
namespace Base {
namespace Adapter {
namespace CITIC {

SerialQueue::~SerialQueue()
{
    stop();
    join();
}

void SerialQueue::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started) return;
    m_started = true;
    m_thread = std::thread([this] { run(); });
    m_id = m_thread.get_id();
}

bool SerialQueue::post(std::function<void()> handler)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || !m_started) return false;
        m_handlers.push_back(std::move(handler));
    }
    m_changed.notify_one();
    return true;
}

void SerialQueue::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

bool SerialQueue::join()
{
    if (std::this_thread::get_id() == m_id) return false;
    if (m_thread.joinable()) m_thread.join();
    return true;
}

void SerialQueue::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_handlers.empty(); });
        if (m_handlers.empty()) return; // stopping and drained
        auto handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        lock.unlock();
        handler();
        lock.lock();
    }
}

} // namespace CITIC
} // namespace Adapter
} // namespace Base
} // namespace QV
