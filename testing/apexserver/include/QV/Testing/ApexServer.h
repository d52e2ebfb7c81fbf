#pragma once

// A loopback Apex system for the Apex trade adapter's tests and example. It speaks the wire of
// the stand-in FixApi kit: sign-on of a link, requests of functions 610301 (login), 630003
// (shareholder accounts), 630002 (funds), 630004 to 630006 (positions, today's orders and
// trades, paged by fields 763 and 9110), 620001 (order entry) and 620021 (cancel), and pushes
// 100065 (order reports), 100064 (fills) and 100066 (cancel reports) to the links that
// subscribed for the order's customer. Order entries are refused as a real system refuses
// them: -201 a market other than "SH" and "SZ" (or none), -202 an unknown or missing order
// category, -203 no amount, -204 no instrument, -205 the shareholder account of another market.
// It records what it received, passwords left out, and takes faults that tests set. All
// operations: any thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QV {
namespace Testing {

struct ApexCustomer {
    std::string id;
    std::string tradePassword;
    std::string shHolder;
    std::string szHolder;
};

struct ApexServerSettings {
    std::string user = "apexuser";     // the link's sign-on
    std::string password = "apexpass";
    std::vector<ApexCustomer> customers = {{"100001", "246810", "A100000001", "0100000001"},
                                           {"100002", "135790", "A100000002", "0100000002"}};
    // Every entered order is filled in two halves right after it is declared (for the example).
    bool autoFill = false;
    // The request handles a link may hold at once, announced at sign-on (0: no limit).
    int handleCap = 0;
};

class ApexServer {
public:
    using Settings = ApexServerSettings;

    struct Request {
        int connection = 0;
        long function = 0;
        std::string node;
        std::vector<std::pair<long, std::string>> fields; // field 598 (the trade password) left out
        bool passwordOk = false;                          // 598 and 605 named a customer and its password
        // The last value of a field, empty when it was not sent.
        std::string field(long tag) const;
        bool has(long tag) const;
    };
    struct Subscription {
        int connection = 0;
        long pushCode = 0;
        std::string customer;
        bool accepted = false;
    };

    explicit ApexServer(Settings settings = Settings{});
    ~ApexServer();
    ApexServer(const ApexServer&) = delete;
    ApexServer& operator=(const ApexServer&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one); false when it cannot.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const;
    // "tcp://127.0.0.1:<port>", the adapter's tradeAddrs.
    std::string tradeAddrs() const;

    // --- what arrived ---
    std::vector<Request> requests() const;
    std::vector<Request> requests(long function) const;
    std::vector<Subscription> subscriptions() const;
    std::vector<std::string> signOns() const; // "user app version info1 info2 info3 info4"
    void clearRequests();
    int connections() const;     // links signed on so far
    int openConnections() const; // links open now
    // Waits until `n` requests of the function (0: any) have arrived since the last clear.
    bool waitForRequests(long function, std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until `n` subscriptions were taken (refused ones are not counted).
    bool waitForSubscriptions(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits until `n` links are open.
    bool waitForOpenConnections(int n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // The trade password as the kit encodes it, decoded.
    static std::string decodePassword(const std::string& encoded);

    // --- the book ---
    void setOrderNumberBase(long base);
    long lastOrderNo() const;
    // Orders booked so far, and a wait until `n` are.
    std::size_t orderCount() const;
    bool waitForOrders(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Pushes an order report of declaration result 2 (declared) or 3 (refused by the exchange).
    bool declare(long orderNo);
    bool refuse(long orderNo);
    // Fills `qty` more at `price` and pushes the fill (100064).
    bool fill(long orderNo, int qty, double price);
    // Cancels what is left and pushes the cancel report (100066), as a 620021 does.
    bool cancel(long orderNo);
    // An order of the customer that this client never entered (another terminal's): booked
    // and declared with a push; its number.
    long enterElsewhere(const std::string& customer, const std::string& market, const std::string& code, int qty,
                        double price);
    // Rows of the queries.
    void addPositions(const std::string& customer, int n, const std::string& firstCode = "600000");
    void addOrders(const std::string& customer, int n);
    void addTrades(const std::string& customer, int n, const std::string& code = "600000");
    void setFunds(const std::string& customer, double available, double balance);

    // --- faults ---
    void refuseSignOn(bool on);      // the link's sign-on
    void refuseLogin(bool on);       // 610301 answers code -1
    void refuseShareholders(bool on);// 630003 answers code -1
    void refuseSubscription(long pushCode, bool on);
    // The next `n` requests of the function fail with code -1 after `skip` of them passed.
    void failRequests(long function, int n, int skip = 0);
    // Order entries: their declaration push goes before their answer.
    void pushBeforeAnswer(bool on);
    // Order entries: no declaration push of their own (tests push by hand).
    void autoDeclare(bool on);
    // Answers of order entries are held until released (their pushes are not).
    void holdEntryAnswers(bool on);
    void releaseEntryAnswers();
    // The next order entry loses its link: before its order is booked, while it is booked (its
    // declaration push never leaves) or once it is booked and declared. Of its answer nothing,
    // half a frame or an empty frame leaves before the link closes; or the answer leaves whole,
    // or whole but without its row (no order number), and then the link closes.
    enum class EntryStage { BeforeBooking, WhileBooking, AfterBooking };
    enum class EntryAnswer { Lost, Cut, Empty, Whole, WithoutNumber };
    void loseNextEntryLink(EntryStage stage, EntryAnswer answer);
    // The next cancel is carried out (its report pushed) and then loses its link: of its answer
    // nothing, half a frame or an empty frame leaves (Lost, Cut, Empty), or all of it (Whole).
    void loseNextCancelLink(EntryAnswer answer);
    // Requests are recorded and never answered.
    void setSilent(bool on);
    // Closes every open link now.
    void dropLinks();
    void refuseConnects(bool on);
    // Every answer waits this long first, as a real system takes time to answer (0: none).
    void setServiceTime(std::chrono::microseconds time);
    // Requests are recorded (default on; a benchmark turns it off).
    void setRecording(bool on);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
