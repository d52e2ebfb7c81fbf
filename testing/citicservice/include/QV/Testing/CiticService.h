#pragma once

// A loopback CITIC service for the CITIC trade adapter's tests and example. It speaks the
// stand-in helper's wire, parses the key:value request texts, checks account and password,
// answers the login, the push subscription and every order, cancel and query function of the
// stock, option and credit accounts from a book of its own, and pushes order and fill rows to
// the links that subscribed. Its texts are GBK. Tests inject one-shot faults per function.
// Every request is recorded, passwords included: the records are for the tests' eyes only and
// are never logged. All operations: any thread.

#include <QV/sdk/citic/CiticWire.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

struct CiticServiceSettings {
    std::string account = "880001";
    std::string password = "246810";
    std::string branchNo = "1100";
    std::string sysnodeId = "2";
    std::string clientId = "C880001";
    std::string assetProp = "7";
    std::string userToken = "TK9F3A7C21";
    // Each order is filled in two halves right after its answer (for the example).
    bool autoFill = false;
};

class CiticService {
public:
    using Settings = CiticServiceSettings;
    using Row = citic_wire::Row;
    using OutRow = citic_wire::OutRow;

    struct Request {
        int connection = 0;
        int funcId = 0;
        std::string text; // as received (GBK)
        std::vector<std::pair<std::string, std::string>> fields;
        bool parsed = false;
        std::string field(const std::string& name) const; // the last value, empty when absent
        bool has(const std::string& name) const;
    };

    // Splits "key:value,key:value": false when a piece has no ':' or an empty key; a value
    // is everything after the piece's first ':'.
    static bool parseText(const std::string& text, std::vector<std::pair<std::string, std::string>>& fields);

    explicit CiticService(Settings settings = Settings{});
    ~CiticService();
    CiticService(const CiticService&) = delete;
    CiticService& operator=(const CiticService&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;
    // A configuration file for the stand-in helper naming this service.
    bool writeConfig(const std::string& path) const;

    std::vector<Request> requests() const;
    std::vector<Request> requests(int funcId) const;
    void clearRequests();
    // Waits until `n` requests of `funcId` were answered (0: any function).
    bool waitRequests(int funcId, std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    int connections() const;     // links accepted so far
    int openConnections() const; // links open now
    // Waits until exactly `n` links are open.
    bool waitOpenConnections(int n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    int subscribers() const;     // links that subscribed to pushes
    bool waitSubscribers(int n, std::chrono::milliseconds limit = std::chrono::seconds(20)) const;

    // The order book. Entrust numbers are "1001", "1002", ... in entry order.
    std::string lastEntrustNo() const;
    std::string entrustNoOf(const std::string& batchNo) const;
    // Fills `qty` more of the order at `price` and pushes the fill row (for an ETF order also
    // rows of two component codes in the same message): status "7" while some is left, "8"
    // when all. The fill's business_no; empty when the order is unknown.
    std::string fill(const std::string& entrustNo, int qty, double price);
    // The order's push row as it stands, with the given real_type and real_status.
    Row orderRow(const std::string& entrustNo, const std::string& realType, const std::string& realStatus) const;
    // Pushes a message to every subscribed link (issue type 12, or 33011 for option rows).
    void push(const std::vector<OutRow>& rows, int issueType = 12, int flags = 0, int errorNo = 0,
              const std::string& errorText = std::string(), bool hasData = true);
    void addPosition(const std::string& exchangeType, const std::string& code, int amount, int enable);
    // Query rows beyond the book's: `n` extra orders of the code (stock functions).
    void addOrders(int n, const std::string& code = "600000");

    // One-shot faults, each taken by the next request of `funcId`.
    void refuse(int funcId, int code, const std::string& textUtf8);
    void dropColumn(int funcId, const std::string& column);
    void setColumn(int funcId, const std::string& column, const std::string& value);
    void unreachableRow(int funcId, int index); // -1: the last row
    void noRows(int funcId);
    // The next order's confirmation and a fill of all of it are pushed before its answer.
    void fillBeforeAnswer();
    // Answers are held this long (0: none).
    void setServiceTime(std::chrono::microseconds t);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
