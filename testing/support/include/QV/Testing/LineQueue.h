#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace QV::Testing {

// The lines a test's recorder writes from callbacks on any thread, taken in order: a test
// waits for the next line of a kind and forgets everything up to it.
class LineQueue {
public:
    // Waits for a line that starts with `prefix`, then hands over and forgets it and all before it.
    bool take(const std::string& prefix, std::string* line = nullptr,
              std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, timeout, [&] { return find(prefix) >= 0; })) return false;
        const int at = find(prefix);
        if (line) *line = m_lines[at];
        m_lines.erase(m_lines.begin(), m_lines.begin() + at + 1);
        return true;
    }
    // Waits until `n` lines kept start with `prefix`.
    bool waitCount(const std::string& prefix, int n, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return countLocked(prefix) >= n; });
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_lines.begin(), m_lines.end()};
    }
    // Lines kept now that start with `prefix`.
    int count(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return countLocked(prefix);
    }
    std::string dump()
    {
        std::string all;
        for (const auto& l : lines()) all += l + "\n";
        return all;
    }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }

private:
    int countLocked(const std::string& prefix) const
    {
        int n = 0;
        for (const auto& l : m_lines) n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
    int find(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        return -1;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_lines;
};

} // namespace QV::Testing
