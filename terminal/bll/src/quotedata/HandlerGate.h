#pragma once

#include <mutex>
#include <shared_mutex>

// What the centre's push handlers of a channel pass through: while it is open they run (side
// by side, from several threads); the channel's destructor closes it first, which waits for a
// handler still running and lets none in after. Held by the handlers through a shared pointer.
struct HandlerGate {
    std::shared_mutex mutex;
    bool open = true;

    template <typename F>
    void pass(F&& f)
    {
        std::shared_lock<std::shared_mutex> lock(mutex);
        if (open) f();
    }
    void close()
    {
        std::unique_lock<std::shared_mutex> lock(mutex);
        open = false;
    }
};
