#pragma once

#include <QV/Testing/ServerClock.h>
#include <QV/Testing/TradeHistory.h>

#include <ordersystem/Comm/QuoteRecords.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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
    // One line naming the fields of an order, change, cancel or condition-order request
    // (empty for other requests), e.g. "order acct=80012345 exch=1 code=00001 side=1 ...".
    std::string summary;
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
    // Listens on this port of 127.0.0.1 when it is free, else on an ephemeral one (port()
    // tells); 0: an ephemeral port.
    explicit OmsServer(uint16_t port);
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
    // A stalled server is frozen, as a stopped process: what clients send waits unread and
    // its answers, pushes and heartbeats wait unsent, until it resumes and handles them all
    // in order. The links stay open.
    void setStalled(bool stalled);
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
        // A margin account: the whole-account record's risk base and available funds give the
        // risk ratio (debt / base); 0 none; 99999 a debt without base.
        double riskRatio = 0;
        // A credit line; with one the whole-account record's margin power is what it leaves
        // beside the debt.
        double credit = 0;
        int dayTrades = 0; // the day-trade count (T0Count); -1 is passed as it stands
        // The first funds answer of a session carries no US dollar rate (0), and positions
        // carry rate 0 until a funds answer went out.
        bool ratesAfterFirstAnswer = false;
    };
    // The funds of every account without funds of its own.
    void setFunds(const Funds& funds);
    // The funds of one account. A seeded account's are its cash before the day's deals: each
    // deal of it moves its currency's cash (a buy pays its amount, a sell takes it in; no fees,
    // nothing frozen at entry), and a margin account's buys add to its debt.
    void setAccountFunds(const std::string& account, const Funds& funds);

    // --- Accounts of the local backend (a user's login name is its funds account) ----------
    // The clock that dates the seeded days, orders and pushes (default: the wall clock); a
    // seeded account whose day is not the clock's date is seeded anew for it.
    void setClock(std::shared_ptr<const ServerClock> clock);
    // A seeded account: today's orders and deals over every market and status, condition
    // orders of every kind in every state, borrow orders, the positions held at the start of
    // the day and a year of history before today. Data depend only on the account and the
    // clock's date. Seeding again replaces the account's book.
    struct AccountDay {
        int orders = 600;          // today's orders, at most 5,000
        int deals = 1000;          // today's deals, at most 8,000
        int historyOrders = 20000; // orders of the year before today
        int positions = 50;        // start-of-day positions: 50 or the variant of 60
        bool margin = false;       // a margin account (its default funds have a risk ratio)
    };
    static constexpr int kMaxDayOrders = 5000;
    static constexpr int kMaxDayDeals = 8000;
    void seedAccount(const std::string& account, const AccountDay& day);
    void seedAccount(const std::string& account);
    // Re-seeds every seeded account with this size of day (the program's option).
    void setDaySize(int orders, int deals);
    // The book as the web's history pages read it.
    TradeHistorySource historySource() const;
    // The price of the moment of instruments keyed "EXCHANGE:code" (the web's exchange word),
    // of the keys asked: position answers, and the funds figures that follow from them (market
    // value, profit), take it at the time of the answer. Unset, or for an instrument it does
    // not price, a position stays at its last fill's price. Called on the server's I/O thread
    // outside its lock; it must not call back into this server.
    using PriceSource = std::function<std::map<std::string, double>(const std::set<std::string>&)>;
    void setPriceSource(PriceSource source);

    // Unasked pushes to the logged-in seeded accounts (each to every session of its account):
    // new orders, fills (a trade and an order report) and state changes of orders and
    // condition orders, `perSecond` in all
    // (0 off, at most 1,000). They act on the backend's own orders only (the seeded day's
    // and the pushed ones), never on orders the user entered; fills are at the limit, and a
    // cash account's sells never go beyond what it holds, nor its buys beyond its cash.
    void setAccountPushRate(int perSecond);
    // The numbers the server gives out (the user's orders "O<n>", the pushed orders
    // "P<account>-<n>", fills, condition and borrow orders) are noted in the file at `path`,
    // first taking what it holds, so a server started again on the same file never gives a
    // number twice (it numbers on, past a few it may skip). Call before the first order. False
    // when the file cannot be written.
    bool keepNumbersIn(const std::string& path);
    size_t accountPushes() const;
    bool waitForAccountPushes(size_t count, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) const;

    // Answers every further request with this message id with `errorId` (and the text), for
    // `times` requests (-1: until cleared); other requests are served as usual. A refused
    // order is also reported as rejected (execution type 3), a refused cancel or change of a
    // known order with execution type 4 or 5.
    void setRequestError(int32_t requestMsgId, int errorId, const std::string& text = std::string(), int times = -1);
    void clearRequestErrors();
    // Pushes a forced logout to every logged-in client of `user` (empty: every client) now, or
    // once `delay` has passed (a later call replaces a pending one).
    void forceLogout(const std::string& user, const std::string& reason);
    void forceLogoutAfter(std::chrono::milliseconds delay, const std::string& user, const std::string& reason);
    // Every later login is followed by a forced logout of that session after `delay`
    // (negative: none, the default).
    void setForcedLogoutAfterLogin(std::chrono::milliseconds delay, const std::string& reason = "logged in elsewhere");
    // A client whose unsent answers and pushes pass this many bytes is dropped (default 16 MiB).
    void setMaxUnsentBytes(size_t bytes);
    size_t slowClientsDropped() const;

    // Fills `volume` of an order: a trade report and an order report to every session of its
    // account. False when the order is unknown or not open.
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
