#pragma once

// Small text helpers the adapter's sources share.

#include <cstdlib>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace vozud {

// Every log line of the adapter goes to the root logger.
inline const char* const kLog = "";

// Cut at `separator`, each item trimmed of blanks, empty items dropped.
inline std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> items;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        std::string item = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const auto b = item.find_first_not_of(' ');
        const auto e = item.find_last_not_of(' ');
        if (b != std::string::npos) items.push_back(item.substr(b, e - b + 1));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return items;
}

// atoi of `count` characters at `at`; 0 past the end.
inline int digits(const std::string& text, std::size_t at, std::size_t count)
{
    return at < text.size() ? std::atoi(text.substr(at, count).c_str()) : 0;
}

} // namespace vozud
} // namespace Adapter
} // namespace Base
} // namespace QV
