#include "CICCConfig.h"

#include <QV/Base/Adapter/SplitString.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
// Splits at every run of the separator.
std::vector<std::string> pieces(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (c == separator) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

bool hasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}
} // namespace

CICCConfig CICCConfig::read(const std::string& text)
{
    CICCConfig c;
    for (const std::string& pair : pieces(text, ';')) {
        const std::vector<std::string> kv = pieces(pair, '=');
        if (kv.size() < 2) continue;
        const std::string& key = kv[0];
        const std::string& value = kv[1];
        if (key == "address") {
            const std::vector<std::string> parts = pieces(value, '/');
            if (parts.size() >= 2) {
                const std::vector<std::string> hp = pieces(parts[1], ':');
                if (!hp.empty()) c.host = hp[0];
                if (hp.size() >= 2) {
                    const long port = std::strtol(hp[1].c_str(), nullptr, 10);
                    c.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
                }
            }
        } else if (key == "senderCompID") {
            c.senderCompID = value;
        } else if (key == "targetCompID") {
            c.targetCompID = value;
        } else if (key == "account") {
            c.account = value;
        } else if (key == "logDir") {
            c.logDir = value;
        } else if (key == "specPath") {
            c.specPath = value;
        }
    }
    return c;
}

bool CICCConfig::check(std::string& why) const
{
    for (const std::string* v : {&host, &senderCompID, &targetCompID, &account, &logDir, &specPath})
        if (hasLineBreak(*v)) {
            why = "a setting holds a line break";
            return false;
        }
    if (host.empty() || port == 0) {
        why = "address must be tcp://host:port";
        return false;
    }
    if (senderCompID.empty() || targetCompID.empty()) {
        why = "senderCompID and targetCompID are needed";
        return false;
    }
    return true;
}

std::string CICCConfig::settingsText() const
{
    const std::string dir = logDir.empty() ? std::string(".") : logDir;
    const std::string sep = dir.back() == '/' ? "" : "/";
    std::ostringstream s;
    s << "[DEFAULT]\n"
      << "BeginString = FIX.4.2\n"
      << "DataDictionary = " << specPath << "\n"
      << "FileLogPath = " << dir << sep << "cicc_log\n"
      << "FileStorePath = " << dir << sep << "cicc_store\n"
      << "StartTime = 00:00:00\n"
      << "EndTime = 23:59:59\n"
      << "PersistMessages = Y\n"
      << "UseDataDictionary = Y\n"
      << "CheckLatency = Y\n"
      << "ValidateLengthAndChecksum = Y\n"
      << "ValidateFieldsOutOfOrder = Y\n"
      << "ValidateFieldsHaveValues = Y\n"
      << "ValidateUserDefinedFields = Y\n"
      // QuickFIX's initiator takes its reconnect interval from the defaults only.
      << "ReconnectInterval = " << reconnectSeconds << "\n"
      << "[SESSION]\n"
      << "ConnectionType = initiator\n"
      << "TargetCompID = " << targetCompID << "\n"
      << "ResetOnLogon = Y\n"
      << "SenderCompID = " << senderCompID << "\n"
      << "SocketConnectHost = " << host << "\n"
      << "SocketConnectPort = " << port << "\n"
      << "HeartBtInt = " << heartbeatSeconds << "\n";
    return s.str();
}

} // namespace Adapter
} // namespace Base
} // namespace QV
