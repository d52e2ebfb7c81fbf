#pragma once

// A loopback KCBP server for the KCBP trade adapter's tests and example: it speaks the
// stand-in kit's wire, checks the connect's user and password and the login's fund account
// and encoded trade password, and keeps an order book that tests drive (fills in steps,
// cancels, rejections). Every request is recorded, passwords included: the records are for
// the tests' eyes only and are never logged. All operations: any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

struct KcbpServerSettings {
    std::string user = "kcbpuser";
    std::string password = "kcbppass";
    std::string fundAccount = "000000012345"; // as the client sends it, padded
    std::string tradePassword = "135790";
    std::string custid = "1001";
    std::string shSecuid = "A100000001";
    std::string szSecuid = "0100000001";
    std::string loginFunction = "410301";
    // Each order is filled in two halves by the order queries that follow its entry
    // (for the example; tests fill by hand).
    bool autoFill = false;
};

class KcbpServer {
public:
    using Settings = KcbpServerSettings;

    struct Request {
        int connection = 0;
        std::string funcid;
        std::string sysparam;
        std::vector<std::pair<std::string, std::string>> fields;
        // The last value of a field, empty when it was not sent.
        std::string field(const std::string& name) const;
        bool has(const std::string& name) const;
    };

    explicit KcbpServer(Settings settings = Settings{});
    ~KcbpServer();
    KcbpServer(const KcbpServer&) = delete;
    KcbpServer& operator=(const KcbpServer&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;

    std::vector<Request> requests() const;
    std::vector<Request> requests(const std::string& funcid) const;
    void clearRequests();
    int connections() const; // links accepted so far
    int openConnections() const;
    // Decodes a trade password the way the server checks it (for tests of the encoding).
    static std::string decodePassword(const std::string& encoded, const std::string& key);

    // The order book. Order numbers are "1", "2", ... in entry order unless a base is set.
    void setOrderNumberBase(long base);
    std::string lastOrderNo() const;
    // Fills `qty` more of the order at `price`: status "7" while some is left, "8" when all.
    bool fill(const std::string& ordersno, int qty, double price);
    // The exchange refuses the order after entry: status "9".
    bool reject(const std::string& ordersno);
    // Sets the order's status code as it is.
    bool setStatus(const std::string& ordersno, const std::string& status);
    // Adds n orders straight to the book (for queries with many rows).
    void addOrders(int n, const std::string& stkcode = "600000");
    void addPosition(const std::string& market, const std::string& stkcode, int qty, int avl, double cost);
    void setFunds(double balance, double available);

    // One-shot faults, each taken by the next request whose function number is `funcid`
    // (empty: any request but a connect).
    void breakLinkOnExecute(int code, const std::string& funcid = std::string()); // 2003, 2004, 2054, 2055
    void closeLinkOnExecute(const std::string& funcid = std::string());            // plain close
    void openWith100(const std::string& funcid);
    // `skip`: that many matching requests pass before the fault is taken.
    void answerError(const std::string& funcid, const std::string& code, const std::string& msg, int skip = 0);
    void answerWithoutStatusRow(const std::string& funcid);
    void answerWithoutDataRows(const std::string& funcid);
    void answerWithoutAnySet(const std::string& funcid);
    // Every data row of the next answer carries this column text (GBK as given) or lacks it.
    void setColumn(const std::string& funcid, const std::string& column, const std::string& value);
    void dropColumn(const std::string& funcid, const std::string& column);
    void duplicateRows(const std::string& funcid);
    void delayAnswer(const std::string& funcid, int milliseconds);
    // The request is served (an order is booked), then the link drops before the answer.
    void dropLinkAfterServing(const std::string& funcid);
    // The request is served, then half of its answer is sent and the link drops.
    void cutAnswer(const std::string& funcid);
    // The next entered order is missing from order queries for their next n answers.
    void hideNextOrderForQueries(int n);
    // Every answer is held this long, as a real service takes time to answer (0: none).
    void setServiceTime(int microseconds);
    // Connects are refused while set.
    void refuseConnects(bool refuse);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
