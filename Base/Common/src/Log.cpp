#include <QV/Base/Common/Log.h>

#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/spi/location/locationinfo.h>
#include <log4cxx/xml/domconfigurator.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unordered_map>

namespace QV {
namespace Base {
namespace Common {

namespace {

using log4cxx::LoggerPtr;

std::atomic<bool> g_initialised{false};
// Bumped whenever the configuration is applied or torn down, so the per-thread logger
// caches never keep a logger across a change of the hierarchy.
std::atomic<unsigned> g_generation{1};
std::atomic<int> g_watchPeriodMs{8000};

// Looking a logger up in log4cxx takes a lock and a map search; the disabled-level check
// at every call site must stay cheap, so each thread remembers the loggers it has used.
// Set (never cleared) when this thread's cache has been destroyed: at exit a thread's caches
// go before the objects of static lifetime, whose destructors may still log.
thread_local bool t_cacheGone = false;

struct LoggerCache {
    ~LoggerCache() { t_cacheGone = true; }
    unsigned generation = 0;
    std::unordered_map<std::string, LoggerPtr> byName;
    LoggerPtr root;
};

// Loggers looked up after a thread's cache is gone (only while the process ends): kept for
// good, so that the references handed out stay valid.
const LoggerPtr& lateLoggerFor(const std::string& name)
{
    static std::mutex* mutex = new std::mutex;
    static auto* loggers = new std::unordered_map<std::string, LoggerPtr>;
    std::lock_guard<std::mutex> lock(*mutex);
    auto it = loggers->find(name);
    if (it == loggers->end())
        it = loggers->emplace(name, name.empty() ? log4cxx::Logger::getRootLogger() : log4cxx::Logger::getLogger(name)).first;
    return it->second;
}

// The levels as log4cxx hands them out live in its function-local statics, which go at exit
// while threads of objects with static lifetime may still log: references of our own that
// never go keep them valid (and spare each record a reference-count bump).
struct Levels {
    log4cxx::LevelPtr debug = log4cxx::Level::getDebug();
    log4cxx::LevelPtr info = log4cxx::Level::getInfo();
    log4cxx::LevelPtr warn = log4cxx::Level::getWarn();
    log4cxx::LevelPtr error = log4cxx::Level::getError();
    log4cxx::LevelPtr fatal = log4cxx::Level::getFatal();
};
const Levels& levels()
{
    static const Levels* kept = new Levels;
    return *kept;
}
// Made while the process starts, before anything can be ending.
const Levels& g_levelsAtStart = levels();

// Returned by reference: copying the shared pointer would make every thread bump one
// reference count, and the check would stop scaling across threads.
const LoggerPtr& loggerFor(const std::string& name)
{
    if (t_cacheGone) return lateLoggerFor(name);
    thread_local LoggerCache cache;
    const unsigned gen = g_generation.load(std::memory_order_acquire);
    if (cache.generation != gen) {
        cache.byName.clear();
        cache.root.reset();
        cache.generation = gen;
    }
    if (name.empty()) {
        if (!cache.root) cache.root = log4cxx::Logger::getRootLogger();
        return cache.root;
    }
    auto it = cache.byName.find(name);
    if (it != cache.byName.end()) return it->second;
    if (cache.byName.size() > 4096) cache.byName.clear(); // callers choose names; stay bounded
    return cache.byName.emplace(name, log4cxx::Logger::getLogger(name)).first->second;
}

// Watches the configuration file and applies it again when it changes, as log4cxx's own
// watchdog would, but with an end: uninit stops and joins it.
class ConfigWatcher {
public:
    void start(const std::string& path)
    {
        stop();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = path;
        m_stopping = false;
        m_lastStamp = stamp(m_path);
        m_thread = std::thread([this] { run(); });
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    ~ConfigWatcher() { stop(); }

private:
    static std::string stamp(const std::string& path)
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return std::string();
        return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
               std::to_string(st.st_size);
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stopping) {
            m_wake.wait_for(lock, std::chrono::milliseconds(g_watchPeriodMs.load()));
            if (m_stopping) break;
            const std::string now = stamp(m_path);
            if (now.empty() || now == m_lastStamp) continue;
            m_lastStamp = now;
            try {
                log4cxx::xml::DOMConfigurator::configure(m_path);
                g_generation.fetch_add(1, std::memory_order_acq_rel);
            } catch (const std::exception& e) {
                std::cerr << e.what() << std::endl;
            } catch (...) {
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    std::string m_path;
    std::string m_lastStamp;
    bool m_stopping = false;
};

ConfigWatcher& watcher()
{
    static ConfigWatcher* w = new ConfigWatcher; // outlives every static user at exit
    return *w;
}

bool fileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void write(const log4cxx::LevelPtr& level, const std::string& logger, const char* file, const char* function,
           int line, const std::string& message)
{
    try {
        const char* f = file ? file : "";
        log4cxx::spi::LocationInfo where(f, f, function ? function : "", line);
        // Our texts are UTF-8 already; the LogString form takes them as they are instead of
        // converting from the locale's charset (which turns them into "?" in the C locale).
        loggerFor(logger)->forcedLogLS(level, message, where);
    } catch (...) {
        // A failing appender must not take its caller down.
    }
}

} // namespace

int Log::init(const char* path)
{
    if (g_initialised.exchange(true)) return 0;
    const std::string file = path ? std::string(path) : std::string("./config.xml");
    if (file.empty()) return 0; // an empty name configures nothing
    try {
        if (!fileExists(file)) {
            // Not an error: the watch below applies the file once it appears.
            std::cerr << "log configuration \"" << file << "\" not found; watching for it" << std::endl;
        } else {
            const auto status = log4cxx::xml::DOMConfigurator::configure(file);
            g_generation.fetch_add(1, std::memory_order_acq_rel);
            if (status != log4cxx::spi::ConfigurationStatus::Configured) {
                std::cerr << "log configuration \"" << file << "\" could not be loaded" << std::endl;
                watcher().start(file);
                return -1;
            }
        }
        watcher().start(file);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return -1;
    }
    return 0;
}

int Log::uninit()
{
    if (!g_initialised.exchange(false)) return 0;
    watcher().stop();
    try {
        log4cxx::LogManager::shutdown();
    } catch (...) {
    }
    g_generation.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

std::string Log::format(const char* fmt, ...)
{
    char buffer[8192];
    buffer[0] = 0;
    if (!fmt) return std::string();
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    if (n < 0) return std::string();
    return std::string(buffer);
}

bool Log::isDebugEnabled(const std::string& logger) { return loggerFor(logger)->isDebugEnabled(); }
bool Log::isInfoEnabled(const std::string& logger) { return loggerFor(logger)->isInfoEnabled(); }
bool Log::isWarnEnabled(const std::string& logger) { return loggerFor(logger)->isWarnEnabled(); }
bool Log::isErrorEnabled(const std::string& logger) { return loggerFor(logger)->isErrorEnabled(); }
bool Log::isFatalEnabled(const std::string& logger) { return loggerFor(logger)->isFatalEnabled(); }

void Log::debug(const std::string& logger, const char* file, const char* function, int line, const std::string& message)
{
    write(levels().debug, logger, file, function, line, message);
}
void Log::info(const std::string& logger, const char* file, const char* function, int line, const std::string& message)
{
    write(levels().info, logger, file, function, line, message);
}
void Log::warn(const std::string& logger, const char* file, const char* function, int line, const std::string& message)
{
    write(levels().warn, logger, file, function, line, message);
}
void Log::error(const std::string& logger, const char* file, const char* function, int line, const std::string& message)
{
    write(levels().error, logger, file, function, line, message);
}
void Log::fatal(const std::string& logger, const char* file, const char* function, int line, const std::string& message)
{
    write(levels().fatal, logger, file, function, line, message);
}

void Log::setWatchPeriod(int milliseconds)
{
    g_watchPeriodMs.store(milliseconds > 0 ? milliseconds : 8000);
}

} // namespace Common
} // namespace Base
} // namespace QV
