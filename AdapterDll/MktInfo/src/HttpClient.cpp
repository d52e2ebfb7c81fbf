#include "HttpClient.h"

#include <curl/curl.h>

#include <mutex>

namespace QV {
namespace Base {
namespace Adapter {

namespace {
struct Sink {
    std::string* body;
    std::size_t cap;
    bool overflow = false;
};

std::size_t onData(char* data, std::size_t size, std::size_t count, void* user)
{
    Sink* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->body->size() + n > sink->cap) {
        sink->overflow = true;
        return 0; // ends the transfer
    }
    sink->body->append(data, n);
    return n;
}

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

bool HttpClient::parse_url(const std::string& url, std::string& host, std::string& port, std::string& path)
{
    std::size_t s;
    std::string defaultPort;
    if (url.compare(0, 7, "http://") == 0) {
        s = 7;
        defaultPort = "80";
    } else if (url.compare(0, 8, "https://") == 0) {
        s = 8;
        defaultPort = "443";
    } else {
        return false;
    }
    std::size_t pathStart = url.find('/', s);
    if (pathStart == std::string::npos) {
        path = "/";
        pathStart = url.size();
    } else {
        path = url.substr(pathStart);
    }
    const std::size_t colon = url.find(':', s);
    std::size_t hostEnd = pathStart;
    if (colon == std::string::npos || colon >= pathStart) {
        port = defaultPort;
    } else {
        port = url.substr(colon + 1, pathStart - colon - 1);
        hostEnd = colon;
    }
    host = url.substr(s, hostEnd - s);
    return true;
}

int HttpClient::httpGetUrl(const std::string& url, std::string& text, const Options& options)
{
    std::string host, port, path;
    if (!parse_url(url, host, port, path)) {
        text = "parse_url function fail.";
        return 1;
    }
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        text = "Exception: cannot make a transfer";
        return 2;
    }
    std::string body;
    Sink sink{&body, options.maxBody};
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr); // the body as sent, no decoding
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (sink.overflow) {
        text = "Exception: the response body exceeds " + std::to_string(options.maxBody) + " bytes";
        return 2;
    }
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && status == 0 && error[0] && std::string(error).find("HTTP/0.9") != std::string::npos) {
        text = "Invalid response";
        return 2;
    }
    if (rc == CURLE_WEIRD_SERVER_REPLY) {
        text = "Invalid response";
        return 2;
    }
    if (rc != CURLE_OK) {
        text = std::string("Exception: ") + (error[0] ? error : curl_easy_strerror(rc));
        return 2;
    }
    if (status != 200) {
        text = "Response returned with status code " + std::to_string(status);
        return 2;
    }
    text.swap(body);
    return 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
