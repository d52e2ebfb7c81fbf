#pragma once

#include <QV/Base/Common/Log.h>

#include <string>

// The trading page's lines in the terminal's log.
inline void pageInfo(const char* function, int line, const std::string& text)
{
    using QV::Base::Common::Log;
    if (Log::isInfoEnabled(std::string())) Log::info(std::string(), "SarvikAppTrading", function, line, text);
}

inline void pageFatal(const char* function, int line, const std::string& text)
{
    using QV::Base::Common::Log;
    if (Log::isFatalEnabled(std::string())) Log::fatal(std::string(), "SarvikAppTrading", function, line, text);
}
