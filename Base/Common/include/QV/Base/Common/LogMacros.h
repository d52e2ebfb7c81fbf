#pragma once

#include <QV/Base/Common/Log.h>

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
