#pragma once

#include <QV/Base/Common/Export.h>

#include <string>

namespace QV {
namespace Base {
namespace Common {

// Starts and ends the library; reference-counted, so several users in one process share
// one logging set-up. The first call's configuration file wins (null: "./config.xml").
// The first call also sets the program's character locale (setProgramLocale).
// Any thread.
QV_COMMON_API void commonLibInit(const char* logConfigPath);
QV_COMMON_API void commonLibUninit();

// The logging facade over log4cxx. Callers check the level first, format only when it is
// enabled, then write (the write functions do not check the level again). The empty
// logger name stands for the root logger. Check, format and write: any thread.
class QV_COMMON_API Log {
public:
    Log() = delete;

    // 0, or -1 when the configuration could not be applied (the reason goes to stderr).
    static int init(const char* path);
    static int uninit();

    // How often the configuration file is checked for changes (default 8000 ms).
    static void setWatchPeriod(int milliseconds);

    // printf rules into an 8 KiB buffer: at most 8191 characters, never fails.
    static std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    static bool isDebugEnabled(const std::string& logger);
    static bool isInfoEnabled(const std::string& logger);
    static bool isWarnEnabled(const std::string& logger);
    static bool isErrorEnabled(const std::string& logger);
    static bool isFatalEnabled(const std::string& logger);

    static void debug(const std::string& logger, const char* file, const char* function, int line, const std::string& message);
    static void info(const std::string& logger, const char* file, const char* function, int line, const std::string& message);
    static void warn(const std::string& logger, const char* file, const char* function, int line, const std::string& message);
    static void error(const std::string& logger, const char* file, const char* function, int line, const std::string& message);
    static void fatal(const std::string& logger, const char* file, const char* function, int line, const std::string& message);
};

} // namespace Common
} // namespace Base
} // namespace QV
