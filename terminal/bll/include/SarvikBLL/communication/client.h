#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/communication/connection.h>

#include <memory>
#include <string>

namespace NetApi {
namespace NetClient {

// One attempt at the quote server: its own I/O thread and one connection. It never connects
// again by itself; the connection manager replaces it.
class SARVIKBLL_API client {
public:
    // "tcp://host:port" or "host:port"; the host must be a numeric IPv4 or IPv6 address (no
    // name is resolved) and the port 0 to 65535, otherwise the client stays invalid.
    explicit client(const std::string& address, const LinkTimings& timings = LinkTimings());
    ~client();
    client(const client&) = delete;
    client& operator=(const client&) = delete;

    bool isValid() const { return m_valid; }
    // Starts the I/O thread and the connect; false for an invalid address or a second start.
    bool start();
    // Closes the link (no report) and joins the I/O thread; true. Safe to repeat.
    bool stop();
    bool isRunning() const { return m_running; }
    bool isConnected();
    int send(const char* data, int len);
    std::shared_ptr<connection> getConnection() { return m_conn; }
    request_handler* getRequestHandler() { return m_conn->getRequestHandler(); }

    // Splits an address text; false when it does not name a numeric host and a valid port.
    static bool parseAddress(const std::string& address, boost::asio::ip::tcp::endpoint& endpoint);

private:
    struct Impl;
    bool m_valid = false;
    bool m_running = false;
    std::shared_ptr<Impl> m_impl;
    std::shared_ptr<connection> m_conn;
};

} // namespace NetClient
} // namespace NetApi
