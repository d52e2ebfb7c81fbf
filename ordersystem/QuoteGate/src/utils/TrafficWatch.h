#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace utils {

// Byte and package counters of one key.
struct TrafficStat {
    int32_t periodStart = 0; // seconds since 1970 at which the current period began
    double periodBytes = 0;
    double totalBytes = 0;
    double periodPackages = 0;
    double totalPackages = 0;
};

// Counts bytes and packages per key, reports rates and totals of every key at an interval and
// a final summary when a key is cancelled, at DEBUG to its logger.
// Threads: add, counter and cancel from any thread; report on a thread of the service. One
// lock guards the keys; the counts themselves are atomic, so a receiver that holds its key's
// counter counts every package without the lock or a look-up.
class TrafficWatch : public std::enable_shared_from_this<TrafficWatch> {
public:
    class Counter {
    public:
        // Any thread.
        void add(double bytes)
        {
            m_bytes.fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed);
            m_packages.fetch_add(1, std::memory_order_relaxed);
        }
        // Only ever called from one thread at a time for this counter (the receiving one):
        // plain loads and stores instead of locked instructions.
        void addFromOneThread(uint64_t bytes)
        {
            m_bytes.store(m_bytes.load(std::memory_order_relaxed) + bytes, std::memory_order_relaxed);
            m_packages.store(m_packages.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        }

    private:
        friend class TrafficWatch;
        // Totals since the key was made; the period counts are these minus the marks taken
        // when the period began (under the watch's lock).
        std::atomic<uint64_t> m_bytes{0};
        std::atomic<uint64_t> m_packages{0};
        int32_t m_periodStart = 0;
        uint64_t m_periodBytesMark = 0;
        uint64_t m_periodPackagesMark = 0;
    };

    // intervalSeconds <= 0: no periodic report. Call arm() once owned by a shared pointer.
    TrafficWatch(boost::asio::io_context& service, std::string logger, int intervalSeconds);
    ~TrafficWatch();
    TrafficWatch(const TrafficWatch&) = delete;
    TrafficWatch& operator=(const TrafficWatch&) = delete;

    void arm();
    // Until a logger is set nothing is written.
    void setLogger(const std::string& logger);
    void add(const std::string& key, double bytes);
    // The counter of a key, made (and counted from now) when the key has none. It stays valid
    // as long as it is held; counts made after the key's cancellation are not reported.
    std::shared_ptr<Counter> counter(const std::string& key);
    void cancel(const std::string& key);
    void report(const boost::system::error_code& ec);
    static std::string formatStat(double elapsedSeconds, const TrafficStat& stat);
    // Whole seconds of the system clock; tests replace it.
    void setClock(std::function<int32_t()> now);
    TrafficStat stat(const std::string& key) const;

private:
    void armLocked();
    void write(const std::string& text) const;
    std::shared_ptr<Counter> counterLocked(const std::string& key);
    static TrafficStat statOf(const Counter& c);

    boost::asio::steady_timer m_timer;
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<Counter>> m_counters;
    int m_interval;
    std::string m_logger;
    bool m_hasLogger = false;
    std::function<int32_t()> m_now;
};

} // namespace utils
