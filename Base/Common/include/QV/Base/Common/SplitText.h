#pragma once

#include <QV/Base/Common/Utils.h>

#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Cuts text at every separator, strips the blanks of each piece and drops the empty ones,
// so runs of separators count as one. Shared by the URL query, the configuration paths,
// the console's command words and the market-data parser's small text files.
inline std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(start, end - start);
        if (!Utils::trim(piece).empty()) pieces.push_back(std::move(piece));
        start = end + 1;
    }
    return pieces;
}

} // namespace Common
} // namespace Base
} // namespace QV
