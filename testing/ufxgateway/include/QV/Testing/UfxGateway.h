#pragma once

// A loopback UFX gateway for the UFX trade adapter's tests and example. It speaks the T2
// stand-in's wire on two ports: the request port (functions 10000 to 91105 and the queries)
// and the push port (topic "ufx_topic", filtered by operator_no and market_no, from now on).
// It checks the login and the token, refuses entries without a known market, a direction or a
// positive amount (as a real gateway does), keeps a stock and a futures asset unit with orders,
// positions and funds, and lets tests fill, refuse and cancel orders and inject faults.
// Every request is recorded, passwords included: the records are for the tests' eyes only
// and are never logged. All operations: any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

struct UfxGatewaySettings {
    std::string operatorNo = "1001";
    std::string password = "ufxpass";
    std::string accountCode = "A8001";
    std::string stockAsset = "S01";
    std::string futuresAsset = "F01";
    // Each accepted order is filled in two halves right after its entry (for the example).
    bool autoFill = false;
    // The stock asset unit's cash and the value of its holdings at cost when the gateway
    // starts; stock fills move money between the two (futures funds stay as they are).
    double stockCash = 100;
    double stockHoldings = 50;
};

class UfxGateway {
public:
    using Settings = UfxGatewaySettings;
    using Row = std::map<std::string, std::string>;

    struct Request {
        int function = 0;
        Row fields; // the first row of the request
    };

    explicit UfxGateway(Settings settings = Settings{});
    ~UfxGateway();
    UfxGateway(const UfxGateway&) = delete;
    UfxGateway& operator=(const UfxGateway&) = delete;

    // Listens on 127.0.0.1 (0: ephemeral ports); false when it cannot.
    bool start(uint16_t requestPort = 0, uint16_t pushPort = 0);
    void stop();
    uint16_t requestPort() const;
    uint16_t pushPort() const;
    // "tcp://127.0.0.1:<request>;tcp://127.0.0.1:<push>", the adapter's "/tradeAddrs".
    std::string tradeAddrs() const;

    std::vector<Request> requests(int function = 0) const;
    void clearRequests();
    int loginCount() const;
    int subscriptions() const; // live subscriptions
    int requestConnections() const; // open request links

    // The order book. Entrust numbers count from 5001.
    int lastEntrustNo() const;
    // Fills `qty` more at `price`: state '6' while some is left, '7' when all is. The fill
    // moves the position of the order's code: a stock buy adds a holding sellable from the
    // next day, a sell takes from it; a futures opening order adds to its side (long for a
    // buy, short for a sell), a closing one takes from the other side.
    bool fill(int entrustNo, int qty, double price);
    // The exchange refuses the order after entry: push 'c', state '5'.
    bool reject(int entrustNo, const std::string& cause);
    // A holding of `qty` at the mean price `cost` (its current_cost is qty × cost).
    void addPosition(bool futures, const std::string& market, const std::string& code, int qty, double cost); // stock: its cost counts in the holdings
    void addOrders(bool futures, int n); // orders straight into the book for queries
    void addTrades(int n);               // stock fills straight into the book

    // Faults, each for the next request of that function (0: any but a login) unless said.
    void refuseLogins(bool refuse);
    void refuseNextOrder(int failCode, const std::string& cause, const std::string& riskSummary);
    void delayAnswer(int function, int milliseconds); // every answer of that function
    void neverAnswer(int function);
    void answerWithoutRow(int function);
    void answerWithTwoRows(int function);
    void answerCode1WithoutErrorCode(int function);
    void answerRaw(int function, const std::string& bytes); // a cut or overlong packed buffer
    void closeLinkOnRequest(int function); // before the request is acted on: nothing booked
    // The request is acted on (an entry is booked, its pushes go out), then the link closes
    // before the answer is written.
    void closeLinkAfterBooking(int function);
    // The answer's frame claims more bytes than follow, and the gateway then stays silent.
    void answerWithALyingLength(int function);
    void ignorePositionStr(bool ignore);
    // Pushes: sent before the entry's answer; for an unknown third_reff; each one twice.
    void pushBeforeAnswer(bool on);
    void pushTwice(bool on);
    void pushUnknownOrder(const std::string& thirdReff);
    // Pushes are held (not sent) while set; released held pushes are dropped, as a real
    // gateway forgets pushes to a client that was not subscribed.
    void holdPushes(bool hold);
    void closeRequestLinks();
    void closePushLinks();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Testing
} // namespace QV
