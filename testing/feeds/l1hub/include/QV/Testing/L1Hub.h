#pragma once

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Rpc {
class RpcEngine;
} // namespace Rpc
} // namespace Base

namespace Testing {

// A loopback level-1 quote hub on 127.0.0.1 and an ephemeral port, speaking the hub's
// messages inside framework packages: it answers a login (kind 1) with its instrument list
// (kind 3) and a subscription (kind 11) with a subscription reply (kind 12), and sends the
// exchanges' raw level-1 data (kinds 4 to 8) when a test asks or at a set rate. Every tick
// it makes carries a running sequence number as its traded volume, so a receiver can check
// order and loss; a test can skip or repeat numbers, drop the link and send cut or
// overlong blocks. Any thread.
class L1Hub {
public:
    struct Instrument {
        std::string exchange; // "SH" or "SZ"
        std::string code;
        std::string name;
        double preClose = 0;
        double upperLimit = 0;
        double lowerLimit = 0;
        char optionKind = 0; // 'C', 'P' or 0
        double priceTick = 0.01;
        std::int32_t volumeMultiple = 1;
        std::string createDate = "20000101";
        std::string expireDate = "";
        std::string deliveryDate = "";
        double execPrice = 0;
    };

    struct Subscription {
        std::string code;
        std::string exchange; // as the record carries it
    };

    // One instrument's level-1 state as the exchange files carry it.
    struct Quote {
        std::string code;
        double preClose = 0, open = 0, high = 0, low = 0, last = 0, close = 0;
        double volume = 0;
        double turnover = 0;
        double bid[5] = {}, bidVolume[5] = {}, ask[5] = {}, askVolume[5] = {};
        char phase = 'T';
        double preIopv = 0, iopv = 0;
        double openInterest = 0, settlement = 0, prePrice = 0;
    };

    // How an instrument's record changes from one of its ticks to the next.
    enum class Moves {
        // Every price and the traded volume and turnover; the book's volumes stay (the default).
        Prices,
        // As a live feed moves: volume, turnover and the first level's volumes on every tick,
        // one deeper level's volume a side, and the last price (with the book's prices) on every
        // other tick; names, limits, pre-close, open, high and low stay.
        Top,
        // Every column the records carry, on every tick.
        Every,
    };

    // Message kinds the hub sends.
    enum Kind { InstrumentList = 3, Show2003 = 4, Sjshq = 5, Mktdt03 = 6, Mktdt00 = 7, SzBinary = 8, SubscriptionReply = 12 };

    L1Hub();
    ~L1Hub();
    L1Hub(const L1Hub&) = delete;
    L1Hub& operator=(const L1Hub&) = delete;

    int port() const;
    // "tcp://127.0.0.1:<port>"
    std::string address() const;

    // Realistic SSE and SZSE indices, stocks, funds and options.
    const std::vector<Instrument>& instruments() const;
    // Answer a login with the instrument list (default) or with nothing.
    void setAnswerLogin(bool answer);

    // Closes every client connection.
    void dropClients();
    // A whole package (see package()) to every client; false without a client.
    bool sendPackage(const std::string& package);
    bool sendInstrumentList();

    // `count` ticks of one kind (Show2003, Sjshq, Mktdt00, SzBinary) now, `perPackage` to a
    // package, cycling over the instruments of the kind's exchange; returns the sequence
    // number of the last one.
    std::int64_t pushTicks(int kind, int count, int perPackage = 100);
    // The package pushTicks would send for `count` ticks, built but not sent (the numbering
    // moves on as if it had been).
    std::string ticksPackage(int kind, int count);
    // How the ticks made from now on move (Moves::Prices unless set).
    void setMoves(Moves moves);
    // Ticks of a kind at this many per second in all (0 stops).
    void setPushRate(int kind, int ticksPerSecond);
    // The next tick skips `n` sequence numbers, or the next `n` ticks repeat the number
    // before them.
    void skipSequence(int n = 1);
    void repeatSequence(int n = 1);
    // A package of ticks of `kind` whose last record or message is cut short.
    bool sendCut(int kind);
    // A Shenzhen binary block whose body declares more bytes than it carries.
    bool sendOverlong();

    int acceptedConnections() const;
    int logins() const;
    // Every subscribe record received, over every connection, in arrival order.
    std::vector<Subscription> subscriptions() const;
    std::int64_t ticksSent() const;
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // Building blocks, for tests that write their own packages.
    // A received package: int32 kind, int32 total length, 8 bytes of source, then the body
    // (its 8-byte prefix of kind and body length, then `records`).
    static std::string package(int kind, const std::string& records);
    static std::string instrumentRecord(const Instrument& instrument);
    static std::string subscriptionRecord(const std::string& code, const std::string& exchange);
    // A SHOW2003 table: header row (time "HHMMSS", date "YYYYMMDD"), then one row a quote.
    static std::string show2003(const std::string& hhmmss, const std::string& date, const std::vector<Quote>& rows);
    // A SJSHQ table: header row with the date, factor and time, then one row a quote.
    static std::string sjshq(const std::string& hhmmss, const std::string& date, double factor,
                             const std::vector<Quote>& rows);
    // A MKTDT00 image timed "HH:MM:SS.sss" with MD001, MD002 and MD004 lines.
    static std::string mktdt00(const std::string& time, const std::string& date, const std::vector<Quote>& indices,
                               const std::vector<Quote>& stocks, const std::vector<Quote>& funds);
    // A MKTDT03 image; every line timed "HH:MM:SS.sss".
    static std::string mktdt03(const std::string& time, const std::vector<Quote>& options);
    // Shenzhen binary messages (type, length, body, checksum): the stock snapshot 300111 and
    // the index snapshot 309011, time stamp YYYYMMDDHHMMSSmmm.
    static std::string sz300111(const Quote& quote, std::int64_t stamp);
    static std::string sz309011(const Quote& quote, std::int64_t stamp);
    // A kind-8 body's records: the stream bytes as they are.
    static std::string szStream(const std::vector<std::string>& messages);

private:
    class Server;
    struct State;

    void pushLoop();

    std::shared_ptr<State> m_state;
    boost::shared_ptr<Base::Rpc::RpcEngine> m_engine;
    boost::shared_ptr<Server> m_server;
};

} // namespace Testing
} // namespace QV
