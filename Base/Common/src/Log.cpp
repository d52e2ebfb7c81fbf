#include <QV/Base/Common/Log.h>

#include "LogHooks.h"

#include <log4cxx/fileappender.h>
#include <log4cxx/logger.h>
#include <log4cxx/logmanager.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/simplelayout.h>
#include <log4cxx/spi/hierarchyeventlistener.h>
#include <log4cxx/spi/location/locationinfo.h>
#include <log4cxx/spi/loggerrepository.h>
#include <log4cxx/xml/domconfigurator.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// Applying a configuration (and the shutdown) removes, closes and frees loggers' appenders and
// layouts and sets loggers' additivity, while the facade reads those same objects to build its
// plans and writes through them. Applying holds this exclusively; building, dropping and
// destroying plans hold it shared, and so does writing a line, from the check of its plan to
// its last byte (written here or by log4cxx): a line chosen under one configuration is never
// written beside the next one's writers of the same file, nor through appenders it closed.
// Writers first: a waiting apply holds new lines back, or threads that log without a pause
// would keep it waiting for good. A thread never takes it shared twice (SharedConfiguration),
// since the second take would wait behind a waiting apply that waits for the first.
// Kept past exit.
class ConfigurationLock {
public:
    ConfigurationLock()
    {
        pthread_rwlockattr_t kind;
        ::pthread_rwlockattr_init(&kind);
        ::pthread_rwlockattr_setkind_np(&kind, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        ::pthread_rwlock_init(&m_lock, &kind);
        ::pthread_rwlockattr_destroy(&kind);
    }
    ConfigurationLock(const ConfigurationLock&) = delete;
    ConfigurationLock& operator=(const ConfigurationLock&) = delete;
    void lock() { ::pthread_rwlock_wrlock(&m_lock); }
    bool try_lock() { return ::pthread_rwlock_trywrlock(&m_lock) == 0; }
    void unlock() { ::pthread_rwlock_unlock(&m_lock); }
    void lock_shared() { ::pthread_rwlock_rdlock(&m_lock); }
    void unlock_shared() { ::pthread_rwlock_unlock(&m_lock); }

private:
    pthread_rwlock_t m_lock;
};

ConfigurationLock& configurationLock()
{
    static auto* lock = new ConfigurationLock;
    return *lock;
}

// How many SharedConfiguration this thread is inside.
thread_local unsigned t_sharedDepth = 0;

// Holds the configuration shared for its scope; takes it only where this thread does not hold
// it already (plans looked up while a line is written; a host's appender that logs).
class SharedConfiguration {
public:
    SharedConfiguration() : m_take(t_sharedDepth == 0)
    {
        if (m_take) configurationLock().lock_shared();
        ++t_sharedDepth;
    }
    ~SharedConfiguration()
    {
        --t_sharedDepth;
        if (m_take) configurationLock().unlock_shared();
    }
    SharedConfiguration(const SharedConfiguration&) = delete;
    SharedConfiguration& operator=(const SharedConfiguration&) = delete;

private:
    const bool m_take;
};

std::atomic<LogHooks::Hook> g_hook{nullptr};

void notify(LogHooks::Event event)
{
    if (const LogHooks::Hook hook = g_hook.load(std::memory_order_acquire)) hook(event);
}

// Applies a configuration (or shuts log4cxx down) beside no line being written.
template <class Apply>
auto applyAlone(Apply&& apply)
{
    std::unique_lock<ConfigurationLock> applying(configurationLock(), std::try_to_lock);
    if (!applying.owns_lock()) {
        notify(LogHooks::ApplyWaits);
        applying.lock();
    }
    auto result = apply();
    applying.unlock();
    notify(LogHooks::Applied);
    return result;
}

// Looking a logger up in log4cxx takes a lock and a map search; the disabled-level check
// at every call site must stay cheap, so each thread remembers the loggers it has used.
// Set (never cleared) when this thread's cache has been destroyed: at exit a thread's caches
// go before the objects of static lifetime, whose destructors may still log.
thread_local bool t_cacheGone = false;

// ---- Lines written straight to their files ----
// Most of a record's cost in log4cxx is its appender path: the event, the layout, the charset
// encoder and the write. For the usual set-up (a plain FileAppender that appends and writes
// each record at once, without filter, with a layout whose text is spelled here exactly) the
// facade writes the same line itself, in one write to the same file, opened for appending.
// Every other set-up, and any line with a byte outside printable ASCII (where the encoder
// has a say), goes through log4cxx.

// One line's parts, as a layout's converters take them.
struct LineParts {
    const std::string& level;
    const std::string& logger;
    const char* file;
    int line;
    const std::string& message;
    const std::tm& time;
    int millis;
};

class LinePattern {
public:
    // False when the pattern holds anything not spelled here.
    bool parse(const std::string& pattern);
    // SimpleLayout's "LEVEL - message" and a line end.
    void simple()
    {
        m_pieces.clear();
        m_pieces.push_back(Piece{Level, std::string()});
        m_pieces.push_back(Piece{Text, " - "});
        m_pieces.push_back(Piece{Message, std::string()});
        m_pieces.push_back(Piece{Text, "\n"});
    }
    void format(std::string& out, const LineParts& parts) const;

private:
    enum Kind : unsigned char { Text, Date, Level, Logger, Message, File, Line };
    // A date piece's text holds its fields: y (four-digit year), M d H m s (two digits),
    // S (three-digit milliseconds), or '\'' and one literal character.
    struct Piece {
        Kind kind;
        std::string text;
        int minWidth = 0;
        bool leftAlign = false;
    };
    static bool parseDate(const std::string& format, std::string& fields);
    std::vector<Piece> m_pieces;
};

bool LinePattern::parseDate(const std::string& format, std::string& fields)
{
    fields.clear();
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            if (c == '\'' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
            fields += '\'';
            fields += c;
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < format.size() && format[i + n] == c) ++n;
        const bool fits = (c == 'y' && n == 4) || (c == 'S' && n == 3) ||
                          ((c == 'M' || c == 'd' || c == 'H' || c == 'm' || c == 's') && n == 2);
        if (!fits) return false;
        fields += c;
        i += n;
    }
    return true;
}

