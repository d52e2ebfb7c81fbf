#include "HttpConnection.h"

#include "TransferAbandon.h"

#include <SarvikCore/WebBasisSettings.h>

#include <QV/Base/Common/Log.h>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

namespace {

CURLcode addExtraCa(CURL*, void* sslContext, void* userData)
{
    const auto* file = static_cast<const std::string*>(userData);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    // A file that cannot be read adds nothing: verification then fails, which is the safe side.
    if (store && file && !file->empty()) X509_STORE_load_file(store, file->c_str());
    ERR_clear_error();
    return CURLE_OK;
}

size_t appendAnswer(char* data, size_t size, size_t count, void* userData)
{
    auto* answer = static_cast<std::string*>(userData);
    const size_t n = size * count;
    if (answer->size() + n > HttpConnection::kMaxAnswerBytes) return 0; // libcurl ends with a write error
    answer->append(data, n);
    return n;
}

struct BodyReader {
    const std::string* body;
    size_t offset;
};

size_t readBody(char* buffer, size_t size, size_t count, void* userData)
{
    auto* reader = static_cast<BodyReader*>(userData);
    const size_t n = std::min(size * count, reader->body->size() - reader->offset);
    std::memcpy(buffer, reader->body->data() + reader->offset, n);
    reader->offset += n;
    return n;
}

} // namespace

void installExtraCa(CURL* handle, const std::string* caFile)
{
    if (!caFile || caFile->empty()) return;
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, caFile);
}

HttpConnection::HttpConnection() : m_usable(true), m_handle(nullptr) {}

HttpConnection::~HttpConnection()
{
    if (m_handle) curl_easy_cleanup(m_handle);
}

void HttpConnection::init()
{
    m_handle = curl_easy_init();
    if (!m_handle) return;
    const WebBasisSettings::Limits limits = WebBasisSettings::limits();
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPIDLE, 120L);
    curl_easy_setopt(m_handle, CURLOPT_TCP_KEEPINTVL, 60L);
    curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, limits.postTotalTimeoutMs);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, limits.postConnectTimeoutMs);
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedLimit);
    curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedTimeS);
    m_extraCaFile = WebBasisSettings::extraCaFile();
    installExtraCa(m_handle, &m_extraCaFile);
    SarvikCoreDetail::makeAbandonable(m_handle);
}

int HttpConnection::httpPost(const std::string& scheme, const std::string& hostName, const std::string& port,
                             const std::string& target, std::string& body, std::string& answer)
{
    if (!m_handle) return -1;

    curl_slist* headers = nullptr;
    const std::string host = "Host: " + hostName;
    const std::string length = "Content-Length: " + std::to_string(body.size());
    for (const char* line : {"Connection: keep-alive", "Accept-Encoding: gzip, deflate",
                             "Accept-Language: zh-CN,zh;q=0.8,zh-TW;q=0.7,zh-HK;q=0.5,en-US;q=0.3,en;q=0.2",
                             "Accept: */*", "Expect:", host.c_str(), "Content-Type: application/x-gzip",
                             length.c_str()}) {
        curl_slist* grown = curl_slist_append(headers, line);
        if (!grown) {
            curl_slist_free_all(headers);
            return CURLE_OUT_OF_MEMORY;
        }
        headers = grown;
    }

    BodyReader reader{&body, 0};
    const std::string url = scheme + hostName + ":" + port + target;
    curl_easy_setopt(m_handle, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &appendAnswer);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, &readBody);
    curl_easy_setopt(m_handle, CURLOPT_READDATA, &reader);
    curl_easy_setopt(m_handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(m_handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_handle, CURLOPT_POST, 1L);
    // A POST takes its size from here, not from the upload size: without it libcurl would add
    // chunked encoding next to our Content-Length.
    curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));

    const CURLcode rc = curl_easy_perform(m_handle);
    curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(m_handle, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, nullptr);
    curl_slist_free_all(headers);

    if (rc != CURLE_OK) {
        m_usable = false;
        // Recorded under the transport's name, like every other record of a post; one given
        // up as the program ends is no fault.
        if (SarvikCoreDetail::transfersAbandoned()) {
            if (QV::Base::Common::Log::isInfoEnabled("")) {
                QV::Base::Common::Log::info("", "WebBasisAPI.cpp", __PRETTY_FUNCTION__, __LINE__,
                                            QV::Base::Common::Log::format("HttpConnection::httpPost given up, code=%d",
                                                                          static_cast<int>(rc)));
            }
        } else if (QV::Base::Common::Log::isErrorEnabled("")) {
            QV::Base::Common::Log::error("", "WebBasisAPI.cpp", __PRETTY_FUNCTION__, __LINE__,
                                         QV::Base::Common::Log::format("HttpConnection::httpPost error! code=%d",
                                                                       static_cast<int>(rc)));
        }
    }
    return static_cast<int>(rc);
}
