#pragma once

// The plug-in's log lines: root logger, the level tested first, source name "AdapterCTP".

#include <QV/Base/Common/Log.h>

#include <string>

#define CTP_LOG_AT(level, check, ...)                                                                            \
    do {                                                                                                         \
        if (::QV::Base::Common::Log::check(std::string())) {                                                    \
            ::QV::Base::Common::Log::level(std::string(), "AdapterCTP", __PRETTY_FUNCTION__, __LINE__,          \
                                           ::QV::Base::Common::Log::format(__VA_ARGS__));                       \
        }                                                                                                        \
    } while (0)

#define CTP_LOG_DEBUG(...) CTP_LOG_AT(debug, isDebugEnabled, __VA_ARGS__)
#define CTP_LOG_INFO(...) CTP_LOG_AT(info, isInfoEnabled, __VA_ARGS__)
#define CTP_LOG_WARN(...) CTP_LOG_AT(warn, isWarnEnabled, __VA_ARGS__)
#define CTP_LOG_ERROR(...) CTP_LOG_AT(error, isErrorEnabled, __VA_ARGS__)
