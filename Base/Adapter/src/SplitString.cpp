#include <QV/Base/Adapter/SplitString.h>

#include <QV/Base/Common/Utils.h>

namespace QV {
namespace Base {
namespace Adapter {

int splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces,
                const std::string& replacement)
{
    pieces.clear();
    if (text.empty() || delimiter.empty()) return 0;
    std::string::size_type begin = 0;
    for (;;) {
        std::string::size_type end = text.find(delimiter, begin);
        std::string piece = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        Common::Utils::trim(piece);
        if (!piece.empty())
            pieces.push_back(piece);
        else if (!replacement.empty())
            pieces.push_back(replacement);
        if (end == std::string::npos) break;
        begin = end + delimiter.size();
    }
    return static_cast<int>(pieces.size());
}

} // namespace Adapter
} // namespace Base
} // namespace QV
