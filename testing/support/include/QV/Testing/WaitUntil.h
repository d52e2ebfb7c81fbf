#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace QV::Testing {

// Waits until `condition` holds or `timeout` passes. A fake announces its own changes on
// `changed`, but a condition may also read state the fake does not guard (a client's), so
// the wait looks again every few milliseconds. `condition` is called without the lock.
template <class Condition>
bool waitUntil(std::mutex& mutex, std::condition_variable& changed, const Condition& condition,
               std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace QV::Testing
