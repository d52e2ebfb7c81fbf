#pragma once

#include "Handlers.h"
#include "OrderBook.h"

#include <QV/Testing/OmsServer.h>

#include <ordersystem/Comm/Protocol.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <future>
#include <map>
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
    boost::asio::steady_timer feedTimer{io};
    OmsServer::QuoteFeed feed;
    bool feeding = false;
    std::chrono::steady_clock::time_point feedStart;
    size_t feedQuotes = 0; // quote records produced by this feed (one per instrument turn)
    size_t quotesPushed = 0;
    size_t tradesPushed = 0;
    uint64_t feedSerial = 0;
    void feedTick();

    void start();
    void accept();
    void armHeartbeat();
    std::set<std::shared_ptr<OmsSession>> sessionList() const;
    // "<prefix><n>" from the counter that numbers orders and trades.
    std::string nextId(const char* prefix);

    // All below run on the I/O thread.
    void handle(const std::shared_ptr<OmsSession>& s, const proto::Package& pkg);
    // Sends one package to a client unless the server is silent.
    void sendTo(const std::shared_ptr<OmsSession>& s, const Encoder& enc);
    std::shared_ptr<OmsSession> ownerOf(const OrderBook::Order& o);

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
