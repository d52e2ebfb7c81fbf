#include <QV/Base/Common/Utils.h>

#include <QV/Base/Common/SplitText.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>

namespace QV {
namespace Base {
namespace Common {

namespace {

int exponentOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff);
}

} // namespace

std::string& Utils::ltrim(std::string& text)
{
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    return text;
}

std::string& Utils::rtrim(std::string& text)
{
    const auto last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string& Utils::trim(std::string& text)
{
    return ltrim(rtrim(text));
}

bool Utils::equals(const double& a, const double& b)
{
    if (a == b) return true;
    const double d = a - b;
    const int ed = exponentOf(d);
    return ed + 49 <= exponentOf(b) && ed + 49 <= exponentOf(a);
}

int Utils::compare(const double& a, const double& b)
{
    if (equals(a, b)) return 0;
    return a > b ? 1 : -1;
}

bool Utils::greater(const double& a, const double& b) { return !equals(a, b) && a > b; }
bool Utils::greaterOrEqual(const double& a, const double& b) { return equals(a, b) || a > b; }
bool Utils::less(const double& a, const double& b) { return !equals(a, b) && a < b; }
bool Utils::lessOrEqual(const double& a, const double& b) { return equals(a, b) || a < b; }

bool Utils::isInvalid(const double& value)
{
    static const double invalid = DBL_MAX;
    return equals(value, invalid);
}

double Utils::getInvalidValue() { return DBL_MAX; }

bool Utils::parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port, char separator)
{
    std::string path;
    std::map<std::string, std::string> query;
    return parseUrl(url, scheme, host, port, path, query, separator);
}

bool Utils::parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port, std::string& path,
                     std::map<std::string, std::string>& query, char separator)
{
    std::string rest = url;
    auto colon = rest.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    scheme = rest.substr(0, colon);
    rest.erase(0, colon + 1);

    if (rest.compare(0, 2, "//") != 0) return false;
    rest.erase(0, 2);

    colon = rest.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = rest.substr(0, colon);
    rest.erase(0, colon + 1);

    // Read as atoi does (up to the first non-digit), but without its overflow, and only ports
    // a socket can take: 90000 would otherwise reach the connection cut to 16 bits.
    const long number = std::strtol(rest.c_str(), nullptr, 10);
    if (number < 0 || number > 65535) return false;
    port = static_cast<int>(number);

    const auto slash = rest.find('/');
    if (slash == std::string::npos) {
        path.clear();
        query.clear();
        return true;
    }
    rest.erase(0, slash + 1);
    const auto mark = rest.find('?');
    if (mark == std::string::npos) {
        path = rest;
        query.clear();
        return true;
    }
    path = rest.substr(0, mark);
    const std::vector<std::string> pieces = splitTrimmed(rest.substr(mark + 1), separator);
    const std::set<std::string> ordered(pieces.begin(), pieces.end());
    for (const std::string& piece : ordered) {
        const std::vector<std::string> kv = splitTrimmed(piece, '=');
        if (kv.empty()) continue;
        if (kv.size() == 1) {
            query.emplace(kv[0], std::string());
        } else {
            query[kv[0]] = kv[1];
        }
    }
    return true;
}

std::vector<std::string> Utils::getIpListFromDNS(const std::string& host)
{
    std::vector<std::string> result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return result;
    for (addrinfo* a = list; a; a = a->ai_next) {
        char text[INET6_ADDRSTRLEN] = {0};
        const void* where = nullptr;
        if (a->ai_family == AF_INET) {
            where = &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
        } else if (a->ai_family == AF_INET6) {
            where = &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr;
        } else {
            continue;
        }
        if (::inet_ntop(a->ai_family, where, text, sizeof text)) result.emplace_back(text);
    }
    ::freeaddrinfo(list);
    return result;
}

std::string Utils::getIpFromDNS(const std::string& host)
{
    const auto list = getIpListFromDNS(host);
    return list.empty() ? std::string() : list.front();
}

} // namespace Common
} // namespace Base
} // namespace QV
