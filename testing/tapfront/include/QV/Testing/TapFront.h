#pragma once

// A loopback TAP front for the TAP trade adapter's tests: it speaks the stand-in trade API's
// wire from its own code, checks the login (user number, password), keeps one account's funds,
// positions, orders and fills, answers orders, cancels and queries, and lets a test script its
// misbehaviour. Runs one thread; every operation: any thread.

#include <QV/sdk/tap/iTapTradeAPIDataType.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace QV {
namespace Testing {

class TapFront {
public:
    enum class Query { Fund, Position, Order, Fill, Exchange, Contract, Currency, Commodity };

    // A request as it arrived: the message type and its body after the session ID.
    struct Request {
        uint16_t type = 0;
        uint32_t sessionID = 0;
        std::string body;
    };

    TapFront();
    ~TapFront();
    TapFront(const TapFront&) = delete;
    TapFront& operator=(const TapFront&) = delete;

    // Listens on 127.0.0.1 (port 0: an ephemeral one). False when the port cannot be bound.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return m_port; }

    void setCredentials(const std::string& userNo, const std::string& password);
    void setAccount(const std::string& accountNo);
    // The login answer's TradeDate as written, e.g. "20240105" or "2024-01-05".
    void setTradeDateText(const std::string& text);
    // Login answers with this error code (0: accepted, then ready).
    void refuseLogin(int errorCode);
    // Reads everything and answers nothing.
    void setSilent(bool silent);
    // Tells every link the reason and closes it; a negative reason closes without a word.
    void dropLinks(int reason);
    // The next query of this kind answers with the error and no record.
    void failNextQuery(Query query, int errorCode);
    // The next order entry is refused with this code.
    void rejectNextOrder(int errorCode);
    // Entered orders fill completely at once.
    void setAutoFill(bool on);
    // Order notices and fills go out before the action answer.
    void setNoticeBeforeAction(bool on);
    // Every fill is pushed twice.
    void setDuplicateFills(bool on);
    // Order numbers, texts and match numbers fill their width without a terminator.
    void setUnterminatedTexts(bool on);
    // Benchmarks turn off the record of requests and the order and fill books (on by default);
    // orders then cannot be cancelled or filled later.
    void setKeepHistory(bool on);
    void addPosition(const ITapTrade::TapAPIPositionInfo& position);
    void setFund(const ITapTrade::TapAPIFundData& fund);

    // Sends to every logged-in link.
    void pushOrder(const ITapTrade::TapAPIOrderInfo& order);
    void pushFill(const ITapTrade::TapAPIFillInfo& fill);
    // All in one write.
    void pushFills(const std::vector<ITapTrade::TapAPIFillInfo>& fills);
    void sendRaw(uint16_t type, const std::string& body);
    // Fills part of an open order (a fill push and an order notice).
    bool fillOrder(const std::string& orderNo, uint32_t quantity);

    int connections() const;   // accepted so far
    int logins() const;        // accepted logins so far
    int loginAttempts() const; // login records received so far
    // No link is open and none waits to be accepted: everything clients sent has been read.
    bool quiet() const;
    std::vector<Request> requests() const;
    std::vector<ITapTrade::TapAPIOrderInfo> orders() const;
    // Waits until the condition holds or the timeout passes.
    template <class Condition>
    bool waitFor(const Condition& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Impl;
    void notifyChanged() const;
    std::unique_ptr<Impl> m_impl;
    uint16_t m_port = 0;
    mutable std::mutex m_waitMutex;
    mutable std::condition_variable m_changed;
};

template <class Condition>
bool TapFront::waitFor(const Condition& condition, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::unique_lock<std::mutex> lock(m_waitMutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace Testing
} // namespace QV
