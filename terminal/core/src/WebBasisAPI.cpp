#include <SarvikCore/WebBasisAPI.h>

#include "HttpConnection.h"
#include "HttpConnectionManager.h"
#include "SecretMask.h"
#include "TransferAbandon.h"

#include <SarvikCore/WebBasisSettings.h>
#include <SarvikCore/ZLibCompressor.h>

#include <QV/Base/Common/LogMacros.h>

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <climits>

#include <boost/asio/connect.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Per thread: every post blocks the thread that asked, which reads it right after.
thread_local int t_lastPostError = 0;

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

// A name of a certificate's alternative names list: equal, or one leading wildcard label
// standing for exactly one label of a name below a domain of at least two labels.
bool nameMatches(const QString& pattern, const QString& host)
{
    if (pattern == host) return true;
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.count(QLatin1Char('.')) < 2) return false;
    const int dot = host.indexOf(QLatin1Char('.'));
    return dot > 0 && host.midRef(dot) == pattern.midRef(1);
}

// Qt 5 also takes a certificate whose common name matches the host when its alternative
// names list only other hosts; like libcurl, the host must be among the alternative names.
bool alternativeNamesMatch(const QSslCertificate& certificate, const QString& host)
{
    const auto names = certificate.subjectAlternativeNames();
    const QHostAddress address(host);
    if (!address.isNull()) {
        for (const QString& entry : names.values(QSsl::IpAddressEntry)) {
            if (QHostAddress(entry).isEqual(address, QHostAddress::StrictConversion)) return true;
        }
        return false;
    }
    const QString peer = QString::fromLatin1(QUrl::toAce(host)).toLower();
    for (const QString& entry : names.values(QSsl::DnsEntry)) {
        if (nameMatches(entry.toLower(), peer)) return true;
    }
    return false;
}

size_t writeToFile(char* data, size_t size, size_t count, void* userData)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(userData));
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

int WebBasisAPI::lastPostError()
{
    return t_lastPostError;
}

void WebBasisAPI::abandonTransfers()
{
    QV_LOG_INFO("", "WebBasisAPI: the web transfers under way and to come are given up");
    SarvikCoreDetail::abandonTransfers();
}

bool WebBasisAPI::transfersAbandoned()
{
    return SarvikCoreDetail::transfersAbandoned();
}

void WebBasisAPI::resumeTransfers()
{
    SarvikCoreDetail::resumeTransfers();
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
    t_lastPostError = -1;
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

        if (SarvikCoreDetail::transfersAbandoned()) {
            QV_LOG_INFO("", "WebBasisAPI::commonPostData given up, target=%s", fullTarget.c_str());
            status = -1;
            t_lastPostError = CURLE_ABORTED_BY_CALLBACK;
            return;
        }
        std::shared_ptr<HttpConnection> connection = HttpConnectionManager::instance().getConnection(hostName, port);
        if (!connection) {
            QV_LOG_ERROR("", "WebBasisAPI::commonPostData connection is unusable.");
            throw boost::system::system_error(boost::asio::error::operation_aborted);
        }
        const int rc = connection->httpPost(scheme, hostName, port, fullTarget, compressed, answerText);
        if (rc != 0) {
            if (SarvikCoreDetail::transfersAbandoned())
                QV_LOG_INFO("", "WebBasisAPI::httpPostData given up, code=%d", rc);
            else
                QV_LOG_ERROR("", "WebBasisAPI::httpPostData error, http response code=%d", rc);
            status = -1;
            t_lastPostError = rc;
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
                t_lastPostError = 0;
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
    if (SarvikCoreDetail::transfersAbandoned()) return;
    try {
        std::vector<std::string> parts;
        parseHost(host, parts, "http");
        net::io_context ioc;
        tcp::resolver resolver(ioc);
        const auto endpoints = resolver.resolve(parts[2], parts[1]);

        http::request<http::string_body> request(http::verb::post, target, 11);
        request.set(http::field::host, host);
        request.set(http::field::content_type, "text/plain;charset=UTF-8");
        request.set(http::field::user_agent, "Boost.Beast/167");
        request.prepare_payload();

        // Connect, write and read share the post time limit, so a peer that accepts and then
        // never answers cannot hold the caller.
        beast::tcp_stream stream(ioc);
        stream.expires_after(std::chrono::milliseconds(WebBasisSettings::limits().postTotalTimeoutMs));
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        beast::error_code connectError;
        beast::error_code ec = net::error::operation_aborted;
        // Given up as the program ends: the stream closes, which ends its operations at once.
        net::steady_timer watch(ioc);
        std::function<void()> look = [&] {
            watch.expires_after(std::chrono::milliseconds(100));
            watch.async_wait([&](beast::error_code e) {
                if (e) return;
                if (SarvikCoreDetail::transfersAbandoned()) stream.close();
                else look();
            });
        };
        stream.async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) {
            connectError = e;
            if (e) {
                watch.cancel();
                return;
            }
            http::async_write(stream, request, [&](beast::error_code e, std::size_t) {
                if (e) {
                    ec = e;
                    watch.cancel();
                    return;
                }
                http::async_read(stream, buffer, response, [&](beast::error_code e, std::size_t) {
                    ec = e;
                    watch.cancel();
                });
            });
        });
        look();
        ioc.run();
        if (connectError)
            throw boost::system::system_error(connectError);
        if (ec == beast::error::timeout)
            QV_LOG_ERROR("", "WebBasisAPI::httpPostData no answer within the time limit, host=%s,target=%s",
                         host.c_str(), target.c_str());
        if (!ec) {
            const std::string& text = response.body();
            answer = QByteArray(text.data(), static_cast<int>(::strnlen(text.data(), text.size())));
        }
        stream.socket().shutdown(tcp::socket::shutdown_both, ec);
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

void WebBasisAPI::downFile(const QString& url, const QString& path, bool& ok, QString contentType)
{
    if (SarvikCoreDetail::transfersAbandoned()) return;
    QEventLoop loop;
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const std::string caFile = WebBasisSettings::extraCaFile();
    if (!caFile.empty()) {
        QSslConfiguration tls = request.sslConfiguration();
        QList<QSslCertificate> authorities = tls.caCertificates();
        authorities += QSslCertificate::fromPath(QString::fromStdString(caFile));
        tls.setCaCertificates(authorities);
        request.setSslConfiguration(tls);
    }

    QNetworkReply* reply = manager.get(request);
    // Checked once the handshake is done and before any of the body is taken.
    bool namesRefused = false;
    const QString host = request.url().host();
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [reply, &host, &namesRefused]() {
        if (!alternativeNamesMatch(reply->sslConfiguration().peerCertificate(), host)) {
            namesRefused = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A server that stalls or trickles must not hold the caller: the download's total limit
    // ends it as an operation that was cancelled.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply, &QNetworkReply::abort);
    limit.start(static_cast<int>(std::min<long>(WebBasisSettings::limits().downloadTotalTimeoutMs, INT_MAX)));
    // Given up as the program ends: looked at often enough that nobody waits for it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, reply, [reply] {
        if (SarvikCoreDetail::transfersAbandoned()) reply->abort();
    });
    watch.start(100);
    if (!reply->isFinished()) loop.exec();
    watch.stop();
    limit.stop();

    if (namesRefused) {
        QV_LOG_ERROR("", "downFile %s error:%d", path.toUtf8().constData(),
                     static_cast<int>(QNetworkReply::SslHandshakeFailedError));
    } else if (reply->error() != QNetworkReply::NoError && SarvikCoreDetail::transfersAbandoned()) {
        QV_LOG_INFO("", "downFile %s given up", path.toUtf8().constData());
    } else if (reply->error() != QNetworkReply::NoError) {
        QV_LOG_ERROR("", "downFile %s error:%d", path.toUtf8().constData(), static_cast<int>(reply->error()));
    } else {
        const QByteArray body = reply->readAll();
        // Written beside the target and renamed over it, so a failed write keeps the old file.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            if (file.write(body) == body.size() && file.commit()) ok = true;
            else file.cancelWriting();
        }
    }
    reply->deleteLater();
}

