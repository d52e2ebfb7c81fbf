#pragma once

#include <chrono>
#include <mutex>

namespace NetApi {
namespace NetClient {

// Lets at most `lines` log lines through per window of time and counts the rest, so that a
// peer sending bad data cannot flood the log; the next line that passes says how many were
// held back. The caller passes the time, so a test needs no clock. Any thread.
class LogRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    LogRateLimit(int lines, std::chrono::milliseconds window) : m_lines(lines), m_window(window) {}

    // True when a line may be written at `now`; heldBack is then the number of lines refused
    // since the last one that passed.
    bool allow(Clock::time_point now, int& heldBack)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_used == 0 || now - m_windowStart >= m_window) {
            m_windowStart = now;
            m_used = 0;
        }
        if (m_used >= m_lines) {
            ++m_heldBack;
            return false;
        }
        ++m_used;
        heldBack = m_heldBack;
        m_heldBack = 0;
        return true;
    }

private:
    std::mutex m_mutex;
    const int m_lines;
    const std::chrono::milliseconds m_window;
    Clock::time_point m_windowStart;
    int m_used = 0;
    int m_heldBack = 0;
};

} // namespace NetClient
} // namespace NetApi
