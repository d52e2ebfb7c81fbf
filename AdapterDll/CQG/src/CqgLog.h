#pragma once

// The plug-in's log lines: root logger, the level tested first, source name "AdapterCQG".

#include <QV/Base/Common/Log.h>

#include <string>

#define CQG_LOG_AT(level, check, ...)                                                                            \
    do {                                                                                                         \
        if (::QV::Base::Common::Log::check(std::string())) {                                                    \
            ::QV::Base::Common::Log::level(std::string(), "AdapterCQG", __PRETTY_FUNCTION__, __LINE__,          \
                                           ::QV::Base::Common::Log::format(__VA_ARGS__));                       \
        }                                                                                                        \
    } while (0)

#define CQG_LOG_INFO(...) CQG_LOG_AT(info, isInfoEnabled, __VA_ARGS__)
#define CQG_LOG_WARN(...) CQG_LOG_AT(warn, isWarnEnabled, __VA_ARGS__)
#define CQG_LOG_ERROR(...) CQG_LOG_AT(error, isErrorEnabled, __VA_ARGS__)
#define CQG_LOG_FATAL(...) CQG_LOG_AT(fatal, isFatalEnabled, __VA_ARGS__)
