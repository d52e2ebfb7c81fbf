#pragma once

#include <QV/Base/Common/Log.h>

#include <atomic>
#include <chrono>
#include <string>

// The calling pattern of every log site in one place: check the level, format only when
// it is enabled, then write with the source file's name, the function signature and line.
//   QV_LOG_INFO("QV", "connected to %s:%d", host.c_str(), port);

namespace QV {
namespace Base {
namespace Common {
namespace detail {
constexpr const char* logFileName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    return name;
}

// The budget of one log site that pushes and refreshes reach many times a second: a few
// lines a second get through, the rest are counted and the next line that gets through
// says how many were left out. Any thread.
class LogBudget {
public:
    explicit LogBudget(int perSecond) : m_perSecond(perSecond) {}

    // True when a line may be written now; `leftOut` is then the count of the lines left out
    // since the last one written.
    bool take(long long& leftOut)
    {
        return takeAt(std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count(),
                      leftOut);
    }
    // The same with the budget counted a minute at a time (sites reached all day).
    bool takeThisMinute(long long& leftOut)
    {
        return takeAt(std::chrono::duration_cast<std::chrono::minutes>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count(),
                      leftOut);
    }
    // The same in a given steady window (a second or a minute; tests drive the clock).
    bool takeAt(long long window, long long& leftOut) { return takeAt(window, m_perSecond, leftOut); }
    // With a limit set by the caller for this window (one that tests can change meanwhile).
    bool takeAt(long long window, int limit, long long& leftOut)
    {
        long long current = m_window.load(std::memory_order_relaxed);
        if (current != window && m_window.compare_exchange_strong(current, window)) m_used.store(0);
        if (m_used.fetch_add(1) < limit) {
            leftOut = m_leftOut.exchange(0);
            return true;
        }
        m_leftOut.fetch_add(1);
        return false;
    }

private:
    const int m_perSecond;
    std::atomic<long long> m_window{0};
    std::atomic<int> m_used{0};
    std::atomic<long long> m_leftOut{0};
};

inline std::string withLeftOut(std::string text, long long leftOut)
{
    if (leftOut > 0) text += " (" + std::to_string(leftOut) + " similar lines left out)";
    return text;
}
} // namespace detail
} // namespace Common
} // namespace Base
} // namespace QV

#define QV_LOG_AT(level, check, logger, ...)                                                   \
    do {                                                                                       \
        const std::string& qvLogName_ = (logger);                                              \
        if (::QV::Base::Common::Log::check(qvLogName_)) {                                      \
            ::QV::Base::Common::Log::level(qvLogName_,                                         \
                ::QV::Base::Common::detail::logFileName(__FILE__), __PRETTY_FUNCTION__,         \
                __LINE__, ::QV::Base::Common::Log::format(__VA_ARGS__));                       \
        }                                                                                      \
    } while (0)

#define QV_LOG_DEBUG(logger, ...) QV_LOG_AT(debug, isDebugEnabled, std::string(logger), __VA_ARGS__)
#define QV_LOG_INFO(logger, ...) QV_LOG_AT(info, isInfoEnabled, std::string(logger), __VA_ARGS__)
#define QV_LOG_WARN(logger, ...) QV_LOG_AT(warn, isWarnEnabled, std::string(logger), __VA_ARGS__)
#define QV_LOG_ERROR(logger, ...) QV_LOG_AT(error, isErrorEnabled, std::string(logger), __VA_ARGS__)
#define QV_LOG_FATAL(logger, ...) QV_LOG_AT(fatal, isFatalEnabled, std::string(logger), __VA_ARGS__)

// As QV_LOG_INFO, for a site reached on every push or refresh: at most `perSecond` lines a
// second at this site, the rest counted into the next line written.
// The line of a site with a budget: `takeCall` is the budget's member that decides (take or
// takeThisMinute).
#define QV_LOG_INFO_BUDGETED_(logger, limit, takeCall, ...)                                    \
    do {                                                                                       \
        static ::QV::Base::Common::detail::LogBudget qvLogBudget_(limit);                      \
        const std::string& qvLogName_ = (logger);                                              \
        long long qvLeftOut_ = 0;                                                              \
        if (::QV::Base::Common::Log::isInfoEnabled(qvLogName_) && qvLogBudget_.takeCall(qvLeftOut_)) { \
            ::QV::Base::Common::Log::info(qvLogName_,                                          \
                ::QV::Base::Common::detail::logFileName(__FILE__), __PRETTY_FUNCTION__,         \
                __LINE__, ::QV::Base::Common::detail::withLeftOut(                              \
                              ::QV::Base::Common::Log::format(__VA_ARGS__), qvLeftOut_));        \
        }                                                                                      \
    } while (0)

#define QV_LOG_INFO_SPARSE(logger, perSecond, ...) QV_LOG_INFO_BUDGETED_(logger, perSecond, take, __VA_ARGS__)
