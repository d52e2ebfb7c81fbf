#include "SecretMask.h"

#include <cctype>

namespace SarvikCoreDetail {

namespace {

// Index just past the string literal that starts at the quote at `i`, or `n` when unterminated.
std::size_t skipString(const char* s, std::size_t i, std::size_t n)
{
    for (++i; i < n; ++i) {
        if (s[i] == '\\') {
            ++i;
        } else if (s[i] == '"') {
            return i + 1;
        }
    }
    return n;
}

std::size_t skipSpace(const char* s, std::size_t i, std::size_t n)
{
    while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

} // namespace

bool isSecretKey(const std::string& key)
{
    std::string k;
    k.reserve(key.size());
    for (char c : key) {
        if (c != '_' && c != '-') k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    if (k.size() >= 4 && k.compare(k.size() - 4, 4, "type") == 0) return false;
    static const char* const kParts[] = {"password", "passwd", "pwd", "token", "sessionid", "session",
                                         "verifycode", "verificationcode", "authcode", "captcha", "secret",
                                         "smscode", "pincode", "keycode"};
    for (const char* part : kParts) {
        if (k.find(part) != std::string::npos) return true;
    }
    return false;
}

std::string maskSecrets(const char* s, std::size_t n)
{
    std::string out;
    out.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (s[i] != '"') {
            out.push_back(s[i++]);
            continue;
        }
        const std::size_t end = skipString(s, i, n);
        out.append(s + i, end - i);
        std::size_t after = skipSpace(s, end, n);
        if (end >= n || after >= n || s[after] != ':' || end - i < 2) {
            i = end;
            continue;
        }
        const std::string key(s + i + 1, end - i - 2);
        if (!isSecretKey(key)) {
            i = end;
            continue;
        }
        out.append(s + end, after + 1 - end); // spaces and ':'
        std::size_t v = skipSpace(s, after + 1, n);
        out.append(s + after + 1, v - after - 1);
        if (v < n && s[v] == '"') {
            v = skipString(s, v, n);
        } else {
            // A number, literal or nested value up to the next separator at this level.
            int depth = 0;
            while (v < n) {
                const char c = s[v];
                if (c == '"') {
                    v = skipString(s, v, n);
                    continue;
                }
                if (c == '{' || c == '[') ++depth;
                if (c == '}' || c == ']') {
                    if (depth == 0) break;
                    --depth;
                }
                if (c == ',' && depth == 0) break;
                ++v;
            }
        }
        out.append("\"***\"");
        i = v;
    }
    return out;
}

} // namespace SarvikCoreDetail
