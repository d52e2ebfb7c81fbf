#pragma once

#include <QMetaObject>

#include <mutex>
#include <utility>

// Hands work from another thread to an object's own thread while the object lives. The
// object's destructor closes the gate first, so an answer that comes after it reaches nothing.
// The work runs on the object's thread, where it may read `target` without the lock.
template <class Target>
struct QueuedGate {
    std::mutex mutex;
    Target* target = nullptr;

    template <typename F>
    void post(F&& f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (target) QMetaObject::invokeMethod(target, std::forward<F>(f), Qt::QueuedConnection);
    }
    void close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        target = nullptr;
    }
};
