#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

// A loopback quote server for the terminal's quote client: frames of a varint32 length and a
// serialized ResMsgStock. It checks each client's authentication against its key, answers
// heartbeats, keeps each client's subscriptions, answers snapshot, book, time-share, K-line
// and deal subscriptions with realistic data for its instruments, pushes snapshots to
// subscribers at a rate a test sets, and can drop the link, fall silent or send a cut,
// oversized or unparsable frame. Listens on 127.0.0.1 and an ephemeral port unless told.
// Any thread.
class QuoteServer {
public:
    struct Instrument {
        std::string exchange; // the web word: "HKEX", "SESH", "SESZ", "NASDAQ", "NYSE"
        std::string code;
        double preClose = 0.0;
    };

    explicit QuoteServer(std::uint16_t port = 0);
    ~QuoteServer();
    QuoteServer(const QuoteServer&) = delete;
    QuoteServer& operator=(const QuoteServer&) = delete;

    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;

    // The key code a client must present; "test-key" by default.
    void setAcceptedKey(const std::string& keyCode);
    // Answers heartbeats (default) or not.
    void setAnswerHeartbeats(bool answer);
    // Answers authentications (default) or leaves them unanswered, heartbeats still answered.
    void setAnswerAuthentication(bool answer);
    // Reads but answers and pushes nothing while set.
    void setSilent(bool silent);

    // A few hundred instruments over HKEX, SSE, SZSE, NASDAQ and NYSE.
    const std::vector<Instrument>& instruments() const;

    // Snapshot pushes to every subscriber of a snapshot, this many per second in all (0 stops:
    // no push follows the return).
    void setPushRate(int perSecond);
    // One snapshot push per subscribed instrument now; the pushes carry a running sequence
    // number in basinumTrades so a test can check order and loss.
    void pushSnapshotsNow();
    // Frames to every client.
    void sendFrame(const std::string& frame);
    void sendEnvelope(int type, const std::string& content);
    // Closes every client connection.
    void dropClients();
    // A server command (message type 10) to every client: "2"/"4" rights changed, "3" watch
    // list changed, "5"/"6"/"7" market initialised (mainland, Hong Kong, US), "8" refresh.
    void sendServerCommand(const std::string& command);

    // What it has seen.
    int acceptedConnections() const;
    int authentications(bool accepted) const;
    int heartbeatsReceived() const;
    // Received type-3 requests, each as its serialized TPReqMarketMsg, in arrival order.
    std::vector<std::string> requests() const;
    // Instruments of live snapshot subscriptions, as "EXCHANGE:code", over every client.
    std::vector<std::string> snapshotSubscriptions() const;
    // Per live client: the instruments ("EXCHANGE:code") it holds, by request kind ("4"
    // snapshot, "5" time-share, "6" book, "7" deals, "8" K-line) and by list ("L" followed by
    // the list type); kinds with nothing held are left out.
    using Held = std::map<std::string, std::set<std::string>>;
    std::vector<Held> held() const;
    // Every client gets one push of every kind it holds now: the subscription answers again
    // (snapshot, book, time-share, deals, K-line) and each held list as its list message.
    void pushHeldNow();
    // The first bytes of every connection, for checking what a client sends first.
    std::vector<std::string> firstFrames() const;
    std::int64_t pushesSent() const;

    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // Frame building for tests: the length prefix and the envelope.
    static std::string frame(int type, const std::string& content);

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
