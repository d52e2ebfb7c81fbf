#pragma once

// Text helpers of the LTS adapters: kit fields are read within their arrays and written
// zero-terminated; records that held a secret are wiped after use.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace LtsText {

// Items of a ";" list, trimmed of blanks, empty items dropped.
inline std::vector<std::string> splitTrimmed(const std::string& list, char separator = ';')
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = list.find(separator, start);
        std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto first = item.find_first_not_of(" \t\r\n");
        const auto last = item.find_last_not_of(" \t\r\n");
        if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

template <std::size_t N>
std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

template <std::size_t N>
void copyField(char (&to)[N], const std::string& from)
{
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

template <std::size_t N, std::size_t M>
void copyText(char (&to)[N], const char (&from)[M])
{
    std::memset(to, 0, N);
    std::memcpy(to, from, std::min(strnlen(from, M), N - 1));
}

inline void wipe(void* p, std::size_t n)
{
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--) *b++ = 0;
}

} // namespace LtsText
} // namespace Adapter
} // namespace Base
} // namespace QV