bool LinePattern::parse(const std::string& pattern)
{
    m_pieces.clear();
    std::string text;
    auto flushText = [&] {
        if (!text.empty()) m_pieces.push_back(Piece{Text, text});
        text.clear();
    };
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (static_cast<unsigned char>(c) >= 0x7F || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) return false;
        if (c != '%') {
            text += c;
            ++i;
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            text += '%';
            ++i;
            continue;
        }
        Piece piece{Text, std::string()};
        if (i < pattern.size() && pattern[i] == '-') {
            piece.leftAlign = true;
            ++i;
        }
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            piece.minWidth = piece.minWidth * 10 + (pattern[i] - '0');
            if (piece.minWidth > 1000) return false;
            ++i;
        }
        std::string name;
        while (i < pattern.size() && ((pattern[i] >= 'a' && pattern[i] <= 'z') || (pattern[i] >= 'A' && pattern[i] <= 'Z') ||
                                      (pattern[i] >= '0' && pattern[i] <= '9') || pattern[i] == '_'))
            name += pattern[i++];
        std::string option;
        bool hasOption = false;
        if (i < pattern.size() && pattern[i] == '{') {
            const std::size_t end = pattern.find('}', i);
            if (end == std::string::npos) return false;
            option = pattern.substr(i + 1, end - i - 1);
            hasOption = true;
            i = end + 1;
            if (i < pattern.size() && pattern[i] == '{') return false; // a time zone
        }
        if (name == "n") {
            if (hasOption || piece.minWidth || piece.leftAlign) return false;
            text += '\n';
            continue;
        }
        if (name == "d" || name == "date") {
            piece.kind = Date;
            const std::string format = option.empty() || option == "ISO8601" ? "yyyy-MM-dd HH:mm:ss,SSS"
                                       : option == "ABSOLUTE"            ? "HH:mm:ss,SSS"
                                                                         : option;
            if (option == "DATE" || !parseDate(format, piece.text)) return false;
        } else if (hasOption) {
            return false;
        } else if (name == "p" || name == "level") {
            piece.kind = Level;
        } else if (name == "c" || name == "logger") {
            piece.kind = Logger;
        } else if (name == "m" || name == "message") {
            piece.kind = Message;
        } else if (name == "F" || name == "file") {
            piece.kind = File;
        } else if (name == "L" || name == "line") {
            piece.kind = Line;
        } else {
            return false;
        }
        flushText();
        m_pieces.push_back(std::move(piece));
    }
    flushText();
    return true;
}

