#pragma once

// A web request that a test holds until it lets it answer, for closing a page while its
// channel's thread is inside that request.

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

// The web service's request, held until the test lets it answer (or its own
// time-out, as the service's would, so a panel that waits for every request shows as slow
// rather than hanging the run).
class HeldStatus {
public:
    void call(const QString& code)
    {
        std::unique_lock<std::mutex> lock(mutex);
        asked.push_back(code);
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(6), [this] { return released; });
    }
    bool waitAsked(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return asked.size() >= n; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
    QStringList codes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    QStringList asked;
    bool released = false;
};
