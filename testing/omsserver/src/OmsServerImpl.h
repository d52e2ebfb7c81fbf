#pragma once

#include "Handlers.h"
#include "OrderBook.h"

#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/Protocol.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace QV {
namespace Testing {

class OmsSession;

// The fake's shared state and its I/O thread. The handler table is filled in the constructor
// and only read afterwards; everything else is guarded by `mutex` where a test thread reads it.
struct OmsServer::Impl : std::enable_shared_from_this<OmsServer::Impl> {
    Impl();

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor{io};
    boost::asio::steady_timer heartbeatTimer{io};
    std::thread thread;
    uint16_t port = 0;
    HandlerTable handlers;

    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    std::map<std::string, std::string> users;
    std::set<std::shared_ptr<OmsSession>> sessions;
    std::vector<ReceivedPackage> received;
    bool recording = true;
    bool silent = false;
    bool stalled = false; // I/O thread only
    int replyCompression = 0;
    std::chrono::milliseconds heartbeatInterval{0};
    int heartbeats = 0;
    int logins = 0;
    OrderBook book;
    size_t subscriptions = 0;
    // Login answers forced by the test, the next query cut midway, the accounts' funds.
    int loginAnswer = 0;
    int loginAnswerTimes = 0;
    bool dropQueryMidway = false;
    OmsServer::Funds funds;

    // The quote feed; its timer and position live on the I/O thread, the counters under mutex.
    // Accounts of the local backend (AccountDay.cpp): the clock, funds per account, seeded
    // books, request errors, the account pushes and the forced logout.
    struct SeededAccount {
        OmsServer::AccountDay day;
        int date = 0;                         // the seeded day, yyyymmdd
        std::vector<PositionField> start;     // positions at the start of the day
        std::vector<size_t> traded;           // the instruments its deals use (of its positions)
        std::vector<HistoryOrder> pastOrders; // the year before the seeded day, oldest first
        std::vector<HistoryDeal> pastDeals;
        std::string cursor;                   // where the pushes look for the next open order
        int pushed = 0;                       // orders the pushes added
        std::map<int, double> reservedAtSeeding; // by currency: what the seeded day's working buys reserve
    };
    struct RequestError {
        int id = 0;
        std::string text;
        int times = -1;
    };
    std::shared_ptr<const ServerClock> clock;
    std::map<std::string, OmsServer::Funds> accountFunds;
    std::map<std::string, SeededAccount> seeded;
    std::map<int32_t, RequestError> requestErrors;
    OmsServer::PriceSource priceSource;
    // Takes the price source's figures into the positions' prices and profits; call without
    // holding `mutex`.
    void priceNow(std::vector<PositionField>& positions) const;
    boost::asio::steady_timer pushTimer{io};
    boost::asio::steady_timer logoutTimer{io};
    int pushRate = 0;
    std::chrono::steady_clock::time_point pushStart;
    uint64_t pushesDue = 0;   // events owed since pushStart
    size_t pushesSent = 0;
    uint64_t pushSerial = 0;
    std::mt19937 pushRandom{20261218u};
    std::atomic<size_t> maxUnsent{16u << 20};
    std::atomic<size_t> slowDropped{0};
    std::chrono::milliseconds logoutAfterLogin{-1};
    std::string logoutAfterLoginReason;
    // Sessions to log out by force and when (I/O thread only), and the timer of the next.
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::weak_ptr<OmsSession>>> pendingLogouts;
    boost::asio::steady_timer loginLogoutTimer{io};
    void armLoginLogouts();
    int today() const;
    int timeOfDay() const;   // hhmmss, Hong Kong time
    int timeOfDayMs() const; // hhmmssmmm, Hong Kong time: the order system's order and fill times
    void seed(const std::string& account, const OmsServer::AccountDay& day);
    void accountPushTick();
    // Answers a request the test set an error for; false when none is set.
    bool refuse(const Request& q);

    boost::asio::steady_timer feedTimer{io};
    OmsServer::QuoteFeed feed;
    bool feeding = false;
    std::chrono::steady_clock::time_point feedStart;
    size_t feedQuotes = 0; // quote records produced by this feed (one per instrument turn)
    size_t quotesPushed = 0;
    size_t tradesPushed = 0;
    uint64_t feedSerial = 0;
    void feedTick();

    void start(uint16_t wanted);
    void accept();
    void armHeartbeat();
    std::set<std::shared_ptr<OmsSession>> sessionList() const;
    // "<prefix><n>" from the counter that numbers orders and trades.
    std::string nextId(const char* prefix);
    // The numbers of the day, kept in a file when the test or program asks (under `mutex`): the
    // book's run and the pushed orders' run of each account ("P<account>-<n>"), which seeding
    // the account again does not start over.
    NumberFile numbers;
    std::map<std::string, NumberRun> pushNumbers;
    int nextPushNumber(const std::string& account);
    // The order, change, cancel and condition-order requests in one line (empty for others).
    static std::string summarize(const proto::Package& pkg);

    // All below run on the I/O thread.
    void handle(const std::shared_ptr<OmsSession>& s, const proto::Package& pkg);
    // Sends one package to a client unless the server is silent.
    void sendTo(const std::shared_ptr<OmsSession>& s, const Encoder& enc);
    // Sends a report of an account's orders and deals to every session logged in to it: two
    // terminals of one account both follow what either of them, or the server, does.
    void report(const std::string& user, const Encoder& enc);

    // Runs f on the I/O thread and waits for it.
    template <class F>
    void onIoThread(F f)
    {
        std::promise<void> done;
        boost::asio::post(io, [&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }
};

} // namespace Testing
} // namespace QV
