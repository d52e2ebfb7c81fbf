#pragma once

#include <condition_variable>
#include <mutex>

// Lets the handlers that run on other threads (market-data signals, pool tasks, a cache's
// answers) into a widget until it closes; closing waits until none is inside, so no handler ever
// reaches a destroyed widget. Handlers capture the gate by shared pointer, because a signal
// already under way may still call one after the widget went. A handler inside never waits for
// the thread that closes the gate. Any thread.
class HandlerGate {
public:
    bool enter()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed) return false;
        ++m_inside;
        return true;
    }
    void leave()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_inside == 0) m_idle.notify_all();
    }
    void close()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_closed = true;
        m_idle.wait(lock, [this] { return m_inside == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_inside = 0;
    bool m_closed = false;
};

// One handler's stay inside the gate.
class GatePass {
public:
    explicit GatePass(HandlerGate& gate) : m_gate(gate), m_in(gate.enter()) {}
    ~GatePass()
    {
        if (m_in) m_gate.leave();
    }
    explicit operator bool() const { return m_in; }
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;

private:
    HandlerGate& m_gate;
    bool m_in;
};
