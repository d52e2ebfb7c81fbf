#pragma once

#include <QV/Base/Common/LogMacros.h>

#include <chrono>
#include <string>

// As QV_LOG_INFO_SPARSE, for a site reached all day several times a second (price and order
// pushes, the refreshes they cause): at most `perMinute` lines a minute get through at the
// site, and the next line written counts the rest.
#define QV_LOG_INFO_FEW(logger, perMinute, ...)                                                \
    do {                                                                                       \
        static ::QV::Base::Common::detail::LogBudget qvLogBudget_(perMinute);                  \
        const std::string& qvLogName_ = (logger);                                              \
        long long qvLeftOut_ = 0;                                                              \
        if (::QV::Base::Common::Log::isInfoEnabled(qvLogName_)                                 \
            && qvLogBudget_.takeAt(std::chrono::duration_cast<std::chrono::minutes>(           \
                                       std::chrono::steady_clock::now().time_since_epoch())    \
                                       .count(),                                               \
                   qvLeftOut_)) {                                                              \
            ::QV::Base::Common::Log::info(qvLogName_,                                          \
                ::QV::Base::Common::detail::logFileName(__FILE__), __PRETTY_FUNCTION__,         \
                __LINE__, ::QV::Base::Common::detail::withLeftOut(                              \
                              ::QV::Base::Common::Log::format(__VA_ARGS__), qvLeftOut_));        \
        }                                                                                      \
    } while (0)
