#pragma once

#include <boost/asio/io_context.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {

// Whether a decompression task may still post to an I/O context: closed (under its mutex)
// when the context shuts down, before its queued handlers are destroyed, so a task that
// finishes late never posts into a context that is going away.
struct DecompressGate {
    std::mutex mutex;
    bool open = true;
};

// A few threads shared by every framed connection of the process that decompress large
// package bodies away from the I/O threads (and compress those of streams away from their
// senders). Started with the first task, joined at process end; tasks still waiting then
// are dropped. Any thread.
// A thread that runs out of tasks watches for more for a short while before it sleeps (one
// thread at a time), and a task is only signalled when no thread watches: packages of a
// stream then pass without a wake-up each, which on a loaded machine costs a scheduling
// delay every time.

class DecompressPool {
public:
    using Task = std::function<void()>;

    static DecompressPool& shared();
    // The gate of the context, made on first request; every connection of it shares one.
    static std::shared_ptr<DecompressGate> gateOf(boost::asio::io_context& io);

    DecompressPool() = default;
    DecompressPool(const DecompressPool&) = delete;
    DecompressPool& operator=(const DecompressPool&) = delete;
    ~DecompressPool();

    void submit(Task task);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    // Threads waiting on m_wake (under m_mutex) and tasks queued (read while watching).
    int m_sleeping = 0;
    std::atomic<std::size_t> m_queued{0};
    // Threads watching for a task before they sleep.
    std::atomic<int> m_watching{0};
};

} // namespace Rpc
} // namespace Base
} // namespace QV
