#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

// One request as the server received it.
struct WebRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string rawBody;                        // the bytes on the wire
    std::string body;                           // inflated when rawBody was a zlib stream, else rawBody
    bool inflated = false;
    int connection = 0;                         // 1-based number of the accepted connection

    std::string header(const std::string& lowerName) const;
};

// What a handler answers. The named constructors cover the cases the web-service tests need.
struct WebResponse {
    enum class Kind {
        Normal,  // status, headers and body
        Stall,   // read the request, never answer (until the client gives up or the server stops)
        Trickle, // announce the body's length, then send one byte per trickle interval
        Drop,    // close the connection without an answer
    };
    Kind kind = Kind::Normal;
    int status = 200;
    std::string body;
    bool compress = true; // zlib-deflate the body, as the web services answer
    std::size_t truncateTo = static_cast<std::size_t>(-1); // cut the body (after compression)
    std::string contentType = "application/octet-stream";
    std::vector<std::pair<std::string, std::string>> headers;
    // A held answer waits up to holdFor, or until released() turns true, before it goes out;
    // the server serves other connections meanwhile, so a later answer overtakes it.
    std::chrono::milliseconds holdFor{0};
    std::function<bool()> released;

    static WebResponse json(std::string text);                      // deflated answer, 200
    static WebResponse raw(std::string bytes, int status = 200);     // sent as is
    static WebResponse html404();                                    // an HTML error page
    static WebResponse empty();                                      // 200 without a body
    static WebResponse truncatedZlib(std::string text);              // zlib stream cut in half
    static WebResponse stall();
    static WebResponse trickle(std::string bytes);
    static WebResponse drop();
    static WebResponse redirect(std::string location, int status = 302);
};

using WebHandler = std::function<WebResponse(const WebRequest&)>;

// A web server on 127.0.0.1 and an ephemeral port, run by one thread of its own.
// Handlers run on that thread; every other method may be called from any thread.
// Requests to a path without a handler get a plain-text 404.
class WebServer {
public:
    struct Options {
        bool tls = false;
        bool wrongHostCertificate = false; // present the certificate made for another host
        // present a certificate whose common name is "localhost" but whose alternative names
        // list only another host
        bool commonNameOnlyCertificate = false;
        bool keepRequests = true;          // remember every request (turn off for long benchmarks)
        std::chrono::milliseconds trickleInterval{250};
        std::uint16_t port = 0;            // 0: an ephemeral port
    };

    WebServer();
    explicit WebServer(Options options);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds and starts serving; false when the port cannot be opened or TLS cannot be set up.
    bool start();
    // Closes the listener and every connection; joins the server thread.
    void stop();

    std::uint16_t port() const;
    // "localhost:<port>" (the name the server certificate carries).
    std::string hostPort() const;
    // "http://localhost:<port>" or "https://localhost:<port>".
    std::string url(const std::string& target = std::string()) const;
    // The authority file that a client must trust for the TLS server (empty for plain HTTP).
    std::string caFile() const;

    // Handler for a path (the target without its query), replacing an earlier one.
    void handle(const std::string& path, WebHandler handler);
    // Serves these bytes unchanged for GET of the path.
    void serve(const std::string& path, std::string bytes);

    std::vector<WebRequest> received() const;
    int acceptedConnections() const;
    // Connections accepted and not yet closed (a client's close is seen a moment later).
    int openConnections() const;

    struct State;

private:
    Options m_options;
    std::unique_ptr<State> m_state;
};

} // namespace Testing
} // namespace QV
