#pragma once

#include <string>

typedef void CURL;

// One libcurl easy handle, kept alive so that libcurl reuses its TCP and TLS connection.
// Used only by the thread whose identifier is in its manager key.
class HttpConnection {
public:
    // Raw answers beyond this are refused (the inflated answer has its own cap).
    static constexpr std::size_t kMaxAnswerBytes = 64u * 1024 * 1024;

    HttpConnection();
    virtual ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Creates the handle and sets the fixed options; on failure the handle stays null.
    void init();
    // POSTs the body; appends the response body to answer. libcurl's result code, or -1
    // without a handle. A failed transfer leaves the connection unusable.
    int httpPost(const std::string& scheme, const std::string& hostName, const std::string& port,
                 const std::string& target, std::string& body, std::string& answer);

    bool usable() const { return m_usable; }

private:
    bool m_usable;
    CURL* m_handle;
    std::string m_extraCaFile;
};

// Installs the extra certificate authorities of WebBasisSettings into a handle's TLS set-up,
// beside the platform's store. Shared with the downloads.
void installExtraCa(CURL* handle, const std::string* caFile);
