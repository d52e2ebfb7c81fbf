#include <QV/Base/Rpc/AddressList.h>

#include <cctype>

namespace QV {
namespace Base {
namespace Rpc {

// Same rules as Utils::parseUrl of the common library (blank-only trim, scheme, "//",
// host, ":" and a decimal port), kept here because TradeGate compiles this code in without
// the common library's utilities.
bool AddressList::parseEntry(const std::string& entry, std::string& host, int& port)
{
    const auto colon = entry.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    if (entry.compare(colon + 1, 2, "//") != 0) return false;
    std::string rest = entry.substr(colon + 3);
    std::string h;
    if (!rest.empty() && rest[0] == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos || close == 1) return false;
        h = rest.substr(1, close - 1);
        rest.erase(0, close + 1);
        if (rest.empty() || rest[0] != ':') return false;
        rest.erase(0, 1);
    } else {
        const auto hostColon = rest.find(':');
        if (hostColon == std::string::npos || hostColon == 0) return false;
        h = rest.substr(0, hostColon);
        rest.erase(0, hostColon + 1);
    }
    long value = 0;
    std::size_t i = 0;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && value <= 65535) {
        value = value * 10 + (rest[i] - '0');
        ++i;
    }
    if (i == 0 || value > 65535) return false;
    if (i < rest.size() && rest[i] != '/' && rest[i] != '?') return false;
    host = h;
    port = static_cast<int>(value);
    return true;
}

std::vector<std::string> AddressList::split(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        const auto first = piece.find_first_not_of(' ');
        if (first != std::string::npos) {
            const auto last = piece.find_last_not_of(' ');
            pieces.push_back(piece.substr(first, last - first + 1));
        }
        start = end + 1;
    }
    return pieces;
}

void AddressList::parse(const std::string& text, std::vector<std::string>& hosts, std::vector<int>& ports)
{
    for (const std::string& piece : split(text)) {
        std::string host;
        int port = 0;
        if (parseEntry(piece, host, port)) {
            hosts.push_back(host);
            ports.push_back(port);
        }
    }
}

} // namespace Rpc
} // namespace Base
} // namespace QV
