#pragma once

// Log lines of the agent adapters: the root logger, source name "AdapterTradeAgent",
// formatted only when the level is enabled.
#include <QV/Base/Common/Log.h>

#define QV_AGENT_LOG(level, check, ...)                                                                 \
    do {                                                                                                \
        if (::QV::Base::Common::Log::check(std::string())) {                                            \
            ::QV::Base::Common::Log::level(std::string(), "AdapterTradeAgent", __PRETTY_FUNCTION__, __LINE__, \
                                           ::QV::Base::Common::Log::format(__VA_ARGS__));              \
        }                                                                                               \
    } while (0)

#define AGENT_LOG_DEBUG(...) QV_AGENT_LOG(debug, isDebugEnabled, __VA_ARGS__)
#define AGENT_LOG_INFO(...) QV_AGENT_LOG(info, isInfoEnabled, __VA_ARGS__)
#define AGENT_LOG_WARN(...) QV_AGENT_LOG(warn, isWarnEnabled, __VA_ARGS__)
#define AGENT_LOG_ERROR(...) QV_AGENT_LOG(error, isErrorEnabled, __VA_ARGS__)
