#pragma once

#include <ordersystem/Comm/QuoteRecords.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

// One package as the fake server received it: framework header, then the decoded order-system
// package (when it decoded).
struct ReceivedPackage {
    uint8_t type = 0;
    uint8_t flags = 0;
    uint32_t id = 0;
    bool decoded = false;
    int32_t msgId = 0;
    int32_t requestId = 0;
    int64_t seq = 0;
    uint8_t chain = 0;
    std::vector<std::pair<uint16_t, std::vector<unsigned char>>> items;
};

// A loopback order-management server for tests: framed TCP on 127.0.0.1 and an ephemeral port,
// logins checked against its own user table, an in-memory order book answering orders,
// cancels, condition orders, securities lending and queries, order and trade reports, the
// quote service (subscriptions and a feed of quote and trade records at a set rate), and
// switches to misbehave (silence, bad lengths, cut packages, dropped links).
// Runs its own I/O thread; every public method may be called from any thread.
class OmsServer {
public:
    // Error numbers of the fake's refusals.
    static constexpr int kBadLogin = 1001;        // unknown user or wrong password
    static constexpr int kAlreadyLoggedIn = 6;    // the client repeats with LoginFlag 1
    static constexpr int kNotLoggedIn = 1002;
    static constexpr int kOrderNotFound = 1003;
    static constexpr int kInvalidVolume = 1004;
    static constexpr int kBadPassword = 1005;
    static constexpr int kUnknownInstrument = 1006; // empty code, or not subscribed

    OmsServer();
    ~OmsServer();
    OmsServer(const OmsServer&) = delete;
    OmsServer& operator=(const OmsServer&) = delete;

    uint16_t port() const;

    void addUser(const std::string& user, const std::string& password);
    // 0 turns heartbeats off (the default).
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    // Compression of what the server sends: 0 (default), 4 QuickLZ or 6 zlib; a package of
    // type 6 switches a client to type 6 for its requests.
    void setReplyCompression(int type);
    // A silent server reads on but sends nothing, heartbeats included.
    void setSilent(bool silent);
    // Keep every received package for inspection (default on).
    void setRecording(bool on);

    // Closes every client connection.
    void dropClients();
    // Sends a header announcing a total length of 9 to every client.
    void sendBadLength();
    // Sends the first half of a package, then closes the connection.
    void sendCutPackage();
    // Sends one order-system package (already built) to every client.
    void pushRaw(const std::vector<unsigned char>& body);
    // Answers the next `times` logins with `errorId` (5 refused, 6 "log in again").
    void setLoginAnswer(int errorId, int times);
    // The next multi-row query sends its first row only, then the connection is closed.
    void dropNextQueryMidway();

    // The funds of every account: a whole-account record in Hong Kong dollars followed by one
    // record per currency (CNY, HKD, USD), each with its rate to the Hong Kong dollar.
    struct Funds {
        double hkd = 600000;
        double usd = 40000;
        double cny = 50000;
        double usdRate = 7.8;
        double cnyRate = 1.08;
    };
    void setFunds(const Funds& funds);

    // Fills `volume` of an order: a trade report and an order report to its owner. False when
    // the order is unknown or not open.
    bool fill(const std::string& ordId, int volume, double price);

    // The quote feed: quote records for every subscribed instrument in turn, each pushed to the
    // sessions subscribed to it, and a trade tick after every `tradeEvery` quotes to those that
    // asked for trades. Runs until `count` quote records went out (0: until stopped).
    struct QuoteFeed {
        int recordsPerSecond = 1000; // 0: as fast as the clients read them
        size_t count = 0;
        int tradeEvery = 4;          // 0: no trade ticks
    };
    void startQuoteFeed(const QuoteFeed& feed);
    void stopQuoteFeed();
    // Quote and trade records pushed so far (one per receiving session).
    size_t quotesPushed() const;
    size_t tradesPushed() const;
    bool waitForQuotesPushed(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;
    // Subscriptions held by all sessions together.
    size_t subscriptionCount() const;
    bool waitForSubscriptions(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    size_t clientCount() const;
    // Waits until at least `count` client connections are accepted (a client may learn of its
    // connection before the server has taken it on).
    bool waitForClients(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    // Waits until every client connection has ended on the server's side.
    bool waitForNoClients(std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    int heartbeatsReceived() const;
    bool waitForHeartbeats(int count, std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    int loginsAccepted() const;
    std::vector<ReceivedPackage> received() const;
    // Waits until pred holds for the received packages (at most timeout).
    bool waitUntil(const std::function<bool(const std::vector<ReceivedPackage>&)>& pred,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;
    // Waits until a request with this message id arrived `count` times.
    bool waitForMessage(int32_t msgId, size_t count = 1,
        std::chrono::milliseconds timeout = std::chrono::milliseconds(3000)) const;

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
