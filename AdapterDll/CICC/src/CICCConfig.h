#pragma once

#include <cstdint>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// The adapter's settings, read from "/tradeAddrs" as "key=value" pairs separated by ";":
// address (tcp://host:port), senderCompID, targetCompID, account, logDir, specPath.
struct CICCConfig {
    std::string host;
    uint16_t port = 0;
    std::string senderCompID;
    std::string targetCompID;
    std::string account;
    std::string logDir;
    std::string specPath;
    int heartbeatSeconds = 20;
    int reconnectSeconds = 60;

    static CICCConfig read(const std::string& text);
    // False (with the reason) when a value would break the settings text or cannot work.
    bool check(std::string& why) const;
    // The QuickFIX session settings; the store and log folders under logDir.
    std::string settingsText() const;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
