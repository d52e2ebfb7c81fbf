#include "TrafficWatch.h"

#include <QV/Base/Common/Log.h>

#include <chrono>
#include <ctime>

namespace utils {

using QV::Base::Common::Log;

namespace {

std::string sized(double value, const char* plain, const char* kilo, const char* mega)
{
    if (value < 102.4) return Log::format(plain, value);
    if (value < 104857.6) return Log::format(kilo, value / 1024);
    return Log::format(mega, value / 1048576);
}

} // namespace

TrafficWatch::TrafficWatch(boost::asio::io_context& service, std::string logger, int intervalSeconds)
    : m_timer(service), m_interval(intervalSeconds), m_logger(std::move(logger)),
      m_hasLogger(!m_logger.empty()), m_now([] { return static_cast<int32_t>(std::time(nullptr)); })
{
}

TrafficWatch::~TrafficWatch()
{
    m_timer.cancel();
}

void TrafficWatch::arm()
{
    std::lock_guard<std::mutex> lock(m_lock);
    armLocked();
}

void TrafficWatch::armLocked()
{
    if (m_interval <= 0) return;
    m_timer.expires_after(std::chrono::seconds(m_interval));
    std::weak_ptr<TrafficWatch> weak = weak_from_this();
    m_timer.async_wait([weak](const boost::system::error_code& ec) {
        if (auto self = weak.lock()) self->report(ec);
    });
}

void TrafficWatch::setLogger(const std::string& logger)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_logger = logger;
    m_hasLogger = true;
}

void TrafficWatch::setClock(std::function<int32_t()> now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_now = std::move(now);
}

void TrafficWatch::write(const std::string& text) const
{
    if (m_hasLogger && Log::isDebugEnabled(m_logger)) Log::debug(m_logger, __FILE__, __func__, __LINE__, text);
}

std::shared_ptr<TrafficWatch::Counter> TrafficWatch::counterLocked(const std::string& key)
{
    auto it = m_counters.find(key);
    if (it != m_counters.end()) return it->second;
    auto c = std::make_shared<Counter>();
    c->m_periodStart = m_now();
    m_counters.emplace(key, c);
    return c;
}

std::shared_ptr<TrafficWatch::Counter> TrafficWatch::counter(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return counterLocked(key);
}

void TrafficWatch::add(const std::string& key, double bytes)
{
    std::lock_guard<std::mutex> lock(m_lock);
    counterLocked(key)->add(bytes);
}

TrafficStat TrafficWatch::statOf(const Counter& c)
{
    TrafficStat s;
    const uint64_t bytes = c.m_bytes.load(std::memory_order_relaxed);
    const uint64_t packages = c.m_packages.load(std::memory_order_relaxed);
    s.periodStart = c.m_periodStart;
    s.totalBytes = static_cast<double>(bytes);
    s.totalPackages = static_cast<double>(packages);
    s.periodBytes = static_cast<double>(bytes - c.m_periodBytesMark);
    s.periodPackages = static_cast<double>(packages - c.m_periodPackagesMark);
    return s;
}

void TrafficWatch::cancel(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_counters.find(key);
    if (it == m_counters.end()) return;
    const TrafficStat s = statOf(*it->second);
    write(Log::format("%s: %s", key.c_str(), formatStat(m_now() - s.periodStart, s).c_str()));
    m_counters.erase(it);
}

void TrafficWatch::report(const boost::system::error_code& ec)
{
    if (ec) return;
    std::lock_guard<std::mutex> lock(m_lock);
    write("--------------- traffic report ---------------");
    const int32_t now = m_now();
    for (auto& kv : m_counters) {
        Counter& c = *kv.second;
        const TrafficStat s = statOf(c);
        write(Log::format("%s: %s", kv.first.c_str(), formatStat(now - s.periodStart, s).c_str()));
        c.m_periodStart = now;
        c.m_periodBytesMark = static_cast<uint64_t>(s.totalBytes);
        c.m_periodPackagesMark = static_cast<uint64_t>(s.totalPackages);
    }
    write("");
    armLocked();
}

std::string TrafficWatch::formatStat(double elapsedSeconds, const TrafficStat& stat)
{
    double byteRate = 0, packageRate = 0;
    if (elapsedSeconds > 0.00001) {
        byteRate = stat.periodBytes / elapsedSeconds;
        packageRate = stat.periodPackages / elapsedSeconds;
    }
    const std::string rate = byteRate < 102.4 ? Log::format("%.2fB/s", byteRate) : Log::format("%.2fK/s", byteRate / 1024);
    const std::string total = sized(stat.totalBytes, "%.2fB", "%.2fK", "%.2fM");
    const std::string packages = sized(stat.totalPackages, "%.2fpkg", "%.2fKpkg", "%.2fMpkg");
    const double average = stat.totalPackages > 0 ? stat.totalBytes / stat.totalPackages : 0;
    return Log::format("%s[%s], %.2fpkg/s[%s], %.2fB/pkg", rate.c_str(), total.c_str(), packageRate,
        packages.c_str(), average);
}

TrafficStat TrafficWatch::stat(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_counters.find(key);
    return it == m_counters.end() ? TrafficStat() : statOf(*it->second);
}

} // namespace utils
