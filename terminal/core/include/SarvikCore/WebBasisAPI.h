#pragma once

#include <SarvikCore/Export.h>

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

// Access to the private post operations for the web-service layer's envelopes (and tests):
// a specialisation of this template is a friend of WebBasisAPI.
template <typename Tag>
struct WebBasisAccess;

// The terminal's road to its web services and file servers. Every operation blocks its
// calling thread until the exchange ends; any thread.
class SARVIKCORE_API WebBasisAPI {
public:
    WebBasisAPI();
    WebBasisAPI& operator=(const WebBasisAPI&);
    WebBasisAPI& operator=(WebBasisAPI&&);

    // GET through Qt's network stack in a local event loop (the calling thread needs an event
    // dispatcher). On success the body replaces the file and ok becomes true; otherwise ok and
    // the file are left as they were.
    static void downFile(const QString& url, const QString& path, bool& ok, QString contentType);
    // GET through libcurl, following redirects. ok is false unless a complete 2xx body replaced
    // the file; on failure an existing file stays as it was.
    static void downFiledat(const QString& url, const QString& path, bool& ok, QString unused);

    // How the calling thread's last compressed POST ended: 0 exchanged, else libcurl's code of
    // the failed transfer (28 no answer in time, 60 the server's identity not verified), or -1
    // for any other failure. Lets a caller say why, where status only says that it failed.
    static int lastPostError();

    // Gives up every post and download under way at once (their callers see a failed exchange,
    // as of a server that went away) and fails every later one at once, for the rest of the
    // process: the program's end never waits for a server that holds its answers.
    static void abandonTransfers();
    static bool transfersAbandoned();

private:
    // Transfers go again after abandonTransfers (a test's next case in the same process).
    static void resumeTransfers();

    template <typename Tag>
    friend struct WebBasisAccess;

    // Compressed POST; a host without scheme is taken as https://. status 0 with the inflated
    // answer, or -1 with answer unchanged.
    static void httpsPostData(const std::string& host, const std::string& target, QByteArray& body,
                              QByteArray& answer, int& status, bool logAnswer);
    // The same with http:// for a host without scheme.
    static void httpPostData(const std::string& host, const std::string& target, QByteArray& body,
                             QByteArray& answer, int& status, bool logAnswer);
    // The host must begin with "http://" or "https://".
    static void commonPostData(const std::string& host, const std::string& target, QByteArray& body,
                               QByteArray& answer, int& status, bool logAnswer);
    // Plain uncompressed POST with an empty body on a socket of its own; answer becomes the
    // response body up to its first zero byte, or stays unchanged on failure.
    static void httpPostData(const std::string& host, const std::string& target, QByteArray& answer);
    // Appends path prefix, port and host name of "host[:port][/prefix]".
    static void parseHost(const std::string& host, std::vector<std::string>& parts, const std::string& defaultPort);
};
