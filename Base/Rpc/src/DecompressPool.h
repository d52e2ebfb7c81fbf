#pragma once

#include <boost/asio/io_context.hpp>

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
// package bodies away from the I/O threads. Started with the first task, joined at process
// end; tasks still waiting then are dropped. Any thread.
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
};

} // namespace Rpc
} // namespace Base
} // namespace QV
