#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// A loopback US stock feed server on 127.0.0.1 (an ephemeral port unless one is named). It
// sends frames (uint16 little-endian total length with the 3-byte head, a type byte, the
// text body) to every client: code lists (10), quotes (7), trades (8) and heartbeats (9), and
// whatever bytes a test asks for (a frame split at any byte, a cut frame, a length below
// the head or above the cap). It counts the heartbeat frames clients send. Any thread.
class UsFeedServer {
public:
    explicit UsFeedServer(int port = 0);
    ~UsFeedServer();
    UsFeedServer(const UsFeedServer&) = delete;
    UsFeedServer& operator=(const UsFeedServer&) = delete;

    int port() const;
    std::string address() const; // "tcp://127.0.0.1:<port>"

    static std::string frame(int type, const std::string& body);
    // "key":"value" pairs in order.
    static std::string body(const std::vector<std::pair<std::string, std::string>>& fields);
    static std::string codeList(const std::string& symbol, const std::string& foreignMarket, const std::string& market,
                                const std::string& status = "1", const std::string& type = "CS");
    // A regular-session quote of `day` (yyyymmdd) at `time` (HHMMSSmmm).
    static std::string quote(const std::string& symbol, const std::string& market, int day, int time, double last,
                             long long totalVolume, double preClose = 10.0, const std::string& session = "1");
    static std::string trade(const std::string& symbol, int day, int time, long long number, double price, long long qty);

    // Bytes to every client; false without one.
    bool send(const std::string& bytes);
    // The bytes in pieces of `piece` bytes, one write each.
    bool sendSplit(const std::string& bytes, std::size_t piece);
    void dropClients();

    int acceptedConnections() const;
    int heartbeats() const; // 03 00 09 frames received
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Testing
} // namespace QV
