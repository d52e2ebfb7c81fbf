#pragma once

// A loopback Vozud trading server for the Vozud adapter's tests and example. It speaks the
// server's wire (int32 little-endian length, raw-DEFLATE XML message), checks the login,
// sends the currency list, keeps accounts with cash, positions and movement histories on
// the Hong Kong, US and China-connect markets, and an order book that tests drive (fills,
// rejections, cancels). Tests can also break the link in every way a peer can. Every
// message received is recorded, passwords included: the records are for the tests' eyes
// only and never logged. All operations: any thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

// One open new issue as "ipo_master_response" lists it.
struct VozudIpoIssue {
    std::string code;
    std::string name;
    std::string priceRange; // "issue_price_range", e.g. "10.5-12.8"
    std::vector<int> quantities;
};

struct VozudServerSettings {
    std::string site = "HK01";
    std::string station = "WS07";
    std::string user = "vozud01";
    std::string password = "vz-Secret-77";
    // Every accepted order fills in two halves right after its answer (for the example).
    bool autoFill = false;
    // The order's first notification goes out before the "response" to its entry.
    bool pushBeforeResponse = false;
};

class VozudServer {
public:
    using Settings = VozudServerSettings;

    struct Message {
        int connection = 0;
        std::string type;
        std::string msgnum;
        std::string text;
        std::vector<std::pair<std::string, std::string>> fields; // the root's children
        std::string field(const std::string& name) const;
        bool has(const std::string& name) const;
    };

    explicit VozudServer(Settings settings = Settings{});
    ~VozudServer();
    VozudServer(const VozudServer&) = delete;
    VozudServer& operator=(const VozudServer&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;
    // The adapter's "/tradeAddrs": both servers here, site, station and the fifth item.
    std::string tradeAddrs() const;

    std::vector<Message> received() const;
    std::vector<Message> received(const std::string& type) const;
    void clearReceived();
    // Waits until `count` messages of `type` have arrived in all.
    bool waitFor(const std::string& type, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Connections accepted so far, and those open now.
    int connections() const;
    int openConnections() const;
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // --- the link ---
    // Closes every open connection.
    void dropLink();
    // Silent: messages are read and recorded, nothing is answered.
    void setSilent(bool silent);
    void setPushBeforeResponse(bool on);
    // Bytes as they are, to every open connection.
    void sendRaw(const std::string& bytes);
    // An XML text, compressed and framed, to every open connection.
    void sendMessage(const std::string& xml);
    // Raw DEFLATE of a text, and a frame around a body.
    static std::string deflate(const std::string& text);
    static std::string frame(const std::string& body);

    // --- the order book ---
    // The server's order numbers, in the order the orders were placed.
    std::vector<std::string> orderNumbers() const;
    // A fill of `qty` at `price`: a trade notification carrying every trade of the order.
    bool fill(const std::string& orderNo, int qty, double price);
    // The exchange refuses the order after the server took it.
    bool reject(const std::string& orderNo, const std::string& reason);
    // The same trade notification once more, as a server resends it.
    bool resendLastTrade(const std::string& orderNo);

    // --- the account services ---
    // Every later request of `type` is refused with status "9999" and this "error" text;
    // an empty text lifts the refusal.
    void refuse(const std::string& type, const std::string& error);
    // The issues "ipo_master" lists (two by default).
    void setIpoIssues(std::vector<VozudIpoIssue> issues);
    // A client's Internet password as "chg_pwd", "set_internet_pwd" left it.
    std::string password(const std::string& account) const;

    // The text of a message the server would send, for tests of the readers.
    std::string portfolioText(const std::string& account, const std::string& msgnum) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
