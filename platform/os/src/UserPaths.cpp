#include <PlatformOs/UserPaths.h>

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace PlatformOs {

std::string configHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        std::string path(xdg);
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    const char* home = std::getenv("HOME");
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = getpwuid(getuid())) {
        if (pw->pw_dir) base = pw->pw_dir;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/.config";
}

std::string safePathComponent(const std::string& name)
{
    static const char hex[] = "0123456789ABCDEF";
    const bool dots = name.empty() || name == "." || name == "..";
    std::string out;
    for (unsigned char c : name) {
        // Bytes of multi-byte UTF-8 characters stay: none of them is "/" or a control byte.
        const bool plain = c >= 0x80 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '@' || c == '+' || c == '-';
        if (plain && !dots) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return name.empty() ? std::string("%") : out;
}

} // namespace PlatformOs
