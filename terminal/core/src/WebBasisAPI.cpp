#include <SarvikCore/WebBasisAPI.h>

#include "HttpConnection.h"
#include "HttpConnectionManager.h"
#include "SecretMask.h"

#include <SarvikCore/ZLibCompressor.h>

#include <QV/Base/Common/LogMacros.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>

namespace {

// Request ids only tag log records; one engine for the process, drawn under a lock.
int nextRequestId()
{
    static std::mutex mutex;
    static std::mt19937 engine; // default seed 5489
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(engine());
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string masked(const QByteArray& text)
{
    return SarvikCoreDetail::maskSecrets(text.constData(), static_cast<std::size_t>(text.size()));
}

} // namespace

WebBasisAPI::WebBasisAPI() = default;

WebBasisAPI& WebBasisAPI::operator=(const WebBasisAPI&)
{
    return *this;
}

WebBasisAPI& WebBasisAPI::operator=(WebBasisAPI&&)
{
    return *this;
}

void WebBasisAPI::httpsPostData(const std::string& host, const std::string& target, QByteArray& body,
                                QByteArray& answer, int& status, bool logAnswer)
{
    QV_LOG_INFO("", "WebBasisAPI::httpsPostData start.... host=%s,target=%s", host.c_str(), target.c_str());
    const bool hasScheme = startsWith(host, "https://") || startsWith(host, "http://");
    commonPostData(hasScheme ? host : "https://" + host, target, body, answer, status, logAnswer);
    QV_LOG_INFO("", "WebBasisAPI::httpsPostData end. host=%s,target=%s", host.c_str(), target.c_str());
}

void WebBasisAPI::httpPostData(const std::string& host, const std::string& target, QByteArray& body,
                               QByteArray& answer, int& status, bool logAnswer)
{
    QV_LOG_INFO("", "WebBasisAPI::httpsPostData start... host=%s,target=%s", host.c_str(), target.c_str());
    const bool hasScheme = startsWith(host, "https://") || startsWith(host, "http://");
    commonPostData(hasScheme ? host : "http://" + host, target, body, answer, status, logAnswer);
    QV_LOG_INFO("", "WebBasisAPI::httpPostData end. host=%s,target=%s", host.c_str(), target.c_str());
}

void WebBasisAPI::commonPostData(const std::string& host, const std::string& target, QByteArray& body,
                                 QByteArray& answer, int& status, bool logAnswer)
{
    QV_LOG_INFO("", "WebBasisAPI::commonPostData start... host=%s,target=%s", host.c_str(), target.c_str());
    try {
        std::string rest;
        std::string scheme;
        std::string defaultPort;
        if (startsWith(host, "http://")) {
            rest = host.substr(7);
            scheme = "http://";
            defaultPort = "80";
        } else if (startsWith(host, "https://")) {
            rest = host.substr(8);
            scheme = "https://";
            defaultPort = "443";
        } else {
            throw std::out_of_range("host without http:// or https://");
        }
        std::vector<std::string> parts;
        parseHost(rest, parts, defaultPort);
        const std::string& hostName = parts[2];
        const std::string& port = parts[1];
        const std::string fullTarget = parts[0] + target;

        const int requestId = nextRequestId();
        QV_LOG_INFO("", "WebBasisAPI::commonPostData request(requestId=%d,target=%s): %s", requestId,
                    fullTarget.c_str(), masked(body).c_str());

        status = 0;
        std::string answerText;
        std::string compressed;
        {
            unsigned char* buffer = nullptr;
            long length = 0;
            if (ZLibCompressor::CompressBuf(reinterpret_cast<unsigned char*>(body.data()), &buffer,
                                            static_cast<long>(body.size()), &length) == 0) {
                compressed.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
            }
            std::free(buffer);
        }

        std::shared_ptr<HttpConnection> connection = HttpConnectionManager::instance().getConnection(hostName, port);
        if (!connection) {
            QV_LOG_ERROR("", "WebBasisAPI::commonPostData connection is unusable.");
            throw std::system_error(995, std::system_category()); // operation aborted
        }
        const int rc = connection->httpPost(scheme, hostName, port, fullTarget, compressed, answerText);
        if (rc != 0) {
            QV_LOG_ERROR("", "WebBasisAPI::httpPostData error, http response code=%d", rc);
            status = -1;
        } else {
            unsigned char* inflated = nullptr;
            long length = 0;
            const int zrc = ZLibCompressor::DecompressBuf(reinterpret_cast<unsigned char*>(answerText.data()),
                                                          &inflated, static_cast<long>(answerText.size()), &length);
            if (zrc != 0) {
                QV_LOG_ERROR("", "WebBasisAPI::httpsPostData DecompressBuf error, ret=%d", zrc);
                status = -1;
            } else {
                answer = QByteArray(reinterpret_cast<const char*>(inflated), static_cast<int>(length));
                if (logAnswer) {
                    // Decoding as UTF-8 replaces invalid sequences, so the record stays valid text.
                    QV_LOG_INFO("", "WebBasisAPI::commonPostData response(requestId=%d,target=%s): %s", requestId,
                                target.c_str(), masked(QString::fromUtf8(answer).toUtf8()).c_str());
                }
            }
            std::free(inflated);
        }
    } catch (const std::exception& e) {
        status = -1;
        QV_LOG_ERROR("", "WebBasisAPI::httpPostData exception, msg=%s", e.what());
    } catch (...) {
        status = -1;
        QV_LOG_ERROR("", "WebBasisAPI::httpPostData exception, msg=other error or exception");
    }
    QV_LOG_INFO("", "WebBasisAPI::httpPostData end. host=%s,target=%s", host.c_str(), target.c_str());
}

void WebBasisAPI::httpPostData(const std::string& host, const std::string& target, QByteArray& answer)
{
    namespace net = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    using tcp = net::ip::tcp;
    try {
        std::vector<std::string> parts;
        parseHost(host, parts, "http");
        net::io_context ioc;
        tcp::resolver resolver(ioc);
        tcp::socket socket(ioc);
        net::connect(socket, resolver.resolve(parts[2], parts[1]));

        http::request<http::string_body> request(http::verb::post, target, 11);
        request.set(http::field::host, host);
        request.set(http::field::content_type, "text/plain;charset=UTF-8");
        request.set(http::field::user_agent, "Boost.Beast/167");
        request.prepare_payload();
        http::write(socket, request);

        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        beast::error_code ec;
        http::read(socket, buffer, response, ec);
        if (!ec) {
            const std::string& text = response.body();
            answer = QByteArray(text.data(), static_cast<int>(::strnlen(text.data(), text.size())));
        }
        socket.shutdown(tcp::socket::shutdown_both, ec);
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "WebBasisAPI::httpPostData exception, msg=%s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "WebBasisAPI::httpPostData exception, msg=other error or exception");
    }
}

void WebBasisAPI::parseHost(const std::string& host, std::vector<std::string>& parts, const std::string& defaultPort)
{
    std::string rest = host;
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        parts.push_back(rest.substr(slash));
        rest.erase(slash);
    } else {
        parts.emplace_back();
    }
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos) {
        parts.push_back(rest.substr(colon + 1));
        rest.erase(colon);
    } else {
        parts.push_back(defaultPort);
    }
    parts.push_back(rest);
}
