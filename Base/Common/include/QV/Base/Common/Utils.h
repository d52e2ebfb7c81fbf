#pragma once

#include <QV/Base/Common/Export.h>

#include <map>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Common {

// Text, double and address helpers shared by the framework. Stateless; any thread.
// Prices and quantities use getInvalidValue() for "not set" and are compared through
// equals() and its companions, never with the plain operators.
class QV_COMMON_API Utils {
public:
    Utils() = delete;

    // Blanks are ' ' only; tabs and line ends stay.
    static std::string& ltrim(std::string& text);
    static std::string& rtrim(std::string& text);
    static std::string& trim(std::string& text);

    // Identical, or differing by less than about 2^-48 relative to both values.
    static bool equals(const double& a, const double& b);
    static int compare(const double& a, const double& b);
    static bool greater(const double& a, const double& b);
    static bool greaterOrEqual(const double& a, const double& b);
    static bool less(const double& a, const double& b);
    static bool lessOrEqual(const double& a, const double& b);
    static bool isInvalid(const double& value);
    static double getInvalidValue();

    // scheme://host:port[/path[?k=v<sep>k=v]]; the port is required and 0..65535.
    static bool parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port, char separator);
    static bool parseUrl(const std::string& url, std::string& scheme, std::string& host, int& port, std::string& path,
                         std::map<std::string, std::string>& query, char separator);

    // Blocking resolver look-ups; empty on any failure.
    static std::vector<std::string> getIpListFromDNS(const std::string& host);
    static std::string getIpFromDNS(const std::string& host);
};

} // namespace Common
} // namespace Base
} // namespace QV
