#include "CCQGThread.h"

#include "CqgLog.h"

#include <exception>

namespace QV {
namespace Base {
namespace Adapter {

CCQGThread::CCQGThread() = default;

CCQGThread::~CCQGThread() { end(); }

void CCQGThread::attachAdapter(AdapterCQG_Trade* adapter, const AdapterParams& params) { m_dlg.attach(adapter, params, this); }

bool CCQGThread::run(std::chrono::milliseconds limit)
{
    m_thread = std::thread([this] { loop(); });
    bool made = false;
    if (!call<bool>([this] { return m_dlg.OnInitDialog(); }, made, limit)) return false;
    return made;
}

void CCQGThread::end()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool CCQGThread::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended || m_quit) return false;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void CCQGThread::EventsPending()
{
    // One pump in the queue takes every event waiting by the time it runs.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pumpQueued || m_ended || m_quit) return;
        m_pumpQueued = true;
        m_tasks.push_back([this] {
            {
                std::lock_guard<std::mutex> inner(m_mutex);
                m_pumpQueued = false;
            }
            m_dlg.pumpEvents();
        });
    }
    m_wake.notify_one();
}

void CCQGThread::loop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
            if (m_quit) break;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            CQG_LOG_ERROR("--CQG--occur a exception %s on the control's thread", e.what());
        } catch (...) {
            CQG_LOG_ERROR("--CQG--occur an unknown exception on the control's thread");
        }
    }
    // Stops taking events and releases the control before the thread ends.
    m_dlg.shutdown();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_tasks.clear();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
