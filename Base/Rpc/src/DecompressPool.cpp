#include "DecompressPool.h"

#include <algorithm>
#include <chrono>
#include <exception>

namespace QV {
namespace Base {
namespace Rpc {

namespace {
constexpr int kWatchMicros = 100;

// Holds the gate of one context; asio shuts services down newest first, so this one (made
// after the context's scheduler and strands) closes the gate before their handlers go.
class GateService : public boost::asio::execution_context::service {
public:
    static boost::asio::execution_context::id id;

    explicit GateService(boost::asio::execution_context& context)
        : boost::asio::execution_context::service(context)
        , gate(std::make_shared<DecompressGate>())
    {
    }

    void shutdown() override
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        gate->open = false;
    }

    const std::shared_ptr<DecompressGate> gate;
};

boost::asio::execution_context::id GateService::id;

// Few threads: they only take bodies large enough to be worth the hand-over, and the I/O
// threads and the senders' own compression need cores too.
std::size_t threadCount()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min<std::size_t>(4, std::max<std::size_t>(2, cores / 2));
}
} // namespace

DecompressPool& DecompressPool::shared()
{
    static DecompressPool pool;
    return pool;
}

std::shared_ptr<DecompressGate> DecompressPool::gateOf(boost::asio::io_context& io)
{
    return boost::asio::use_service<GateService>(io).gate;
}

DecompressPool::~DecompressPool()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        threads.swap(m_threads);
    }
    m_wake.notify_all();
    for (auto& t : threads) t.join();
    m_tasks.clear();
}

void DecompressPool::submit(Task task)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) return;
        if (m_threads.empty()) {
            const std::size_t n = threadCount();
            try {
                for (std::size_t i = 0; i < n; ++i) m_threads.emplace_back([this] { run(); });
            } catch (...) {
                // Not even one thread: the caller does the work itself.
            }
        }
        if (!m_threads.empty()) {
            m_tasks.push_back(std::move(task));
            m_queued.store(m_tasks.size(), std::memory_order_release);
            task = nullptr;
        }
        // A watching thread takes it; a sleeping one is only woken when none watches.
        wake = m_sleeping > 0 && m_tasks.size() > std::size_t(m_watching.load());
    }
    if (task) {
        task();
        return;
    }
    if (wake) m_wake.notify_one();
}

void DecompressPool::run()
{
    for (;;) {
        // The next package of a stream usually follows within this.
        // One thread watches at a time: more would only take cores from the senders and the
        // I/O threads while they wait for the same next package.
        int none = 0;
        if (m_watching.compare_exchange_strong(none, 1)) {
            const auto watchUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(kWatchMicros);
            while (m_queued.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < watchUntil)
                std::this_thread::yield();
            // Counted off before the queue is looked at under the mutex, where a submitter
            // that still counted this thread finds the task taken or this thread awake.
            --m_watching;
        }
        Task task;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_stopping && m_tasks.empty()) {
                ++m_sleeping;
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                --m_sleeping;
            }
            if (m_stopping) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            m_queued.store(m_tasks.size(), std::memory_order_release);
        }
        // A task reports its own failures; nothing may end the thread.
        try {
            task();
        } catch (...) {
        }
    }
}

} // namespace Rpc
} // namespace Base
} // namespace QV