void WebBasisAPI::downFiledat(const QString& url, const QString& path, bool& ok, QString)
{
    ok = false;
    if (SarvikCoreDetail::transfersAbandoned()) return;
    const WebBasisSettings::Limits limits = WebBasisSettings::limits();
    CURL* handle = curl_easy_init();
    if (!handle) return;
    SarvikCoreDetail::makeAbandonable(handle);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, limits.downloadConnectTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, limits.downloadTotalTimeoutMs);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);

    const QByteArray target = QFile::encodeName(path);
    const QByteArray pathText = path.toUtf8();
    // The body goes to a temporary file beside the target; only a complete 2xx answer replaces it.
    std::string temporary = std::string(target.constData(), static_cast<std::size_t>(target.size())) + ".part-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    FILE* file = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
        }
        QV_LOG_INFO("", "openfile error: %s ", pathText.constData());
        curl_easy_cleanup(handle);
        return;
    }
    struct stat existing {};
    ::fchmod(fd, ::stat(target.constData(), &existing) == 0 ? (existing.st_mode & 07777) : 0644);
    QV_LOG_INFO("", "fopen: %s ", pathText.constData());

    const std::string urlText = url.toUtf8().toStdString();
    const std::string caFile = WebBasisSettings::extraCaFile();
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeToFile);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, file);
    curl_easy_setopt(handle, CURLOPT_URL, urlText.c_str());
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // A download that begins over https never goes on over plain http.
    const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    installExtraCa(handle, &caFile);

    const CURLcode rc = curl_easy_perform(handle);
    long httpStatus = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpStatus);
    const bool flushed = std::fflush(file) == 0 && ::fsync(fd) == 0;
    const bool closed = std::fclose(file) == 0;

    bool good = false;
    if (rc != CURLE_OK && SarvikCoreDetail::transfersAbandoned()) {
        QV_LOG_INFO("", "downFile %s given up", pathText.constData());
    } else if (rc != CURLE_OK) {
        QV_LOG_ERROR("", "downFile %s error:%d", pathText.constData(), static_cast<int>(rc));
    } else if (httpStatus < 200 || httpStatus > 299) {
        QV_LOG_ERROR("", "downFile %s http status:%ld", pathText.constData(), httpStatus);
    } else if (!flushed || !closed || ::rename(temporary.c_str(), target.constData()) != 0) {
        QV_LOG_ERROR("", "downFile %s error: cannot store the file", pathText.constData());
    } else {
        good = true;
    }
    if (good) {
        QV_LOG_INFO("", "downFile %s succes", pathText.constData());
        ok = true;
    } else {
        ::unlink(temporary.c_str());
    }
    curl_easy_cleanup(handle);
}
