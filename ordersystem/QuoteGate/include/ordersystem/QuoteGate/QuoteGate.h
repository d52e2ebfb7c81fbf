#pragma once

#include <ordersystem/QuoteGate/Export.h>
#include <ordersystem/QuoteGate/QuoteGateTimings.h>

#include <ordersystem/Comm/QuoteRecords.h>
#include <ordersystem/Comm/TradeRecords.h>

#include <cstdint>
#include <functional>

namespace kelmos {

// The order system's quote API. Create with createApi, give the service's address with init,
// set the callbacks, start, then log in and subscribe; quote and trade records of the
// subscribed instruments arrive through the callbacks.
//
// Threads: every callback runs on the engine's one network thread, one at a time; a callback
// that blocks holds up all quote traffic of the process. The send-failure answer of a request
// runs on the requesting thread before the request returns. Record pointers are valid only
// during the call. Request operations may be called from any thread, also from a callback.
//
// The link: reconnected 5 seconds after every loss; a heartbeat after 10 seconds without a
// write; a service silent for more than 60 seconds is taken as lost, noticed 60 to 65 seconds
// after its last package. These are QuoteGateTimings' defaults; createApi(timings) sets others.
//
// An interface still started when the process exits (never deleted, or deleted by an exit
// handler) is safe: the library stops its network thread before the objects that thread uses
// are destroyed; no callback runs after that.
class QUOTEGATE_API QuoteGate {
public:
    using ConnectCallback = std::function<void(int code, const char* text)>;
    using QuoteCallback = std::function<void(const QuoteData*)>;
    using TradeCallback = std::function<void(const TradeData*)>;
    using LoginReply = std::function<void(int64_t requestId, const QV::RspInfoField*, const QV::RspUserLoginField*)>;
    using SubscribeReply = std::function<void(int64_t requestId, const QV::RspInfoField*, const RespSubscribeQuote*)>;
    using UnsubscribeReply =
        std::function<void(int64_t requestId, const QV::RspInfoField*, const RespUnsubscribeQuote*)>;

    // A new, unconnected object; the caller owns it and deletes it.
    static QuoteGate* createApi();
    // The same with the link's intervals of `timings` instead of the defaults.
    static QuoteGate* createApi(const QuoteGateTimings& timings);

    QuoteGate() = default;
    QuoteGate(const QuoteGate&) = default;
    QuoteGate& operator=(const QuoteGate&) = default;
    virtual ~QuoteGate() = default;

    // Builds the client for host:port; throws std::runtime_error "failed to init quote api,
    // error: { ... }" when host is empty, port is 0 or the engine cannot start.
    virtual void init(const char* host, int port) = 0;
    // Any thread; the callbacks are read on the network thread under a lock, so they may be
    // replaced while started. An empty function switches that callback off.
    virtual void setConnectCallback(const ConnectCallback& callback) = 0;
    virtual void setQuoteCallback(const QuoteCallback& callback) = 0;
    virtual void setTradeCallback(const TradeCallback& callback) = 0;
    // Starts connecting; 0 once the connect is posted. Throws std::runtime_error "failed to
    // start QUOTE-CLIENT, error: ..." without a successful init.
    virtual int start() = 0;
    // Closes the connection without reconnecting and without a connect callback.
    virtual void stop() = 0;
    // Each reply callback is called once per reply package, or once with ErrorID 1 (not sent)
    // or -1 (connection lost). The request id comes back unchanged; it is not sent.
    virtual void reqUserLogin(int64_t requestId, const QV::ReqUserLoginField* request, const LoginReply& reply) = 0;
    virtual void reqSubscribeQuote(int64_t requestId, const ReqSubscribeQuote* request, const SubscribeReply& reply) = 0;
    virtual void reqUnsubscribeQuote(
        int64_t requestId, const ReqUnsubscribeQuote* request, const UnsubscribeReply& reply) = 0;
};

} // namespace kelmos
