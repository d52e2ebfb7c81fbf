#pragma once

#include <SarvikBLL/Export.h>

#include <ordersystem/Comm/TradeEnums.h>
#include <ordersystem/QuoteGate/QuoteGateTimings.h>

#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kelmos {
class QuoteGate;
struct QuoteData;
struct TradeData;
} // namespace kelmos
namespace Market {
namespace QuoteDef {
struct L1TickEx;
}
} // namespace Market

// The bridge to the broker's own quote feed: creates the one QuoteGate interface of its life,
// logs in after every connect, subscribes instruments on request and turns the pushed quotes
// into level-1 ticks for the market data centre.
//
// Threads: init and start run on the quote-server client's thread while the bridge is not
// logged in; the subscription operations run on the market data centre's callers' threads while
// it is; the callbacks, the reply functions and the signals run on QuoteGate's network thread.
class SARVIKBLL_API BrokerQuote {
public:
    boost::signals2::signal<void(Market::QuoteDef::L1TickEx*)> m_sigQuote10;
    boost::signals2::signal<void(Market::QuoteDef::L1TickEx*)> m_sigTick;
    boost::signals2::signal<void()> m_sigLogined;

    BrokerQuote();
    // The link's intervals; a stale link ends after the receive time-out and is logged in again.
    explicit BrokerQuote(const kelmos::QuoteGateTimings& timings);
    virtual ~BrokerQuote();
    BrokerQuote(const BrokerQuote&) = delete;
    BrokerQuote& operator=(const BrokerQuote&) = delete;

    // Throws std::runtime_error "failed to create quote api" when no interface can be made.
    // A second init reuses the interface (and its one engine thread) for the new address.
    void init(const std::string& host, uint16_t port, const std::string& user, const std::string& password);
    // Throws std::runtime_error "trade api is not created" before init.
    int start();
    // Throw std::runtime_error "quote api is not created" before init.
    void reqSubscribeQuote(QV::ExchangeIDType exchange, const std::string& code);
    void reqUnsubscribeQuote(QV::ExchangeIDType exchange, const std::string& code);
    bool isLogined();

    void onConnect(int errorId, const char* errorText);
    void reqUserLogin();

    // The tick records of one quote push, as raised (tests and the benchmark use them).
    static void toSnapshotTick(const kelmos::QuoteData& quote, Market::QuoteDef::L1TickEx& tick);
    static void toBookTick(const kelmos::QuoteData& quote, Market::QuoteDef::L1TickEx& tick);
    void onQuote(const kelmos::QuoteData* quote);
    void onTrade(const kelmos::TradeData* trade);

private:
    // Reply functions may outlive a request; they reach the bridge only while this says so.
    struct Alive {
        std::mutex mutex;
        bool alive = true;
    };

    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    kelmos::QuoteGateTimings m_timings;
    kelmos::QuoteGate* m_pQuoteGate = nullptr;
    std::atomic<int> m_sequenceId{0};
    std::string m_user;
    std::string m_password;
    std::mutex m_mutex;
    bool m_bLogined = false;
    std::mutex m_credentialMutex; // m_user and m_password: init may run while a reconnect logs in
};
