#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// One blocking GET per call on a fresh connection. "https://" is TLS with certificate and
// host-name verification (the system's authorities, plus `caFile` when set); "http://" is
// plain. Connecting and the whole exchange have deadlines, and a body is read only up to a
// cap. Redirections are failures. Any thread; calls share nothing.
class HttpClient {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10000};
        std::chrono::milliseconds totalTimeout{60000};
        std::size_t maxBody = 256u << 20;
        std::string caFile;
    };

    // Splits an "http://" or "https://" URL (case-sensitive, at position 0) into host, port
    // and path: the path from the first '/' after the scheme ("/" without one), the port
    // after a ':' before the path (80 for http, 443 for https without one). False on
    // failure (unlike the historic form, which returned true on failure).
    static bool parse_url(const std::string& url, std::string& host, std::string& port, std::string& path);

    // 0 with the body; 1 with "parse_url function fail."; 2 with the failure's text:
    // "Invalid response", "Response returned with status code N", "Exception: ...".
    static int httpGetUrl(const std::string& url, std::string& text, const Options& options);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
