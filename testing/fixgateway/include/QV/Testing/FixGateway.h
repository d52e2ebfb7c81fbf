#pragma once

// A loopback FIX 4.2 gateway for the CICC adapter's tests and example: a QuickFIX acceptor on
// the adapter's data dictionary. It answers NewOrderSingle with ExecutionReports (new, then
// on demand or at once partial fills and fills), OrderCancelRequest with a cancel report or an
// OrderCancelReject, and the funds and position queries with their answer pages. Tests send
// any message they like to show the adapter a misbehaving gateway. Every application message
// received is recorded. All operations: any thread.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

struct FixGatewaySettings {
    std::string senderCompID = "CICCGW"; // the gateway's own CompID
    std::string targetCompID = "QVTRADE";
    std::string dictionary;              // the data dictionary file
    std::string storeDir;                // where the acceptor keeps its files; empty: a temporary folder
    bool autoFill = false;               // every order fills in two halves right after its new report
    bool rejectCancels = false;          // cancels get an OrderCancelReject (434 "1")
    int positionRows = 2;
    bool silent = false;                 // nothing is answered
};

class FixGateway {
public:
    using Settings = FixGatewaySettings;
    using Fields = std::vector<std::pair<int, std::string>>;

    struct Message {
        std::string type;
        std::map<int, std::string> fields; // body and header fields
        std::string field(int tag) const
        {
            const auto it = fields.find(tag);
            return it == fields.end() ? std::string() : it->second;
        }
    };

    explicit FixGateway(Settings settings);
    ~FixGateway();
    FixGateway(const FixGateway&) = delete;
    FixGateway& operator=(const FixGateway&) = delete;

    // Listens on 127.0.0.1 (0: a free port); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;

    bool waitForLogon(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    bool loggedOn() const;
    std::vector<Message> received(const std::string& type) const;
    bool waitFor(const std::string& type, std::size_t count,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    // Sends an application or session message of `type` with these body fields.
    bool send(const std::string& type, const Fields& fields);
    // An ExecutionReport for an order received: ExecType/OrdStatus, the fill, the ExecID.
    bool report(const std::string& clOrdID, char execType, char ordStatus, int lastQty = 0,
                const std::string& execID = std::string());
    void setSilent(bool silent);
    // Logs the session out; it refuses logons until allowLogon().
    void logout();
    void allowLogon();
    int logons() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
