#include <PlatformOs/Companions.h>

#include <algorithm>
#include <cctype>

namespace PlatformOs {

std::string programFileName(const std::string& windowsName)
{
    static const std::string kExe = ".exe";
    if (windowsName.size() > kExe.size()) {
        const std::string tail = windowsName.substr(windowsName.size() - kExe.size());
        if (std::equal(tail.begin(), tail.end(), kExe.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
            return windowsName.substr(0, windowsName.size() - kExe.size());
    }
    return windowsName;
}

std::string companionProgram(const std::string& folder, const std::string& windowsName)
{
    const std::string name = programFileName(windowsName);
    if (folder.empty() || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::string();
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

} // namespace PlatformOs
