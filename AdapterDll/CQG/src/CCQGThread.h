#pragma once

#include "CQGAPIDlg.h"

#include <QV/sdk/cqg/CQGCEL.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace QV {
namespace Base {
namespace Adapter {

class AdapterCQG_Trade;

// The control's thread: an event loop of its own on which the dialog makes the control, every
// request handler runs (posted by the adapter) and every event of the control is raised.
// attachAdapter and run: before the thread exists; end: any thread but its own; post and call:
// any thread.
class CCQGThread final : public CQG::ICQGNotify {
public:
    CCQGThread();
    ~CCQGThread();
    CCQGThread(const CCQGThread&) = delete;
    CCQGThread& operator=(const CCQGThread&) = delete;

    void attachAdapter(AdapterCQG_Trade* adapter, const AdapterParams& params);
    // Starts the thread, which makes the control; false when that failed (the thread has ended
    // then) or did not finish within the limit.
    bool run(std::chrono::milliseconds limit);
    // The dialog releases the control and the loop ends; returns when the thread has ended.
    void end();

    // False once the loop has ended.
    bool post(std::function<void()> task);
    // Runs fn on the thread and hands back its result; false when the loop has ended or the
    // limit passed first (fn may then still run; it owns what it uses).
    template <class R>
    bool call(std::function<R()> fn, R& result, std::chrono::milliseconds limit);

    void EventsPending() override;
    CQGAPIDlg& dialog() { return m_dlg; }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;
    bool m_ended = false;
    bool m_pumpQueued = false;
    std::thread m_thread;
    CQGAPIDlg m_dlg;
};

template <class R>
bool CCQGThread::call(std::function<R()> fn, R& result, std::chrono::milliseconds limit)
{
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool ready = false;
        R value{};
    };
    auto state = std::make_shared<State>();
    if (!post([state, fn] {
            R value = fn();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->value = std::move(value);
            state->ready = true;
            state->done.notify_all();
        }))
        return false;
    std::unique_lock<std::mutex> lock(state->mutex);
    if (!state->done.wait_for(lock, limit, [&] { return state->ready; })) return false;
    result = std::move(state->value);
    return true;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
