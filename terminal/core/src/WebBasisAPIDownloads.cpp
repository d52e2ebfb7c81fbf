// The two file downloads of WebBasisAPI.
#include <SarvikCore/WebBasisAPI.h>

#include "HttpConnection.h"

#include <SarvikCore/WebBasisSettings.h>

#include <QV/Base/Common/LogMacros.h>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

size_t writeToFile(char* data, size_t size, size_t count, void* userData)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(userData));
}

} // namespace

void WebBasisAPI::downFile(const QString& url, const QString& path, bool& ok, QString contentType)
{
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
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();

    if (reply->error() != QNetworkReply::NoError) {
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
    const WebBasisSettings::Limits limits = WebBasisSettings::limits();
    CURL* handle = curl_easy_init();
    if (!handle) return;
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
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    installExtraCa(handle, &caFile);

    const CURLcode rc = curl_easy_perform(handle);
    long httpStatus = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpStatus);
    const bool flushed = std::fflush(file) == 0 && ::fsync(fd) == 0;
    const bool closed = std::fclose(file) == 0;

    bool good = false;
    if (rc != CURLE_OK) {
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