void putDigits(std::string& out, int value, int width)
{
    char digits[12];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

void LinePattern::format(std::string& out, const LineParts& parts) const
{
    for (const Piece& piece : m_pieces) {
        const std::size_t start = out.size();
        switch (piece.kind) {
        case Text: out += piece.text; break;
        case Level: out += parts.level; break;
        case Logger: out += parts.logger; break;
        case Message: out += parts.message; break;
        case File: out += parts.file; break;
        case Line: {
            char digits[16];
            const auto r = std::to_chars(digits, digits + sizeof digits, parts.line);
            out.append(digits, r.ptr);
            break;
        }
        case Date:
            for (std::size_t i = 0; i < piece.text.size(); ++i) {
                switch (piece.text[i]) {
                case 'y': putDigits(out, parts.time.tm_year + 1900, 4); break;
                case 'M': putDigits(out, parts.time.tm_mon + 1, 2); break;
                case 'd': putDigits(out, parts.time.tm_mday, 2); break;
                case 'H': putDigits(out, parts.time.tm_hour, 2); break;
                case 'm': putDigits(out, parts.time.tm_min, 2); break;
                case 's': putDigits(out, parts.time.tm_sec, 2); break;
                case 'S': putDigits(out, parts.millis, 3); break;
                default: out += piece.text[++i]; break; // a literal character
                }
            }
            break;
        }
        const std::size_t length = out.size() - start;
        if (length < static_cast<std::size_t>(piece.minWidth)) {
            const std::size_t pad = static_cast<std::size_t>(piece.minWidth) - length;
            if (piece.leftAlign) out.append(pad, ' ');
            else out.insert(start, pad, ' ');
        }
    }
}

// The file of one appender, opened for appending; shared by every thread's plans. Writes
// are serialised, as the appender serialises its own, by the file's lock: one for each file,
// whichever appenders write it (one of the configuration before, two naming the same file),
// so that a record log4cxx writes in parts holding it never has another line in between.
struct FileSink {
    FileSink(int f, std::shared_ptr<std::mutex> m) : fd(f), mutex(std::move(m)) {}
    ~FileSink()
    {
        if (fd >= 0) ::close(fd);
    }
    // False when nothing of the line could be written.
    bool write(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(*mutex);
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return done > 0;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    const int fd;
    const std::shared_ptr<std::mutex> mutex;
};

std::shared_ptr<FileSink> sinkFor(const void* appender, const std::string& path)
{
    static std::mutex* mutex = new std::mutex;
    static auto* sinks = new std::map<const void*, std::weak_ptr<FileSink>>;
    // By device and inode, not by name: a file has many names. A file some sink still has
    // open keeps its inode, so a key in use never comes to mean another file.
    static auto* files = new std::map<std::pair<dev_t, ino_t>, std::weak_ptr<std::mutex>>;
    std::lock_guard<std::mutex> lock(*mutex);
    for (auto it = sinks->begin(); it != sinks->end();) it = it->second.expired() ? sinks->erase(it) : std::next(it);
    for (auto it = files->begin(); it != files->end();) it = it->second.expired() ? files->erase(it) : std::next(it);
    auto& slot = (*sinks)[appender];
    if (auto sink = slot.lock()) return sink;
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto& fileSlot = (*files)[{st.st_dev, st.st_ino}];
    std::shared_ptr<std::mutex> fileLock = fileSlot.lock();
    if (!fileLock) {
        fileLock = std::make_shared<std::mutex>();
        fileSlot = fileLock;
    }
    auto sink = std::make_shared<FileSink>(fd, std::move(fileLock));
    slot = sink;
    return sink;
}

// Relative file names as they were when their appenders were attached (the program may
// change its working folder later), by appender.
std::mutex& resolvedMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<const void*, std::string>& resolvedPaths()
{
    static auto* paths = new std::map<const void*, std::string>;
    return *paths;
}

void noteRelativePath(const log4cxx::Appender* appender)
{
    const auto* file = dynamic_cast<const log4cxx::FileAppender*>(appender);
    if (!file) return;
    const std::string path = file->getFile();
    if (path.empty() || path[0] == '/') return;
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return;
    std::lock_guard<std::mutex> lock(resolvedMutex());
    if (resolvedPaths().size() > 4096) resolvedPaths().clear();
    resolvedPaths()[appender] = std::string(folder) + "/" + path;
}

std::string resolvedPath(const log4cxx::Appender* appender)
{
    std::lock_guard<std::mutex> lock(resolvedMutex());
    auto it = resolvedPaths().find(appender);
    return it == resolvedPaths().end() ? std::string() : it->second;
}

bool plainEncoding(const std::string& encoding)
{
    // Each of these writes printable ASCII as it stands.
    for (const char* e : {"", "UTF-8", "UTF8", "ISO-8859-1", "US-ASCII", "ASCII", "locale"})
        if (::strcasecmp(encoding.c_str(), e) == 0) return true;
    return false;
}

// Where a logger's records go when the facade writes them itself.
struct LinePlan {
    struct Target {
        LoggerPtr owner;                                 // the logger it is attached to
        std::shared_ptr<log4cxx::FileAppender> appender; // kept: its threshold, and its file stays its own
        log4cxx::AppenderPtr attached;                   // the same, as the logger holds it
        std::shared_ptr<FileSink> sink;
        std::shared_ptr<LinePattern> pattern;
    };
    bool direct = false;
    std::string loggerName;
    // Direct: every appender of the logger. Otherwise those the facade writes lines to for
    // other loggers: a record log4cxx writes there holds their files, so that its writes
    // (more than one for a long line, or where the encoder replaces a character) never
    // interleave with the facade's lines.
    std::vector<Target> targets;
    std::vector<std::shared_ptr<std::mutex>> sharedFiles; // the files' locks, by address, each once
};

bool targetFor(const log4cxx::AppenderPtr& appender, LinePlan::Target& target)
{
    if (!appender) return false;
    const log4cxx::Appender& exact = *appender;
    if (typeid(exact) != typeid(log4cxx::FileAppender)) return false;
    auto file = std::dynamic_pointer_cast<log4cxx::FileAppender>(appender);
    if (!file || file->getFilter() || !file->getAppend() || file->getBufferedIO() || !file->getImmediateFlush() ||
        !plainEncoding(file->getEncoding()))
        return false;
    const log4cxx::LayoutPtr layout = file->getLayout();
    if (!layout) return false;
    auto pattern = std::make_shared<LinePattern>();
    const log4cxx::Layout& kind = *layout;
    if (typeid(kind) == typeid(log4cxx::PatternLayout)) {
        auto patternLayout = std::dynamic_pointer_cast<log4cxx::PatternLayout>(layout);
        if (!patternLayout || !pattern->parse(patternLayout->getConversionPattern())) return false;
    } else if (typeid(kind) == typeid(log4cxx::SimpleLayout)) {
        pattern->simple();
    } else {
        return false;
    }
    std::string path = file->getFile();
    if (path.empty()) return false;
    if (path[0] != '/') {
        path = resolvedPath(file.get()); // relative to the folder it was opened in
        if (path.empty()) return false;
    }
    target.sink = sinkFor(appender.get(), path);
    if (!target.sink) return false;
    target.appender = file;
    target.pattern = std::move(pattern);
    return true;
}

std::atomic<unsigned>& generation();

namespace watch {
using namespace log4cxx; // the object macros name log4cxx's own types unqualified

// Appenders added or removed in code (a host configuring log4cxx itself) change the plans.
class AppenderWatch : public virtual spi::HierarchyEventListener {
public:
    DECLARE_LOG4CXX_OBJECT(AppenderWatch)
    BEGIN_LOG4CXX_CAST_MAP()
    LOG4CXX_CAST_ENTRY(spi::HierarchyEventListener)
    END_LOG4CXX_CAST_MAP()
    void addAppenderEvent(const Logger*, const Appender* appender) override
    {
        noteRelativePath(appender);
        generation().fetch_add(1);
    }
    void removeAppenderEvent(const Logger*, const Appender*) override { generation().fetch_add(1); }
};
IMPLEMENT_LOG4CXX_OBJECT(AppenderWatch)
} // namespace watch
using watch::AppenderWatch;

void watchAppenders()
{
    static std::once_flag watching;
    std::call_once(watching, [] {
        try {
            log4cxx::LogManager::getLoggerRepository()->addHierarchyEventListener(std::make_shared<AppenderWatch>());
        } catch (...) {
        }
    });
}

bool plainText(const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
    }
    return true;
}

LinePlan planFor(const LoggerPtr& logger)
{
    watchAppenders();
    LinePlan plan;
    if (!logger) return plan;
    plan.loggerName = logger->getName();
    bool everyOne = true;
    for (LoggerPtr at = logger; at; at = at->getParent()) {
        for (const log4cxx::AppenderPtr& appender : at->getAllAppenders()) {
            LinePlan::Target target;
            if (!targetFor(appender, target)) {
                everyOne = false;
                continue;
            }
            target.owner = at;
            target.attached = appender;
            plan.targets.push_back(std::move(target));
        }
        if (!at->getAdditivity()) break;
    }
    plan.direct = everyOne && !plan.targets.empty() && plainText(plan.loggerName.data(), plan.loggerName.size());
    for (const LinePlan::Target& target : plan.targets) plan.sharedFiles.push_back(target.sink->mutex);
    std::sort(plan.sharedFiles.begin(), plan.sharedFiles.end());
    plan.sharedFiles.erase(std::unique(plan.sharedFiles.begin(), plan.sharedFiles.end()), plan.sharedFiles.end());
    return plan;
}

struct LoggerCache {
    ~LoggerCache()
    {
        t_cacheGone = true;
        SharedConfiguration configuration;
        plans.clear();
        byName.clear();
        root.reset();
    }
    unsigned generation = 0;
    std::unordered_map<std::string, LoggerPtr> byName;
    LoggerPtr root;
    std::unordered_map<std::string, LinePlan> plans;
    std::string line;
    std::time_t second = -1;
    std::tm local{};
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

std::atomic<unsigned>& generation() { return g_generation; }

LoggerCache& threadCache()
{
    thread_local LoggerCache cache;
    const unsigned gen = g_generation.load(std::memory_order_acquire);
    if (cache.generation != gen) {
        SharedConfiguration configuration;
        cache.byName.clear();
        cache.root.reset();
        cache.plans.clear();
        cache.generation = gen;
    }
    return cache;
}

// Returned by reference: copying the shared pointer would make every thread bump one
// reference count, and the check would stop scaling across threads.
const LoggerPtr& loggerFor(const std::string& name)
{
    if (t_cacheGone) return lateLoggerFor(name);
    LoggerCache& cache = threadCache();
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
                applyAlone([this] {
                    const auto status = log4cxx::xml::DOMConfigurator::configure(m_path);
                    g_generation.fetch_add(1, std::memory_order_acq_rel);
                    return status;
                });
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

const std::string* levelName(const log4cxx::LevelPtr& level)
{
    static const std::string* const names = new std::string[5]{"DEBUG", "INFO", "WARN", "ERROR", "FATAL"}; // kept past exit
    const Levels& l = levels();
    if (level == l.debug) return &names[0];
    if (level == l.info) return &names[1];
    if (level == l.warn) return &names[2];
    if (level == l.error) return &names[3];
    if (level == l.fatal) return &names[4];
    return nullptr;
}

// True when the line was written here; false leaves it to log4cxx, with the plan whose
// shared files it is to hold meanwhile (null: none). The caller holds SharedConfiguration.
bool writeDirect(const log4cxx::LevelPtr& level, const std::string& logger, const char* file, int line,
                 const std::string& message, const LinePlan*& fallback)
{
    fallback = nullptr;
    if (t_cacheGone) return false;
    const std::string* name = levelName(level);
    if (!name) return false;
    LoggerCache& cache = threadCache();
    auto it = cache.plans.find(logger);
    if (it == cache.plans.end()) {
        const LoggerPtr& target = loggerFor(logger);
        if (cache.plans.size() > 4096) cache.plans.clear();
        it = cache.plans.emplace(logger, planFor(target)).first;
    }
    const LinePlan& plan = it->second;
    fallback = &plan;
    if (!plan.direct) return false;
    const char* f = file ? file : "";
    if (!plainText(message.data(), message.size()) || !plainText(f, std::strlen(f))) return false;
    // Appenders taken away in code tell no one (a reset of the configuration): the plan holds
    // while each of its appenders is still where it was found.
    for (const LinePlan::Target& target : plan.targets)
        if (!target.owner->isAttached(target.attached)) {
            cache.plans.erase(it);
            fallback = nullptr;
            return false;
        }
    notify(LogHooks::LineChosen);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != cache.second) {
        const std::time_t second = now.tv_sec;
        if (!::localtime_r(&second, &cache.local)) return false;
        cache.second = now.tv_sec;
    }
    const LineParts parts{*name, plan.loggerName, f, line, message, cache.local, static_cast<int>(now.tv_nsec / 1000000)};
    const LinePattern* formatted = nullptr;
    for (const LinePlan::Target& target : plan.targets) {
        if (!target.appender->isAsSevereAsThreshold(level)) continue;
        if (formatted != target.pattern.get()) {
            cache.line.clear();
            target.pattern->format(cache.line, parts);
            formatted = target.pattern.get();
        }
        target.sink->write(cache.line);
    }
    return true;
}

void write(const log4cxx::LevelPtr& level, const std::string& logger, const char* file, const char* function,
           int line, const std::string& message)
{
    try {
        // Held until the line is written: an apply waits for it, and it never goes through a
        // plan an apply has made stale meanwhile.
        SharedConfiguration configuration;
        const LinePlan* fallback = nullptr;
        if (writeDirect(level, logger, file, line, message, fallback)) return;
        // Copied: looking the logger up may drop this thread's plans.
        std::vector<std::shared_ptr<std::mutex>> shared;
        if (fallback) shared = fallback->sharedFiles;
        const LoggerPtr& target = loggerFor(logger);
        std::vector<std::unique_lock<std::mutex>> holding;
        holding.reserve(shared.size());
        for (const auto& fileLock : shared) holding.emplace_back(*fileLock);
        const char* f = file ? file : "";
        log4cxx::spi::LocationInfo where(f, f, function ? function : "", line);
        notify(LogHooks::LineChosen);
        // Our texts are UTF-8 already; the LogString form takes them as they are instead of
        // converting from the locale's charset (which turns them into "?" in the C locale).
        target->forcedLogLS(level, message, where);
    } catch (...) {
        // A failing appender must not take its caller down.
    }
}

} // namespace

void LogHooks::set(Hook hook) { g_hook.store(hook, std::memory_order_release); }

int Log::init(const char* path)
{
    if (g_initialised.exchange(true)) return 0;
    watchAppenders(); // before any appender is attached: relative file names are noted then
    // A thread's cache lets go of its appenders under the shared lock as the thread ends; a
    // process that ends without uninit leaves the appenders to log4cxx's own end, which takes
    // no lock of ours. Taking the lock once at exit, before that end (registered after log4cxx
    // made its own), orders those threads' last releases before the appenders go (a thread's
    // end reaches the main thread only through waits the sanitizers cannot see). Bounded: a
    // lock held at exit, by this thread too, is not waited for.
    static std::once_flag atExit;
    std::call_once(atExit, [] {
        std::atexit([] {
            for (int i = 0; i < 100; ++i) {
                if (configurationLock().try_lock()) {
                    configurationLock().unlock();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    });
    const std::string file = path ? std::string(path) : std::string("./config.xml");
    if (file.empty()) return 0; // an empty name configures nothing
    try {
        if (!fileExists(file)) {
            // Not an error: the watch below applies the file once it appears.
            std::cerr << "log configuration \"" << file << "\" not found; watching for it" << std::endl;
        } else {
            const auto status = applyAlone([&file] {
                const auto configured = log4cxx::xml::DOMConfigurator::configure(file);
                g_generation.fetch_add(1, std::memory_order_acq_rel);
                return configured;
            });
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
    g_generation.fetch_add(1, std::memory_order_acq_rel); // no line is written past the appenders' close
    try {
        applyAlone([] {
            log4cxx::LogManager::shutdown();
            return true;
        });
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
