#pragma once

// A loopback iAsia broker for the iAsia adapter's tests and example: a request port and a
// push port speaking the broker's TAB-separated CR LF lines. It checks the sign-on and the
// login, answers "All Load", takes "New" and "Cancel" lines into an order book whose progress
// it pushes as "Load Order" lines, and answers the funds, position, order and trade queries.
// Tests drive fills and rejections and break the link in the ways a broker can. Every line
// received is recorded, passwords included: the records are for the tests' eyes only and are
// never logged. All operations: any thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

struct IAsiaServerSettings {
    std::string broker = "IABRK";
    std::string signOnPassword = "ia-Sign-01";
    std::string user = "C1001";
    std::string password = "ia-Trade-02";
    // The answer code of the login: "Y" or a refusal code ("S", "N" ...).
    std::string loginCode = "Y";
    // Every accepted order fills in two halves right after its "Waiting" push (the example).
    bool autoFill = false;
    // Rows of the position answer.
    int positionRows = 2;
};

class IAsiaServer {
public:
    using Settings = IAsiaServerSettings;

    struct Line {
        bool push = false; // received on the push port
        std::vector<std::string> fields;
        std::string field(std::size_t i) const { return i < fields.size() ? fields[i] : std::string(); }
    };

    struct Order {
        std::string ref, sysID, code, side, status;
        double price = 0;
        int qty = 0, filled = 0;
    };

    explicit IAsiaServer(Settings settings = Settings{});
    ~IAsiaServer();
    IAsiaServer(const IAsiaServer&) = delete;
    IAsiaServer& operator=(const IAsiaServer&) = delete;

    // Listens on 127.0.0.1 (0: ephemeral ports); false when it cannot.
    bool start(uint16_t apiPort = 0, uint16_t pushPort = 0);
    void stop();
    uint16_t apiPort() const;
    uint16_t pushPort() const;
    // The adapter's "/tradeAddrs": both ports and the extra ID "X1".
    std::string tradeAddrs() const;

    std::vector<Line> received() const;
    // Lines whose keyword (f2, or f0 for "SignOn") is `keyword`.
    std::vector<Line> received(const std::string& keyword) const;
    bool waitFor(const std::string& keyword, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    int connections() const;
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // True once exactly `count` connections are open (an ended one has its socket closed).
    bool waitForOpenConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    // True once the push port has a signed-on connection and the request port a logged-in one.
    bool waitForReady(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // --- misbehaviour ---
    void dropLink();
    // Lines are read and recorded, nothing is answered.
    void setSilent(bool silent);
    // Multi-line answers go without their end line.
    void setOmitEnd(bool omit);
    // A query answer stops after its first row and the link drops.
    void setDropInAnswer(bool drop);
    // New orders get no push until releaseHeld().
    void setHoldPushes(bool hold);
    void releaseHeld();
    // Bytes as they are, to every open connection of that port.
    void sendApi(const std::string& bytes);
    void sendPush(const std::string& bytes);

    // --- the order book ---
    std::vector<Order> orders() const;
    // A push for the order: status text, this fill's quantity and trade ID (filled total and
    // open quantity follow from the book).
    bool push(const std::string& ref, const std::string& status, int fillQty = 0, const std::string& tradeId = "");
    // A fill of `qty`: "Partially Filled" or "Filled" with a new trade ID.
    bool fill(const std::string& ref, int qty);
    // The text of a "Load Order" push line (28 fields) for tests of the readers.
    static std::string pushLine(const std::string& account, const Order& order, const std::string& status,
                                int fillQty, const std::string& tradeId);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
