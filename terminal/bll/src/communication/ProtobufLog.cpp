#include "ProtobufLog.h"

#include "LogRateLimit.h"

#include <QV/Base/Common/LogMacros.h>

#include <google/protobuf/stubs/logging.h>

#include <mutex>

namespace NetApi {
namespace NetClient {

namespace {

const char* const kLogger = "";

// Every bad frame can cost a line; a peer decides how many frames are bad.
LogRateLimit& limit()
{
    static LogRateLimit instance(20, std::chrono::seconds(1));
    return instance;
}

void onProtobufLog(google::protobuf::LogLevel level, const char* filename, int line, const std::string& message)
{
    // A fatal line ends the process right after this handler: it always gets through.
    if (level == google::protobuf::LOGLEVEL_FATAL) {
        QV_LOG_FATAL(kLogger, "libprotobuf %s:%d: %s", filename ? filename : "", line, message.c_str());
        return;
    }
    int heldBack = 0;
    if (!limit().allow(LogRateLimit::Clock::now(), heldBack)) return;
    if (heldBack > 0) QV_LOG_ERROR(kLogger, "libprotobuf: %d further lines were not logged", heldBack);
    switch (level) {
    case google::protobuf::LOGLEVEL_INFO:
        QV_LOG_INFO(kLogger, "libprotobuf %s:%d: %s", filename ? filename : "", line, message.c_str());
        break;
    case google::protobuf::LOGLEVEL_WARNING:
        QV_LOG_WARN(kLogger, "libprotobuf %s:%d: %s", filename ? filename : "", line, message.c_str());
        break;
    default:
        QV_LOG_ERROR(kLogger, "libprotobuf %s:%d: %s", filename ? filename : "", line, message.c_str());
        break;
    }
}

} // namespace

void routeProtobufLog()
{
    static std::once_flag once;
    std::call_once(once, [] { google::protobuf::SetLogHandler(&onProtobufLog); });
}

} // namespace NetClient
} // namespace NetApi

namespace {
// Installed when the library loads, before any of its threads parses a message (the handler
// itself is not guarded against a concurrent change).
[[maybe_unused]] const bool routedAtLoad = (NetApi::NetClient::routeProtobufLog(), true);
} // namespace
