#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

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
// Threads: add and cancel from any thread; report on a thread of the service. One lock.
class TrafficWatch : public std::enable_shared_from_this<TrafficWatch> {
public:
    // intervalSeconds <= 0: no periodic report. Call arm() once owned by a shared pointer.
    TrafficWatch(boost::asio::io_context& service, std::string logger, int intervalSeconds);
    ~TrafficWatch();
    TrafficWatch(const TrafficWatch&) = delete;
    TrafficWatch& operator=(const TrafficWatch&) = delete;

    void arm();
    // Until a logger is set nothing is written.
    void setLogger(const std::string& logger);
    void add(const std::string& key, double bytes);
    void cancel(const std::string& key);
    void report(const boost::system::error_code& ec);
    static std::string formatStat(double elapsedSeconds, const TrafficStat& stat);
    // Whole seconds of the system clock; tests replace it.
    void setClock(std::function<int32_t()> now);
    TrafficStat stat(const std::string& key) const;

private:
    void armLocked();
    void write(const std::string& text) const;

    boost::asio::steady_timer m_timer;
    mutable std::mutex m_lock;
    std::map<std::string, TrafficStat> m_counters;
    int m_interval;
    std::string m_logger;
    bool m_hasLogger = false;
    std::function<int32_t()> m_now;
};

} // namespace utils
